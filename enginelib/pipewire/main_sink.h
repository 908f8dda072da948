// The output device "KVOR Sound Equalizer": a virtual sink that lives in the PipeWire daemon itself
// (the daemon's null sink behind an adapter, owned by our connection: it goes with it), which the
// session manager and the desktop treat like any other output.
//
// The sink does not equalize and plays nowhere: it is the target the session manager links programs
// to, and what the desktop shows as the device, with a volume, a mute switch and a monitor. Each
// application stream is rerouted through a StreamFilter of its own, which plays straight into the real
// output and applies the sink's volume (see Router); the filters also feed the sink, so its monitor
// carries what is heard. No node that follows another's clock is on the way to the real output: a
// program that has just joined and is slow to run its first cycles costs only the monitor those
// cycles, never what is heard.
//
// The sink asks for no particular cycle length (node.latency): the graph runs at whatever quantum
// the players ask for, as it does without the engine.
#pragma once

#include <pipewire/pipewire.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The sink's volume as a gain per channel (its volume times the channel's, zero while muted), written
// on the main loop and read in the real-time thread.
class SinkVolume
{
public:
    static constexpr std::size_t kMostChannels = 8;

    float gain(std::size_t channel) const
    {
        return gains_[std::min(channel, kMostChannels - 1)].load(std::memory_order_relaxed);
    }
    void set(std::size_t channel, float gain)
    {
        if (channel < kMostChannels)
            gains_[channel].store(gain, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, kMostChannels> gains_{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

class MainSink
{
public:
    static constexpr const char* kNodeName = "kvor_sound_eq";
    static constexpr const char* kDescription = "KVOR Sound Equalizer";

    // channels: the sink's channel positions ("FL", "FR", ...). changed is called when the node
    // appears or fails.
    MainSink(pw_core* core, std::vector<std::string> channels, std::function<void()> changed);
    ~MainSink();
    MainSink(const MainSink&) = delete;
    MainSink& operator=(const MainSink&) = delete;

    // The channel layout for a sink in front of an output with these channels: the same channels in
    // the usual order, or stereo when they are unknown or too many.
    static std::vector<std::string> layoutFor(std::vector<std::string> outputChannels);

    // The node's id once the daemon has made it, else SPA_ID_INVALID.
    uint32_t deviceNode() const { return node_; }
    bool failed() const { return failed_; }
    const std::vector<std::string>& channels() const { return channels_; }
    // What the desktop's volume and mute switch of the device ask for, per channel of channels().
    std::shared_ptr<const SinkVolume> volume() const { return volume_; }

private:
    static void onBound(void* data, uint32_t id);
    static void onInfo(void* data, const pw_node_info* info);
    static void onParam(void* data, int seq, uint32_t id, uint32_t index, uint32_t next,
                        const spa_pod* param);
    static void onRemoved(void* data);
    static void onError(void* data, int seq, int res, const char* message);

    std::vector<std::string> channels_;
    std::function<void()> changed_;
    pw_proxy* proxy_ = nullptr;
    spa_hook listener_{};
    spa_hook nodeListener_{};
    std::shared_ptr<SinkVolume> volume_ = std::make_shared<SinkVolume>();
    uint32_t node_ = SPA_ID_INVALID;
    bool failed_ = false;
};
