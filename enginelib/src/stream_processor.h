// The equalizer of one audio stream.
//
// Each stream gets its own StreamProcessor. process() runs on the stream's real-time thread: it picks
// the profile for the stream's executable (else the active one) from the EngineState, without locks or
// allocation, and shapes the interleaved 32-bit float frames in place:
//   - gain stage then a cascade of second-order sections (no latency), designed so that the response
//     follows the curve the ten band sliders (70 Hz .. 16 kHz) draw, between the bands and beyond them;
//   - a new setting glides in over about 30 ms (no clicks);
//   - flat levels (or no profile at all) leave the samples untouched, bit for bit;
//   - a smooth limiter keeps boosted output within full scale;
//   - denormal numbers are flushed to zero while processing.
// Construction and setFormat() allocate and must not run concurrently with process().
#pragma once

#include "engine_state.h"
#include "eq_design.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class StreamProcessor
{
public:
    StreamProcessor(EngineState& state, double sampleRate, unsigned channels, std::string executableName);
    ~StreamProcessor();

    // Non-real-time: a new sample rate or channel count; filter state starts anew.
    void setFormat(double sampleRate, unsigned channels);

    // Real-time: processes frames of channels() interleaved samples in place.
    void process(float* interleaved, std::size_t frames) noexcept;

    double sampleRate() const noexcept { return sampleRate_; }
    unsigned channels() const noexcept { return channels_; }
    const std::string& executableName() const noexcept { return executableName_; }

    // For benchmarks: turn the denormal flush off to measure what it saves. On by default.
    void setFlushDenormals(bool on) noexcept { flushDenormals_ = on; }

private:
    struct Impl;
    EngineState& state_;
    double sampleRate_;
    unsigned channels_;
    std::string executableName_;
    bool flushDenormals_ = true;
    std::unique_ptr<Impl> impl_;
};
