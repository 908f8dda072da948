// The output device "KVOR Sound Equalizer": a virtual sink that the session manager treats like any
// other output, and a playback stream that plays everything reaching the sink on the real output.
//
// The sink itself does not equalize: each application stream is rerouted through a StreamFilter of
// its own before it reaches the sink (see Router). What the sink adds is what a device offers to the
// desktop: a volume, a mute switch and a monitor. Its playback stream belongs to the same link group,
// which keeps the session manager from ever playing it back into the sink.
//
// The sink's real-time callback queues each cycle's mix, tagged with the cycle (CycleQueue); the
// playback stream's callback plays the mix of the cycle before. The delay is exactly one graph cycle,
// whichever of the two PipeWire runs first in a cycle, and it is reported on the sink's ports for the
// players (the output's latency as the playback stream learns it, plus that cycle).
//
// The playback stream is passive: with nothing playing into the sink, neither node keeps the output
// running, and the output idles (and the sound card suspends) as it does without the engine.
#pragma once

#include "cycle_queue.h"
#include "fade.h"

#include <pipewire/pipewire.h>
#include <spa/param/latency-utils.h>

#include <functional>
#include <string>
#include <vector>

class MainSink
{
public:
    static constexpr const char* kNodeName = "kvor_sound_eq";
    static constexpr const char* kDescription = "KVOR Sound Equalizer";

    // channels: the sink's channel positions ("FL", "FR", ...); playbackTarget: node.name of the
    // output to play on (empty: the session manager chooses). changed is called when the nodes
    // appear or the playback stream fails.
    MainSink(pw_core* core, std::vector<std::string> channels, const std::string& playbackTarget,
             std::function<void()> changed);
    ~MainSink();
    MainSink(const MainSink&) = delete;
    MainSink& operator=(const MainSink&) = delete;

    // The channel layout for a sink in front of an output with these channels: the same channels in
    // the usual order, or stereo when they are unknown or too many.
    static std::vector<std::string> layoutFor(std::vector<std::string> outputChannels);

    uint32_t deviceNode() const;
    uint32_t playbackNode() const;
    // The playback stream has been refused (no output to play on); recreate it when one appears.
    bool playbackFailed() const { return playbackFailed_; }
    void restartPlayback(const std::string& playbackTarget);

    const std::vector<std::string>& channels() const { return channels_; }
    // Sample rate of the sink as negotiated, 0 until known.
    uint32_t rate() const { return rate_; }

    // Fades the output out over a few milliseconds and keeps it silent from then on; true once the
    // silence has reached the output (at once when nothing plays).
    void fadeOut();
    bool fadedOut() const;

private:
    void connectPlayback(const std::string& playbackTarget);
    // Sets the sink's latency towards the output: the given one (of the output) plus one cycle.
    void reportLatency(spa_latency_info latency);
    static void onDeviceParam(void* data, uint32_t id, const spa_pod* param);
    static void onPlaybackParam(void* data, uint32_t id, const spa_pod* param);
    static void onDeviceIo(void* data, uint32_t id, void* area, uint32_t size);
    static void onPlaybackIo(void* data, uint32_t id, void* area, uint32_t size);
    static void onPlaybackState(void* data, pw_stream_state old, pw_stream_state state, const char* error);
    static void onDeviceState(void* data, pw_stream_state old, pw_stream_state state, const char* error);
    static void onDeviceProcess(void* data);
    static void onPlaybackProcess(void* data);

    pw_core* core_;
    std::vector<std::string> channels_;
    std::function<void()> changed_;
    pw_stream* device_ = nullptr;
    pw_stream* playback_ = nullptr;
    spa_hook deviceListener_{};
    spa_hook playbackListener_{};
    uint32_t stride_ = 0; // bytes per frame, fixed by the format we offer
    uint32_t rate_ = 0;
    // Real-time side (both callbacks run on the same data-loop thread).
    CycleQueue queue_;
    spa_io_position* devicePosition_ = nullptr;
    spa_io_position* playbackPosition_ = nullptr;
    Fade fade_;
    bool playbackFailed_ = false;
};
