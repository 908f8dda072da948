// The output device "KVOR Sound Equalizer": a virtual sink that the session manager treats like any
// other output, and a playback stream that plays everything reaching the sink on the real output.
//
// The sink itself does not equalize: each application stream is rerouted through a StreamFilter of
// its own before it reaches the sink (see Router). What the sink adds is what a device offers to the
// desktop: a volume, a mute switch and a monitor. Its playback stream belongs to the same link group,
// which keeps the session manager from ever playing it back into the sink.
//
// The sink's real-time callback writes what it receives into a ring; the playback stream's callback
// takes it from there when the output asks for it, one graph cycle later. The ring never holds more
// than about two cycles, so the delay cannot grow.
#pragma once

#include <pipewire/pipewire.h>
#include <spa/utils/ringbuffer.h>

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

private:
    void connectPlayback(const std::string& playbackTarget);
    static void onDeviceParam(void* data, uint32_t id, const spa_pod* param);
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
    // Real-time side: the ring from the sink to the playback stream.
    std::vector<uint8_t> ringData_;
    spa_ringbuffer ring_{};
    uint32_t lastBlock_ = 0; // bytes the sink received in its last cycle
    uint32_t rate_ = 0;
    bool playbackFailed_ = false;
};
