// The frames one node hands to the sink's playback stream: each cycle's block of interleaved frames is
// pushed as the node runs, tagged with the graph clock's position of that cycle, and the playback
// stream, in the next cycle, mixes exactly the frames of the cycle before its own into what it plays.
// Both callbacks run on the same data-loop thread: no locking. The storage is allocated up front.
//
// The positions make the delay exactly one cycle whichever of the two PipeWire runs first: a block
// pushed before the playback stream ran in its own cycle (the data-loop thread woke late and ran the
// two out of order, which can go on for many cycles) waits for the next cycle, however often that
// happens; a block that came too late for its cycle (the playback stream played silence for the node
// then, as a sound card does for a late program) is dropped rather than played a cycle late.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class BlockQueue
{
public:
    // Room for a few cycles of the given channels.
    void reset(std::size_t channels)
    {
        channels_ = channels;
        data_.assign(static_cast<std::size_t>(kCapacity) * channels, 0.0f);
        head_ = size_ = 0;
        headPosition_ = 0;
        lastFrames_ = 0;
    }

    // Frames in the block pushed last (0 before the first one).
    uint32_t lastFrames() const { return lastFrames_; }
    bool empty() const { return size_ == 0; }

    // A block whose first frame belongs to the cycle at `position` of the graph clock (or to a point
    // inside it, for a long cycle handed over in parts).
    void push(const float* frames, uint32_t count, uint64_t position)
    {
        count = std::min(count, kCapacity);
        if (size_ > 0 && position != headPosition_ + size_)
            size_ = 0; // not the continuation of what waits: that is stale (its cycle was not played)
        if (size_ == 0)
            headPosition_ = position;
        if (size_ + count > kCapacity)
            skip(size_ + count - kCapacity);
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t at = (static_cast<std::size_t>(head_) + size_ + i) % kCapacity * channels_;
            std::copy(frames + i * channels_, frames + (i + 1) * channels_, data_.begin() + at);
        }
        size_ += count;
        lastFrames_ = count;
    }

    // Adds the frames of the count frames before `position` (the cycle before the one at `position`),
    // each channel times its gain, to out, each frame at its place; frames for earlier cycles are
    // dropped, frames for this cycle or later wait.
    void mixInto(float* out, uint32_t count, const float* gains, uint64_t position)
    {
        // The first frame of the window: may lie before the clock's start, in the first cycle.
        const int64_t from = static_cast<int64_t>(position) - count;
        if (size_ > 0 && static_cast<int64_t>(headPosition_) < from)
            skip(static_cast<uint32_t>(std::min<int64_t>(from - static_cast<int64_t>(headPosition_), size_)));
        if (size_ > 0 && headPosition_ > position + count)
            skip(size_); // of a clock that is not this one: it would never be played
        if (size_ == 0 || headPosition_ >= position)
            return;
        const uint32_t offset = static_cast<uint32_t>(static_cast<int64_t>(headPosition_) - from);
        const uint32_t taken = std::min(size_, static_cast<uint32_t>(position - headPosition_));
        out += static_cast<std::size_t>(offset) * channels_;
        for (uint32_t i = 0; i < taken; ++i) {
            const std::size_t at = (static_cast<std::size_t>(head_) + i) % kCapacity * channels_;
            for (std::size_t c = 0; c < channels_; ++c)
                out[i * channels_ + c] += data_[at + c] * gains[c];
        }
        skip(taken);
    }

private:
    static constexpr uint32_t kCapacity = 4 * 8192; // a few of the longest cycles PipeWire runs

    void skip(uint32_t frames)
    {
        frames = std::min(frames, size_);
        head_ = (head_ + frames) % kCapacity;
        headPosition_ += frames;
        size_ -= frames;
    }

    std::size_t channels_ = 0;
    std::vector<float> data_;
    uint32_t head_ = 0, size_ = 0; // frames
    uint64_t headPosition_ = 0;    // of the frame at head_, on the graph clock
    uint32_t lastFrames_ = 0;
};
