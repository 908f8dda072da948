// The playback devices of the PipeWire graph as the panel sees them: one output per output route
// ("port": speakers, headphones) of every sound card's sink, one per sink without routes, and which of
// them the engine plays on.
//
// A sink node (media.class Audio/Sink) names its device (device.id) and which of the device's
// outputs it plays (card.profile.device). The device lists its routes (SPA_PARAM_EnumRoute, each with
// the card.profile.device values it serves) and the active one of each of its outputs
// (SPA_PARAM_Route). An output's id is "<node.name>#<route name>", or the node.name alone for a sink
// of no routes; routes not available now (headphones unplugged) are listed too, so a profile can be
// bound to them beforehand. The current output is the active route of the sink the engine plays on.
//
// Everything runs on the backend's loop thread. Changes are gathered for a short while and then the
// whole list is published to KnownOutputs, never while something asked of the daemon (a device's
// routes, a node's properties) is still on its way: a half-known device would show an id without its
// route.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class KnownOutputs;

class Outputs
{
public:
    // playing: the node.name of the output the engine plays on (empty while it has not chosen one). The
    // engine changes it as the user picks another output in the default metadata; the list is made once
    // the engine has followed.
    Outputs(pw_core* core, std::function<std::string()> playing, KnownOutputs& known);
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

private:
    struct Device;
    struct Node;

    static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                         const spa_dict* props);
    static void onGlobalRemove(void* data, uint32_t id);
    static void onCoreDone(void* data, uint32_t id, int seq);
    static void onTimer(void* data, uint64_t expirations);
    static int onMetadataProperty(void* data, uint32_t subject, const char* key, const char* type,
                                  const char* value);
    // Asks the daemon for a round trip; nothing is published until it is back.
    void await();
    void changed();
    void publish();

    pw_core* core_;
    std::function<std::string()> playing_;
    KnownOutputs& known_;
    pw_loop* loop_;
    spa_source* timer_ = nullptr;
    bool armed_ = false;
    pw_registry* registry_ = nullptr;
    spa_hook registryListener_{};
    spa_hook coreListener_{};
    std::set<int> awaited_; // round trips still on their way
    std::map<uint32_t, std::unique_ptr<Device>> devices_;
    std::map<uint32_t, std::unique_ptr<Node>> nodes_;
    pw_proxy* metadata_ = nullptr;
    uint32_t metadataId_ = SPA_ID_INVALID;
    spa_hook metadataListener_{};
    std::string defaultSink_;    // default.audio.sink
    std::string configuredSink_; // default.configured.audio.sink
    int deferred_ = 0;           // times the list waited for the engine to follow the user's pick
};
