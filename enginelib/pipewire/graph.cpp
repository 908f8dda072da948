/*
 * Mirrors the PipeWire graph into plain maps: registry events fill nodes, ports and links, while
 * clients and links are also bound as proxies to learn each client's executable and each link's
 * state. The "default" metadata object is bound as well, to follow the configured and the default
 * sink. Every change the maps take in is reported through the one changed_ callback. Readiness
 * takes two syncs: the first answer follows the initial list of globals, the second the info of
 * the proxies bound while listing.
 */
#include "graph.h"

#include <pipewire/extensions/metadata.h>
#include <spa/utils/json.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace
{

// setConfiguredSink() writes and clears this key; kDefaultSinkKey is only read.
constexpr const char* kConfiguredSinkKey = "default.configured.audio.sink";
constexpr const char* kDefaultSinkKey = "default.audio.sink";

// Empty for a missing dict or key, so callers compare without null checks: a port with no
// direction reads as "" and so counts as an input.
std::string text(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

// Parses a decimal id. A missing or empty value, trailing characters, or a value at or above
// SPA_ID_INVALID all give SPA_ID_INVALID: "42" gives 42, "42x" gives SPA_ID_INVALID.
uint32_t number(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    if (!value || !*value)
        return SPA_ID_INVALID;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(value, &end, 10);
    return (*end || parsed >= SPA_ID_INVALID) ? SPA_ID_INVALID : static_cast<uint32_t>(parsed);
}

// The "name" member of a metadata value such as {"name":"alsa_output.pci"}.
std::optional<std::string> jsonName(const char* value)
{
    if (!value)
        return std::nullopt;
    spa_json outer, object;
    spa_json_init(&outer, value, std::strlen(value));
    // A null value or anything but an object gives no name, as does an object whose "name" member
    // is absent or not a string.
    if (spa_json_enter_object(&outer, &object) <= 0)
        return std::nullopt;
    char key[64];
    while (spa_json_get_string(&object, key, sizeof key) > 0) {
        if (std::strcmp(key, "name") == 0) {
            char name[1024];
            if (spa_json_get_string(&object, name, sizeof name) > 0)
                return std::string(name);
            return std::nullopt;
        }
        // The value of any other key is skipped, whatever its type, so that the next get_string
        // reads a key again.
        const char* skipped;
        if (spa_json_next(&object, &skipped) <= 0)
            break;
    }
    return std::nullopt;
}

// Builds the value jsonName() reads back, escaping quotes and backslashes: a"b becomes { "name":
// "a\"b" }.
std::string jsonNameValue(const std::string& name)
{
    std::string quoted;
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "{ \"name\": \"" + quoted + "\" }";
}

// Base name of the process's executable, read from the /proc/<pid>/exe link; empty for an unknown
// pid or an unreadable link.
std::string executableOfProcess(uint32_t pid)
{
    if (pid == SPA_ID_INVALID)
        return {};
    char link[PATH_MAX];
    const std::string path = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no zero byte, so the returned length bounds the view below.
    const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0)
        return {};
    std::string_view target(link, static_cast<std::size_t>(length));
    // A replaced or removed binary reads as "<path> (deleted)"; the 10-character suffix is cut so
    // the name is the file's own.
    if (target.size() > 10 && target.substr(target.size() - 10) == " (deleted)")
        target.remove_suffix(10);
    // With no slash the whole target is kept; "/usr/bin/player" gives "player".
    const auto slash = target.rfind('/');
    return std::string(slash == std::string_view::npos ? target : target.substr(slash + 1));
}

} // namespace

// Bound client proxy: pid starts from the global's security pid, binary comes from the info's
// properties, and known marks that an info with properties has arrived.
struct Graph::Client {
    Graph* graph = nullptr;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    uint32_t pid = SPA_ID_INVALID;
    bool known = false;
    std::string binary;

    static void onInfo(void* data, const pw_client_info* info)
    {
        auto* self = static_cast<Client*>(data);
        // Only an info that carries properties updates the client.
        if (!(info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS))
            return;
        self->binary = text(info->props, PW_KEY_APP_PROCESS_BINARY);
        // The pid from the info is a fallback, used only when the global gave none.
        if (self->pid == SPA_ID_INVALID)
            self->pid = number(info->props, PW_KEY_APP_PROCESS_ID);
        // Set even when the binary property is absent, so executableSettled() stops waiting and
        // executableOf() falls back to the pid.
        self->known = true;
        self->graph->changed_();
    }
};

// Bound link proxy that copies the link's state into links_[id].active.
struct Graph::LinkWatch {
    Graph* graph = nullptr;
    uint32_t id = SPA_ID_INVALID;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};

    static void onInfo(void* data, const pw_link_info* info)
    {
        auto* self = static_cast<LinkWatch*>(data);
        if (!(info->change_mask & PW_LINK_CHANGE_MASK_STATE))
            return;
        // An info for a link no longer in links_ changes nothing.
        const auto link = self->graph->links_.find(self->id);
        if (link == self->graph->links_.end())
            return;
        link->second.active = info->state == PW_LINK_STATE_ACTIVE;
        self->graph->changed_();
    }
};

Graph::Graph(pw_core* core, std::function<void()> changed) : core_(core), changed_(std::move(changed))
{
    // Static tables: every Graph passes the same functions and is told apart by the data pointer.
    static const pw_registry_events registryEvents = {
        PW_VERSION_REGISTRY_EVENTS,
        &Graph::onGlobal,
        &Graph::onGlobalRemove,
    };
    // Built in a lambda so that every callback not set stays null.
    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = &Graph::onCoreDone;
        return events;
    }();
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
    pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
    // First of the two syncs onCoreDone() counts before setting ready_.
    syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
}

// Each listener is removed before its proxy is destroyed, and the bound proxies go before the core
// and registry hooks and the registry proxy.
Graph::~Graph()
{
    dropMetadata();
    for (auto& [id, watch] : linkWatches_) {
        spa_hook_remove(&watch->listener);
        pw_proxy_destroy(watch->proxy);
        delete watch;
    }
    for (auto& [id, client] : clients_) {
        spa_hook_remove(&client->listener);
        pw_proxy_destroy(client->proxy);
        delete client;
    }
    spa_hook_remove(&coreListener_);
    spa_hook_remove(&registryListener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
}

const GraphNode* Graph::node(uint32_t id) const
{
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

// First node with exactly that name, in nodes_' order; an empty name matches nothing, not even a
// node whose name property is missing.
uint32_t Graph::findNode(const std::string& name) const
{
    if (name.empty())
        return SPA_ID_INVALID;
    for (const auto& [id, node] : nodes_)
        if (node.name == name)
            return id;
    return SPA_ID_INVALID;
}

// SPA_ID_INVALID when no link joins the two ports.
uint32_t Graph::linkBetween(uint32_t outPort, uint32_t inPort) const
{
    for (const auto& [id, link] : links_)
        if (link.outPort == outPort && link.inPort == inPort)
            return id;
    return SPA_ID_INVALID;
}

// Keyed by channel name, such as "FL"; monitor ports are left out, and emplace keeps the first
// port found for a repeated channel.
std::map<std::string, uint32_t> Graph::inputPorts(uint32_t nodeId) const
{
    std::map<std::string, uint32_t> found;
    for (const auto& [id, port] : ports_)
        if (port.nodeId == nodeId && !port.output && !port.monitor)
            found.emplace(port.channel, id);
    return found;
}

std::map<std::string, uint32_t> Graph::outputPorts(uint32_t nodeId) const
{
    std::map<std::string, uint32_t> found;
    for (const auto& [id, port] : ports_)
        if (port.nodeId == nodeId && port.output && !port.monitor)
            found.emplace(port.channel, id);
    return found;
}

// Output ports flagged as monitor, the ones outputPorts() leaves out.
std::map<std::string, uint32_t> Graph::monitorPorts(uint32_t nodeId) const
{
    std::map<std::string, uint32_t> found;
    for (const auto& [id, port] : ports_)
        if (port.nodeId == nodeId && port.output && port.monitor)
            found.emplace(port.channel, id);
    return found;
}

// Prefers the binary the client reported, else the process's executable from /proc; empty when the
// node or its client is unknown or both sources fail.
std::string Graph::executableOf(uint32_t nodeId) const
{
    const GraphNode* found = node(nodeId);
    if (!found)
        return {};
    const auto client = clients_.find(found->clientId);
    if (client == clients_.end())
        return {};
    if (!client->second->binary.empty())
        return client->second->binary;
    return executableOfProcess(client->second->pid);
}

// Only a bound client whose info has not yet arrived counts as unsettled; an unknown node or
// client counts as settled.
bool Graph::executableSettled(uint32_t nodeId) const
{
    const GraphNode* found = node(nodeId);
    const auto client = found ? clients_.find(found->clientId) : clients_.end();
    return client == clients_.end() || client->second->known;
}

// Dropped while no metadata is bound; an empty optional removes the key by passing a null type and
// value.
void Graph::setConfiguredSink(const std::optional<std::string>& name)
{
    if (!metadata_)
        return;
    auto* metadata = reinterpret_cast<pw_metadata*>(metadata_);
    if (name)
        pw_metadata_set_property(metadata, PW_ID_CORE, kConfiguredSinkKey, "Spa:String:JSON",
                                 jsonNameValue(*name).c_str());
    else
        pw_metadata_set_property(metadata, PW_ID_CORE, kConfiguredSinkKey, nullptr, nullptr);
}

// destroyed_ holds ids already asked for, so repeated calls send one request until the global's
// removal erases the id.
void Graph::destroy(uint32_t id)
{
    if (destroyed_.insert(id).second)
        pw_registry_destroy(registry_, id);
}

// Records each node, port and link by its global id and binds clients and links; a change is
// reported for all of them but metadata and unknown types.
void Graph::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
{
    auto* self = static_cast<Graph*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        GraphNode& node = self->nodes_[id];
        node.name = text(props, PW_KEY_NODE_NAME);
        node.mediaClass = text(props, PW_KEY_MEDIA_CLASS);
        node.clientId = number(props, PW_KEY_CLIENT_ID);
        node.serial = number(props, PW_KEY_OBJECT_SERIAL);
        node.latency = text(props, PW_KEY_NODE_LATENCY);
        // A missing session priority counts as 0; a larger one is clamped to INT_MAX to fit an
        // int.
        const uint32_t priority = number(props, PW_KEY_PRIORITY_SESSION);
        node.priority =
            priority == SPA_ID_INVALID ? 0 : static_cast<int>(std::min<uint32_t>(priority, INT_MAX));
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        GraphPort& port = self->ports_[id];
        port.nodeId = number(props, PW_KEY_NODE_ID);
        port.output = text(props, PW_KEY_PORT_DIRECTION) == "out";
        port.monitor = text(props, PW_KEY_PORT_MONITOR) == "true";
        port.channel = text(props, PW_KEY_AUDIO_CHANNEL);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        self->links_[id] =
            GraphLink{number(props, PW_KEY_LINK_OUTPUT_NODE), number(props, PW_KEY_LINK_OUTPUT_PORT),
                      number(props, PW_KEY_LINK_INPUT_NODE), number(props, PW_KEY_LINK_INPUT_PORT)};
        self->watchLink(id);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
        self->bindClient(id, props);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        // Only the first metadata named "default" is bound; others are ignored while it stays
        // bound.
        if (text(props, PW_KEY_METADATA_NAME) == "default" && !self->metadata_)
            self->bindMetadata(id);
        return; // reported once its properties are in
    } else {
        return;
    }
    self->changed_();
}

void Graph::onGlobalRemove(void* data, uint32_t id)
{
    auto* self = static_cast<Graph*>(data);
    // The id may be asked for again through destroy().
    self->destroyed_.erase(id);
    if (id == self->metadataId_) {
        self->dropMetadata();
    } else if (const auto watch = self->linkWatches_.find(id); watch != self->linkWatches_.end()) {
        spa_hook_remove(&watch->second->listener);
        pw_proxy_destroy(watch->second->proxy);
        delete watch->second;
        self->linkWatches_.erase(watch);
        self->links_.erase(id);
    } else if (const auto client = self->clients_.find(id); client != self->clients_.end()) {
        spa_hook_remove(&client->second->listener);
        pw_proxy_destroy(client->second->proxy);
        delete client->second;
        self->clients_.erase(client);
    } else if (!self->nodes_.erase(id) && !self->ports_.erase(id) && !self->links_.erase(id)) {
        return;
    }
    self->changed_();
}

// Serves both the metadata sync and the readiness syncs; any other answer is ignored.
void Graph::onCoreDone(void* data, uint32_t id, int seq)
{
    auto* self = static_cast<Graph*>(data);
    if (id != PW_ID_CORE)
        return;
    if (seq == self->metadataSeq_) {
        self->metadataSeq_ = -1;
        // Settled only if the metadata was not dropped between the bind and this answer; from now
        // on its property events call changed_ themselves.
        self->metadataSettled_ = self->metadata_ != nullptr;
        self->changed_();
    } else if (seq == self->syncSeq_ && !self->ready_) {
        // The first answer follows the list of objects; the second one the properties of those we bound.
        if (!self->listed_) {
            // Objects are listed; a second sync lets the info of the clients and links bound while
            // listing arrive first.
            self->listed_ = true;
            self->syncSeq_ = pw_core_sync(self->core_, PW_ID_CORE, 0);
            return;
        }
        self->ready_ = true;
        self->changed_();
    }
}

// Values the configured sink took after the caller's count of changes, oldest first, from the kept
// history. With 7 changes and a caller that saw 5, the last two entries; a caller count above the
// total gives none, and a gap longer than the history gives only what is kept.
std::vector<std::optional<std::string>> Graph::configuredSinkSince(uint64_t changes) const
{
    const uint64_t count = std::min<uint64_t>(
        configuredSinkChanges_ - std::min(changes, configuredSinkChanges_), configuredHistory_.size());
    return {configuredHistory_.end() - static_cast<std::ptrdiff_t>(count), configuredHistory_.end()};
}

int Graph::onMetadataProperty(void* data, uint32_t subject, const char* key, const char*, const char* value)
{
    auto* self = static_cast<Graph*>(data);
    if (subject != PW_ID_CORE)
        return 0;
    // A null key updates both sinks from value; with a null value that means no configured sink
    // and an empty default.
    if (!key || std::strcmp(key, kConfiguredSinkKey) == 0) {
        self->configuredSink_ = jsonName(value);
        // Every event counts and enters the history, even one that repeats the previous value; the
        // oldest entries go once kConfiguredHistory is passed.
        ++self->configuredSinkChanges_;
        self->configuredHistory_.push_back(self->configuredSink_);
        if (self->configuredHistory_.size() > kConfiguredHistory)
            self->configuredHistory_.pop_front();
    }
    if (!key || std::strcmp(key, kDefaultSinkKey) == 0)
        self->defaultSink_ = jsonName(value).value_or(std::string());
    // Before the sync after binding, events only fill the fields, and onCoreDone() reports them
    // all at once.
    if (self->metadataSettled_)
        self->changed_();
    return 0;
}

void Graph::watchLink(uint32_t id)
{
    static const pw_link_events events = [] {
        pw_link_events e{};
        e.version = PW_VERSION_LINK_EVENTS;
        e.info = &LinkWatch::onInfo;
        return e;
    }();
    // A link announced twice keeps its first watch.
    if (linkWatches_.count(id))
        return;
    auto* proxy =
        static_cast<pw_proxy*>(pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, 0));
    // On a failed bind the link stays in links_ but gets no state updates.
    if (!proxy)
        return;
    auto* watch = new LinkWatch;
    watch->graph = this;
    watch->id = id;
    watch->proxy = proxy;
    pw_link_add_listener(reinterpret_cast<pw_link*>(proxy), &watch->listener, &events, watch);
    linkWatches_[id] = watch;
}

void Graph::bindClient(uint32_t id, const spa_dict* props)
{
    static const pw_client_events events = [] {
        pw_client_events e{};
        e.version = PW_VERSION_CLIENT_EVENTS;
        e.info = &Client::onInfo;
        return e;
    }();
    auto* proxy = static_cast<pw_proxy*>(
        pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Client, PW_VERSION_CLIENT, 0));
    // On a failed bind the client is absent from clients_, so its nodes count as settled and
    // executableOf() returns empty for them.
    if (!proxy)
        return;
    auto* client = new Client;
    client->graph = this;
    client->proxy = proxy;
    // The global's security pid comes first; Client::onInfo fills the pid in only when this gives
    // none.
    client->pid = number(props, PW_KEY_SEC_PID);
    pw_client_add_listener(reinterpret_cast<pw_client*>(proxy), &client->listener, &events, client);
    clients_[id] = client;
}

void Graph::bindMetadata(uint32_t id)
{
    static const pw_metadata_events events = {PW_VERSION_METADATA_EVENTS, &Graph::onMetadataProperty};
    metadata_ = static_cast<pw_proxy*>(
        pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    // A failed bind leaves metadata_ null, so a later "default" metadata global can still be
    // bound.
    if (!metadata_)
        return;
    metadataId_ = id;
    pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(metadata_), &metadataListener_, &events, this);
    // Its values arrive right after the bind; it is reported once they are all in.
    metadataSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
}

// Forgets the bound metadata and its values, so no sinks are read and metadataSettled_ waits for
// the next bind's sync; nothing happens when none is bound.
void Graph::dropMetadata()
{
    if (!metadata_)
        return;
    spa_hook_remove(&metadataListener_);
    pw_proxy_destroy(metadata_);
    metadata_ = nullptr;
    metadataId_ = SPA_ID_INVALID;
    metadataSettled_ = false;
    configuredSink_.reset();
    defaultSink_.clear();
}
