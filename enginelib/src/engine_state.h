// The engine's own copy of the panel's profile list, published for real-time readers.
//
// publish() runs on the panel's thread (inside start_engine/update_eq): it deep-copies the list into a
// new Snapshot, swaps it in atomically and frees the previous snapshot once no reader can still see it.
// Readers (the audio threads) never block and never allocate: they enter a read section with a Reader,
// which pins the current snapshot until the Reader goes out of scope. Keep read sections short (copy
// what you need, e.g. with levelsFor()); publish() waits for readers of the old snapshot to leave.
#pragma once

#include "engine_api.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using Levels = std::array<uint8_t, kProfileLevels>;

// Levels of the flat record: everything at 0 dB.
constexpr Levels kFlatLevels = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// One profile as the engine keeps it.
struct ProfileEntry {
    std::string exe;     // the record's exe_path in UTF-8 (invalid UTF-16 becomes U+FFFD)
    std::string exeName; // its last path component: the key a stream's executable is matched by
    Levels levels{};     // level bytes, each clamped to 0..24
    bool active = false;
};

// An immutable copy of one list.
struct Snapshot {
    uint64_t version = 0;
    std::vector<ProfileEntry> profiles;

    // The profile for a stream of the given executable file name: the first one bound to that name,
    // else the first active one; null when none applies (an empty list).
    const ProfileEntry* select(std::string_view executableName) const noexcept;
};

// The last component of an executable's path: the name its profile is matched by.
std::string executableFileName(std::string_view path);

// Compares two executable file names by the platform's rule (case-sensitive on Linux, not on Windows).
bool sameFileName(std::string_view a, std::string_view b) noexcept;

class EngineState
{
public:
    EngineState();
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // Deep copy of the list starting at head (null: an empty list). Returns once the copy is live and
    // the old one is freed; the caller may free its list right after. Not real-time safe.
    void publish(const ProfileRecord* head);
    // The same with a list already copied (exeName is taken as it is).
    void publish(std::vector<ProfileEntry> profiles);

    // Increases with every publish; cheap to poll from real-time code to see whether anything changed.
    uint64_t version() const noexcept { return version_.load(std::memory_order_acquire); }

    // Real-time side: pins the current snapshot for the lifetime of the object. Lock-free, no allocation.
    class Reader
    {
    public:
        explicit Reader(const EngineState& state) noexcept;
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const Snapshot& snapshot() const noexcept { return *snapshot_; }

    private:
        const EngineState& state_;
        unsigned slot_;
        const Snapshot* snapshot_;
    };

    // Real-time convenience: copies the levels that apply to the executable into out and returns the
    // snapshot version they come from. Without any applicable profile, out is the flat levels.
    uint64_t levelsFor(std::string_view executableName, Levels& out) const noexcept;

private:
    std::mutex publishMutex_; // serialises publishers only
    std::atomic<const Snapshot*> current_;
    std::atomic<uint64_t> epoch_{0}; // readers count themselves in readers_[epoch & 1]
    mutable std::atomic<unsigned> readers_[2] = {{0}, {0}};
    std::atomic<uint64_t> version_{0};
};

// The one instance the exported functions use.
EngineState& engineState();
