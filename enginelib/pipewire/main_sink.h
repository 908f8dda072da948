// The output device "KVOR Sound Equalizer": a virtual sink that lives in the PipeWire daemon itself
// (the daemon's null sink behind an adapter, owned by our connection: it goes with it), which the
// session manager and the desktop treat like any other output.
//
// The sink does not equalize: each application stream is rerouted through a StreamFilter of its own
// before it reaches the sink (see Router). The sink mixes the filters' output and offers what a
// device offers to the desktop: a volume, a mute switch, and a monitor. Its monitor ports carry the
// mix times the volume, i.e. what is heard, and the Router links them to the real output. Everything
// from a program to the real output thus runs in the same graph cycle, in the order of the links:
// no node on the way adds a cycle of delay, and the sink and the filters report none.
//
// The sink asks for no particular cycle length (node.latency): the graph runs at whatever quantum
// the players ask for, as it does without the engine.
#pragma once

#include <pipewire/pipewire.h>

#include <functional>
#include <string>
#include <vector>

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

private:
    static void onBound(void* data, uint32_t id);
    static void onRemoved(void* data);
    static void onError(void* data, int seq, int res, const char* message);

    std::vector<std::string> channels_;
    std::function<void()> changed_;
    pw_proxy* proxy_ = nullptr;
    spa_hook listener_{};
    uint32_t node_ = SPA_ID_INVALID;
    bool failed_ = false;
};
