// A fade to silence for a real-time callback: start() from any thread; apply() in the callback ramps
// the gain down over 10 ms (at 48 kHz) and keeps the sound silent from then on. done() once a silent
// block has gone out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

class Fade
{
public:
    void start() { fading_.store(true, std::memory_order_release); }
    bool done() const { return silentBlocks_.load(std::memory_order_acquire) > 0; }
    bool started() const { return fading_.load(std::memory_order_acquire); }

    // Real-time: interleaved frames of the given number of channels, in place.
    void apply(float* frames, uint32_t count, std::size_t channels) noexcept
    {
        if (!fading_.load(std::memory_order_acquire))
            return;
        if (gain_ <= 0.0f) {
            std::memset(frames, 0, count * channels * sizeof(float));
            silentBlocks_.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            gain_ = std::max(0.0f, gain_ - 1.0f / kFrames);
            for (std::size_t c = 0; c < channels; ++c)
                frames[i * channels + c] *= gain_;
        }
    }

private:
    static constexpr float kFrames = 480;
    std::atomic<bool> fading_{false};
    std::atomic<uint32_t> silentBlocks_{0};
    float gain_ = 1.0f; // real-time side only
};
