// A mirror of the PipeWire graph as the engine needs it: nodes, ports, links, the executable behind
// each client, and the "default" metadata (which output device is the default one).
//
// Everything here runs on the backend's main-loop thread. The owner is told of every change through
// the callback given to the constructor and reads the maps afterwards.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct GraphNode {
    std::string name;       // node.name
    std::string mediaClass; // media.class, e.g. "Audio/Sink" or "Stream/Output/Audio"
    uint32_t clientId = SPA_ID_INVALID;
    uint32_t serial = SPA_ID_INVALID; // object.serial
    int priority = 0;                 // priority.session: the session manager's preference among outputs
    std::string latency;              // node.latency: the graph cycle it asks for, e.g. "1024/48000"
};

struct GraphPort {
    uint32_t nodeId = SPA_ID_INVALID;
    bool output = false;
    bool monitor = false;
    std::string channel; // audio.channel, e.g. "FL"
};

struct GraphLink {
    uint32_t outNode = SPA_ID_INVALID, outPort = SPA_ID_INVALID;
    uint32_t inNode = SPA_ID_INVALID, inPort = SPA_ID_INVALID;
    bool active = false; // carries data from this cycle on (as far as the daemon has told)
};

class Graph
{
public:
    Graph(pw_core* core, std::function<void()> changed);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // True once the objects that existed when we connected have all been seen.
    bool ready() const { return ready_; }

    const std::map<uint32_t, GraphNode>& nodes() const { return nodes_; }
    const std::map<uint32_t, GraphPort>& ports() const { return ports_; }
    const std::map<uint32_t, GraphLink>& links() const { return links_; }
    const GraphNode* node(uint32_t id) const;
    // The id of the node with that node.name, or SPA_ID_INVALID.
    uint32_t findNode(const std::string& name) const;
    // The link from one port to another, or SPA_ID_INVALID.
    uint32_t linkBetween(uint32_t outPort, uint32_t inPort) const;
    // The playback (non-monitor input) ports of a node, by channel name.
    std::map<std::string, uint32_t> inputPorts(uint32_t nodeId) const;
    std::map<std::string, uint32_t> outputPorts(uint32_t nodeId) const;
    // The monitor ports of a sink, by channel name.
    std::map<std::string, uint32_t> monitorPorts(uint32_t nodeId) const;

    // The file name of the executable behind a node: the client's application.process.binary, else
    // the name of the client process's executable; empty when neither is known yet.
    std::string executableOf(uint32_t nodeId) const;
    // False while the properties of the node's client are still on their way.
    bool executableSettled(uint32_t nodeId) const;

    // The "default" metadata, kept by the session manager.
    bool hasDefaults() const { return metadata_ && metadataSettled_; }
    // default.configured.audio.sink: the output the user chose (none when never chosen).
    const std::optional<std::string>& configuredSink() const { return configuredSink_; }
    // Counts the changes of default.configured.audio.sink reported so far, ours included.
    uint64_t configuredSinkChanges() const { return configuredSinkChanges_; }
    // The values default.configured.audio.sink took after the given count of changes, oldest first
    // (at most the last kConfiguredHistory of them). Each write is seen here even when the next one
    // came before the owner looked: a pick of the user's that our own write overtook is not lost.
    std::vector<std::optional<std::string>> configuredSinkSince(uint64_t changes) const;
    // default.audio.sink: the output in use.
    const std::string& defaultSink() const { return defaultSink_; }
    // Sets default.configured.audio.sink, or removes it for nullopt.
    void setConfiguredSink(const std::optional<std::string>& name);

    // Destroys an object of the graph (for links made by the session manager that we replace).
    void destroy(uint32_t id);

private:
    struct Client;
    struct LinkWatch;
    static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                         const spa_dict* props);
    static void onGlobalRemove(void* data, uint32_t id);
    static void onCoreDone(void* data, uint32_t id, int seq);
    static int onMetadataProperty(void* data, uint32_t subject, const char* key, const char* type,
                                  const char* value);
    void bindClient(uint32_t id, const spa_dict* props);
    void watchLink(uint32_t id);
    void bindMetadata(uint32_t id);
    void dropMetadata();

    pw_core* core_;
    std::function<void()> changed_;
    pw_registry* registry_ = nullptr;
    spa_hook registryListener_{};
    spa_hook coreListener_{};
    int syncSeq_ = -1;
    bool listed_ = false;
    bool ready_ = false;

    std::map<uint32_t, GraphNode> nodes_;
    std::map<uint32_t, GraphPort> ports_;
    std::map<uint32_t, GraphLink> links_;
    std::map<uint32_t, Client*> clients_;
    std::map<uint32_t, LinkWatch*> linkWatches_;
    std::set<uint32_t> destroyed_; // objects we asked to destroy and have not seen go yet

    pw_proxy* metadata_ = nullptr;
    uint32_t metadataId_ = SPA_ID_INVALID;
    spa_hook metadataListener_{};
    int metadataSeq_ = -1;
    bool metadataSettled_ = false;
    std::optional<std::string> configuredSink_;
    uint64_t configuredSinkChanges_ = 0;
    static constexpr std::size_t kConfiguredHistory = 32;
    std::deque<std::optional<std::string>> configuredHistory_; // the latest values, newest last
    std::string defaultSink_;
};
