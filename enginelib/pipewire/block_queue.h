// The frames one node hands to the sink's playback stream: each cycle's block of interleaved frames is
// pushed as the node runs, and the playback stream, at the start of the next cycle, mixes the oldest
// frames into what it plays. Both callbacks run on the same data-loop thread: no locking. The storage
// is allocated up front.
//
// Normally exactly one block waits, for one cycle. One more may wait for a cycle: a block that came
// before the playback stream in its own cycle (the data-loop thread woke late and ran the two out of
// order), or the next one after a node ran late (the playback stream played silence for the node in
// that cycle, as a sound card does for a late program, and plays its late block one cycle later).
// Blocks that keep waiting longer than a few cycles go, so that the delay is one cycle again.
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
        waited_ = 0;
        lastFrames_ = 0;
    }

    // Frames in the block pushed last (0 before the first one).
    uint32_t lastFrames() const { return lastFrames_; }
    bool empty() const { return size_ == 0; }

    void push(const float* frames, uint32_t count)
    {
        count = std::min(count, kCapacity);
        if (size_ + count > kCapacity)
            skip(size_ + count - kCapacity);
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t at = (static_cast<std::size_t>(head_) + size_ + i) % kCapacity * channels_;
            std::copy(frames + i * channels_, frames + (i + 1) * channels_, data_.begin() + at);
        }
        size_ += count;
        lastFrames_ = count;
    }

    // Adds the oldest count frames, each channel times its gain, to out; from a queue that has fewer,
    // what it has, at the end.
    void mixInto(float* out, uint32_t count, const float* gains)
    {
        const uint32_t taken = std::min(count, size_);
        out += static_cast<std::size_t>(count - taken) * channels_;
        for (uint32_t i = 0; i < taken; ++i) {
            const std::size_t at = (static_cast<std::size_t>(head_) + i) % kCapacity * channels_;
            for (std::size_t c = 0; c < channels_; ++c)
                out[i * channels_ + c] += data_[at + c] * gains[c];
        }
        skip(taken);
        // What is left waits for the next cycle: one cycle's worth at most, and not for long.
        waited_ = size_ > 0 ? waited_ + 1 : 0;
        if (size_ > count)
            skip(size_ - count);
        if (waited_ > kMostWaits) {
            skip(size_);
            waited_ = 0;
        }
    }

private:
    static constexpr uint32_t kCapacity = 4 * 8192; // a few of the longest cycles PipeWire runs
    // Cycles in a row that frames may be left over: a block that came early is left once now and then;
    // after a node ran late, its blocks are left over every cycle until they go.
    static constexpr uint32_t kMostWaits = 8;

    void skip(uint32_t frames)
    {
        frames = std::min(frames, size_);
        head_ = (head_ + frames) % kCapacity;
        size_ -= frames;
    }

    std::size_t channels_ = 0;
    std::vector<float> data_;
    uint32_t head_ = 0, size_ = 0; // frames
    uint32_t waited_ = 0;
    uint32_t lastFrames_ = 0;
};
