// The equalizer of one application stream: a filter node that the Router puts between the stream and
// the real output. It runs the stream's StreamProcessor in PipeWire's real-time thread, applies the
// volume of the "KVOR Sound Equalizer" device, and plays the result into the output, and into that
// device (for its monitor), in the same graph cycle: it adds no delay, and its ports pass on the
// latency of what follows them unchanged. It is silent until play(): until then the stream is heard
// by a direct link.
//
// The node has one input and one output port per channel of the sink, named "input_FL", "output_FL",
// and so on. The session manager leaves it alone and only the Router links it.
#pragma once

#include "fade.h"

#include <pipewire/filter.h>
#include <pipewire/pipewire.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EngineState;
class SinkVolume;
class StreamProcessor;

class StreamFilter
{
public:
    // channels: the sink's channel positions; volume: the sink's; latency: the stream's node.latency,
    // which the filter asks for too (it changes nothing in the graph, and shows the filter's cycle in
    // pw-top). changed is called when the node appears or fails.
    StreamFilter(pw_core* core, EngineState& state, std::vector<std::string> channels,
                 std::shared_ptr<const SinkVolume> volume, uint32_t streamNode, uint32_t streamSerial,
                 std::string executable, const std::string& latency, std::function<void()> changed);
    ~StreamFilter();
    StreamFilter(const StreamFilter&) = delete;
    StreamFilter& operator=(const StreamFilter&) = delete;

    uint32_t node() const;
    // object.serial of the stream it equalizes (unlike node ids, serials are never reused).
    uint32_t streamSerial() const { return streamSerial_; }
    bool failed() const { return failed_; }
    const std::string& executable() const { return executable_; }
    // From the next cycle on, the filter is heard (its links are in place and the direct one goes).
    void play() { playing_.store(true, std::memory_order_release); }
    bool playing() const { return playing_.load(std::memory_order_acquire); }
    // Fades the filter's output out over a few milliseconds (its stream moves elsewhere); fadedOut()
    // once the silence has gone out, or at once when the filter does not run.
    void fadeOut();
    bool fadedOut() const;
    // fadeOut() was called: the filter stays silent for good (a fade is never undone).
    bool fadingOut() const { return fade_.started(); }
    // The stream turned out to belong to another executable: its profile is looked up anew.
    void setExecutable(std::string executable);

private:
    static void onProcess(void* data, spa_io_position* position);
    static void onState(void* data, pw_filter_state old, pw_filter_state state, const char* error);
    static void onRateChanged(void* data, uint64_t count);
    // Main loop: replaces the processor, holding the real-time thread off only for the swap.
    void replaceProcessor(uint32_t rate);
    void applyVolume(float* block, uint32_t count);

    EngineState& state_;
    uint32_t streamSerial_;
    std::string executable_;
    std::vector<std::string> channels_;
    std::shared_ptr<const SinkVolume> volume_;
    std::function<void()> changed_;
    pw_loop* mainLoop_;
    pw_data_loop* dataLoop_;
    pw_filter* filter_ = nullptr;
    spa_hook listener_{};
    spa_source* rateEvent_ = nullptr;
    std::vector<void*> inputs_, outputs_;
    bool failed_ = false;

    // Owned by the real-time thread between swaps.
    std::unique_ptr<StreamProcessor> processor_;
    uint32_t processorRate_ = 0;
    std::vector<float> frames_; // interleaved work buffer, allocated up front
    std::atomic<uint32_t> seenRate_{0};
    std::atomic<bool> rateChangePending_{false};
    std::atomic<bool> playing_{false};
    std::vector<float> gains_; // the volume applied at the end of the last cycle, per channel
    Fade fade_;
};
