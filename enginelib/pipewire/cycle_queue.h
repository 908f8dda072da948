// Blocks of interleaved audio frames handed from one real-time callback to another, each block tagged
// with the graph cycle it was received in (the driver's clock position).
//
// The sink's callback pushes the mix of a cycle; the playback stream's callback pops, in a later
// cycle, exactly the frames it is asked for: the newest frames of the cycles before its own (so the
// delay is one cycle whichever of the two callbacks PipeWire runs first), with silence before them
// for what the sink did not receive. Frames of the current cycle wait for the next one. Both callbacks
// run on the same data-loop thread: no locking. The storage is allocated up front.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class CycleQueue
{
public:
    // Room for a few blocks of up to maxFrames frames each.
    void reset(std::size_t channels, uint32_t maxFrames)
    {
        channels_ = channels;
        maxFrames_ = maxFrames;
        data_.assign(kSlots * maxFrames * channels, 0.0f);
        head_ = size_ = 0;
        lastFrames_ = 0;
    }

    void push(uint64_t cycle, const float* frames, uint32_t count)
    {
        count = std::min(count, maxFrames_);
        if (size_ == kSlots)
            drop();
        Slot& slot = slots_[(head_ + size_) % kSlots];
        slot = {cycle, count, 0};
        std::memcpy(samples(slot), frames, count * channels_ * sizeof(float));
        ++size_;
        lastFrames_ = count;
    }

    // Fills count frames (of channels() samples) from the blocks of cycles other than this one.
    void pop(uint64_t cycle, float* out, uint32_t count)
    {
        uint32_t earlier = 0;
        std::size_t blocks = 0;
        for (; blocks < size_ && slots_[(head_ + blocks) % kSlots].cycle != cycle; ++blocks)
            earlier += remaining(slots_[(head_ + blocks) % kSlots]);
        // Keep the delay at one cycle: what is older than the newest count frames goes.
        for (uint32_t excess = earlier > count ? earlier - count : 0; excess > 0;) {
            Slot& slot = slots_[head_];
            const uint32_t skipped = std::min(excess, remaining(slot));
            slot.start += skipped;
            excess -= skipped;
            earlier -= skipped;
            if (!remaining(slot)) {
                drop();
                --blocks;
            }
        }
        const uint32_t silent = count - earlier;
        std::memset(out, 0, silent * channels_ * sizeof(float));
        out += silent * channels_;
        while (blocks > 0) {
            Slot& slot = slots_[head_];
            const uint32_t taken = remaining(slot);
            std::memcpy(out, samples(slot) + slot.start * channels_, taken * channels_ * sizeof(float));
            out += taken * channels_;
            drop();
            --blocks;
        }
    }

    // Frames in the block pushed last (0 before the first one).
    uint32_t lastFrames() const { return lastFrames_; }

private:
    static constexpr std::size_t kSlots = 4;
    struct Slot {
        uint64_t cycle = 0;
        uint32_t frames = 0;
        uint32_t start = 0; // frames already played or dropped
    };

    static uint32_t remaining(const Slot& slot) { return slot.frames - slot.start; }
    float* samples(const Slot& slot) { return data_.data() + (&slot - slots_) * maxFrames_ * channels_; }
    void drop()
    {
        head_ = (head_ + 1) % kSlots;
        --size_;
    }

    std::size_t channels_ = 0;
    uint32_t maxFrames_ = 0;
    std::vector<float> data_;
    Slot slots_[kSlots];
    std::size_t head_ = 0, size_ = 0;
    uint32_t lastFrames_ = 0;
};
