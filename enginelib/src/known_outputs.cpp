/*
 * Keeps the last output list the backend published and reports real changes, copies outputs into
 * the panel's fixed-size records, and runs the function registered with watch_outputs. publish()
 * compares and stores under the lock but calls the change function only after releasing it.
 * OutputWatch counts set() calls as generations, and notify() notes the generation current when
 * the first of overlapping calls began.
 */
#include "known_outputs.h"

#include <algorithm>
#include <cstring>

KnownOutputs::KnownOutputs(std::function<void()> changed) : changed_(std::move(changed)) {}

void KnownOutputs::publish(OutputList outputs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Equal lists, including two unknown (nullopt) lists, return here, so publishing the same
        // devices again tells no one.
        if (outputs_ == outputs)
            return;
        outputs_ = std::move(outputs);
    }
    if (changed_)
        changed_();
}

void KnownOutputs::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    outputs_.reset();
}

OutputList KnownOutputs::get() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return outputs_;
}

namespace
{

// The length of the UTF-8 sequence starting at text[at], 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    uint32_t min = 0, code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, min = 0x80, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, min = 0x800, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, min = 0x10000, code = lead & 0x07;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong encodings (code below the minimum for its length), values past U+10FFFF and
    // UTF-16 surrogates.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return 0;
    return length;
}

} // namespace

void copyBoundedUtf8(std::string_view text, char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        // An invalid byte still needs one slot for its '?', and size - 1 keeps room for the
        // terminator. With size 4 and text "a" followed by a two-byte character and then "b",
        // three bytes are written and "b" is dropped.
        if (written + std::max<std::size_t>(length, 1) > size - 1)
            break;
        if (length == 0) {
            buffer[written++] = '?';
            ++at;
        } else {
            std::memcpy(buffer + written, text.data() + at, length);
            written += length;
            at += length;
        }
    }
    buffer[written] = '\0';
}

int fillOutputRecords(const std::vector<OutputInfo>& outputs, OutputRecord* records, int capacity)
{
    // The count is capped at 1 << 20 so that it fits an int. The full count is returned even when
    // fewer records were filled.
    const int count = static_cast<int>(std::min<std::size_t>(outputs.size(), 1 << 20));
    for (int i = 0; records && i < std::min(count, capacity); ++i) {
        OutputRecord& record = records[i];
        // Zeroing first leaves every byte after the copied text zero.
        std::memset(&record, 0, sizeof record);
        copyBoundedUtf8(outputs[i].id, record.id, sizeof record.id);
        copyBoundedUtf8(outputs[i].description, record.description, sizeof record.description);
        record.current = outputs[i].current ? 1 : 0;
        record.available = outputs[i].available ? 1 : 0;
    }
    return count;
}

void OutputWatch::set(outputs_changed_fn changed, void* context)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_ = changed;
    context_ = context;
    const uint64_t generation = ++generation_;
    // A call of a function registered before may be under way: wait for it, unless it is the caller.
    if (runningOn_ == std::this_thread::get_id())
        return;
    // running_ reaching zero means no call that could hold the old function is left.
    // runningOldest_ at or past this generation means the calls now under way began after this
    // set().
    idle_.wait(lock, [&] { return running_ == 0 || runningOldest_ >= generation; });
}

void OutputWatch::notify()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_)
        return;
    const outputs_changed_fn changed = changed_;
    void* const context = context_;
    // Only the first of overlapping calls records its generation and thread, and the others leave
    // both unchanged.
    if (running_++ == 0) {
        runningOldest_ = generation_;
        runningOn_ = std::this_thread::get_id();
    }
    lock.unlock();
    changed(context);
    lock.lock();
    if (--running_ == 0)
        runningOn_ = {};
    // Each finished call wakes every waiting set(), which checks its own condition again.
    idle_.notify_all();
}
