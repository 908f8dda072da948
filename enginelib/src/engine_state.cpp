/*
 * Builds the engine's profile snapshots and hands them to real-time readers without locks. publish
 * copies a linked list of records into ProfileEntry values, converting each UTF-16 path to UTF-8
 * and clamping levels. It installs the new Snapshot through an atomic pointer and frees the old
 * one only after the readers counted under the old epoch have left. A Reader counts itself in the
 * slot of the current epoch and retries if the epoch moved meanwhile; levelsFor pins a snapshot
 * with one to pick an executable's levels.
 */
#include "engine_state.h"

#include <memory>
#include <thread>

namespace
{

// Longest list taken over; guards against a list that loops back on itself.
constexpr std::size_t kMaxRecords = 100000;

void appendUtf8(std::string& out, char32_t c)
{
    // U+00E9 becomes C3 A9. Surrogates never reach here because exeToUtf8 combines or replaces
    // them first.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The record's path up to its first zero unit (at most all 1024 units), as UTF-8.
std::string exeToUtf8(const char16_t* units)
{
    std::string out;
    // Reading stops at the first zero or at the end of the fixed array, so a path without a
    // terminator is still bounded.
    for (int i = 0; i < kExePathUnits && units[i] != 0; ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < kExePathUnits && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

ProfileEntry entryOf(const ProfileRecord& r)
{
    ProfileEntry e;
    e.exe = exeToUtf8(r.exe_path);
    e.exeName = executableFileName(e.exe);
    for (int i = 0; i < kProfileLevels; ++i)
        e.levels[i] = r.levels[i] > 24 ? 24 : r.levels[i];
    e.active = r.active != 0;
    return e;
}

} // namespace

std::string executableFileName(std::string_view path)
{
#if defined(_WIN32)
    // On Windows either separator ends a folder, so "C:\x/y.exe" gives "y.exe"; a path without a
    // separator is returned whole.
    const auto cut = path.find_last_of("/\\");
#else
    const auto cut = path.find_last_of('/');
#endif
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool sameFileName(std::string_view a, std::string_view b) noexcept
{
#if defined(_WIN32)
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A to Z is folded; other bytes must match exactly.
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
#else
    return a == b;
#endif
}

const ProfileEntry* Snapshot::select(std::string_view executableName) const noexcept
{
    // Profiles with an empty exeName, the standard ones, are never matched by name.
    if (!executableName.empty()) {
        for (const auto& p : profiles)
            if (!p.exeName.empty() && sameFileName(p.exeName, executableName))
                return &p;
    }
    for (const auto& p : profiles)
        if (p.active)
            return &p;
    return nullptr;
}

// Readers always find a valid snapshot, even before the first publish; it is empty and has version
// 0.
EngineState::EngineState() : current_(new Snapshot) {}

EngineState::~EngineState()
{
    delete current_.load();
}

void EngineState::publish(const ProfileRecord* head)
{
    std::vector<ProfileEntry> profiles;
    std::size_t count = 0;
    // The cap ends the copy even when the next chain loops back on itself.
    for (const ProfileRecord* r = head; r && count < kMaxRecords; r = r->next, ++count)
        profiles.push_back(entryOf(*r));
    publish(std::move(profiles));
}

void EngineState::publish(std::vector<ProfileEntry> profiles)
{
    // Allocation and copying happen before the mutex is taken, so a second publisher waits only
    // for the swap.
    auto next = std::make_unique<Snapshot>();
    next->profiles = std::move(profiles);

    std::lock_guard<std::mutex> lock(publishMutex_);
    // The snapshot carries the value version_ is raised to at the end, so levelsFor returns the
    // same number that version() reports once publish returns.
    next->version = version_.load() + 1;
    const Snapshot* old = current_.exchange(next.release());
    // New readers now see the new snapshot. Move them to the other counter and wait until the
    // readers that may still hold the old snapshot have left; then nobody can reach it.
    const uint64_t oldEpoch = epoch_.fetch_add(1);
    // A reader that holds its Reader for a long time stalls publish here.
    while (readers_[oldEpoch & 1].load() != 0)
        std::this_thread::yield();
    delete old;
    // The store comes after the delete; release order pairs with the acquire load in version().
    version_.store(version_.load() + 1, std::memory_order_release);
}

EngineState::Reader::Reader(const EngineState& state) noexcept : state_(state)
{
    for (;;) {
        const uint64_t e = state.epoch_.load();
        slot_ = unsigned(e & 1);
        // Between the load of the epoch and this increment, a publisher may already have moved on
        // and finished waiting on this slot. The recheck below catches that and retries in the new
        // slot. Once the recheck passes, any publisher that swaps current_ later waits on this
        // slot before freeing, so the pointer loaded below stays valid.
        state.readers_[slot_].fetch_add(1);
        // Counted in the slot of the current epoch: any publisher from now on waits for us.
        if (state.epoch_.load() == e)
            break;
        state.readers_[slot_].fetch_sub(1);
    }
    snapshot_ = state.current_.load();
}

EngineState::Reader::~Reader()
{
    state_.readers_[slot_].fetch_sub(1);
}

uint64_t EngineState::levelsFor(std::string_view executableName, Levels& out) const noexcept
{
    Reader reader(*this);
    const Snapshot& s = reader.snapshot();
    const ProfileEntry* p = s.select(executableName);
    // Without an applicable profile the result is kFlatLevels, 0 dB everywhere.
    out = p ? p->levels : kFlatLevels;
    return s.version;
}

EngineState& engineState()
{
    // Created on the first call, and destroyed at program exit.
    static EngineState state;
    return state;
}
