// The output device "KVOR Sound Equalizer": a virtual sink that the session manager treats like any
// other output, and a playback stream that plays everything reaching the sink on the real output.
//
// The sink itself does not equalize: each application stream is rerouted through a StreamFilter of
// its own before it reaches the sink (see Router). What the sink adds is what a device offers to the
// desktop: a volume and a mute switch. Its playback stream belongs to the same link group, which keeps
// the session manager from ever playing it back into the sink.
//
// The playback stream mixes, at the start of each cycle, what was played in the cycle before: each
// filter's equalized block (times the sink's volume) and the sink's own mix, which carries only the
// streams without a filter (the filters play silence into the sink). The filters hand their blocks
// over directly (a BlockQueue each), not through the sink, because the sink runs only once all the
// streams linked into it have: one program that starts, stops or runs late would hold back everyone's
// sound for a cycle. This way a late program loses its own cycle, as on a sound card. The delay is
// one graph cycle, whichever of the nodes PipeWire runs first, and it is reported on the sink's ports
// for the players (the output's latency as the playback stream learns it, plus that cycle).
//
// The playback stream is passive: with nothing playing into the sink, neither node keeps the output
// running, and the output idles (and the sound card suspends) as it does without the engine.
#pragma once

#include "block_queue.h"
#include "fade.h"

#include <pipewire/pipewire.h>
#include <spa/param/latency-utils.h>

#include <atomic>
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

    // A filter's blocks to be played, times the sink's volume, from the next cycle on; removed, they
    // are no longer read once this returns.
    void addSource(BlockQueue* source);
    void removeSource(BlockQueue* source);

    // Fades the output out over a few milliseconds and keeps it silent from then on; true once the
    // silence has reached the output (at once when nothing plays).
    void fadeOut();
    bool fadedOut() const;

private:
    void connectPlayback(const std::string& playbackTarget);
    void replaceSources(std::vector<BlockQueue*> next);
    // Sets the sink's latency towards the output: the given one (of the output) plus one cycle.
    void reportLatency(spa_latency_info latency);
    static void onDeviceParam(void* data, uint32_t id, const spa_pod* param);
    static void onPlaybackParam(void* data, uint32_t id, const spa_pod* param);
    static void onDeviceControl(void* data, uint32_t id, const pw_stream_control* control);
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
    // The sink's volume as the session manager sets it (main thread).
    float volume_ = 1.0f;
    bool mute_ = false;
    std::vector<float> channelVolumes_;
    static constexpr std::size_t kMostChannels = 8;
    std::atomic<float> gains_[kMostChannels]; // for the filters' blocks, read in real time
    // Real-time side (all callbacks run on the same data-loop thread).
    pw_data_loop* dataLoop_;
    BlockQueue mix_;                   // the sink's own mix
    std::vector<BlockQueue*> sources_; // the filters'
    std::vector<float> unity_;
    Fade fade_;
    bool playbackFailed_ = false;
};
