/*
 * Builds the list of outputs the user can choose from and hands it to KnownOutputs. From the
 * registry it binds each audio sink or duplex node except the engine's own, each Audio/Device, and
 * the "default" metadata: node info tells each node's description, device and card.profile.device,
 * device params tell the routes a card offers and which are active, and the metadata tells the
 * output in use and the one the user chose. Every core sync asked for waits in awaited_, and
 * publish() builds nothing while any is outstanding. Each change arms a short one-shot timer, so a
 * burst of events yields one publish().
 */
#include "outputs.h"

#include "known_outputs.h"
#include "main_sink.h"

#include <pipewire/extensions/metadata.h>
#include <spa/param/route.h>
#include <spa/pod/parser.h>
#include <spa/utils/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

// How long changes are gathered before the list is made again: a burst (a card coming with its
// routes, a route switch with its volume) is reported once, and the engine has followed a new
// default output by then.
constexpr int64_t kGatherMs = 30;
// How many times the list waits for the engine to follow the output the user picked (see publish()).
constexpr int kMaxDeferrals = 10;

// Keys of the "default" metadata; each value is a JSON object whose "name" is a node.name.
constexpr const char* kDefaultSinkKey = "default.audio.sink";
constexpr const char* kConfiguredSinkKey = "default.configured.audio.sink";
// A node property: which of its card's profile devices the node plays.
constexpr const char* kProfileDeviceKey = "card.profile.device";

// Empty when the dictionary or the key is absent.
std::string text(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

// Accepts only a whole non-negative decimal that fits an int: "12" gives 12, while "", "12a", "-1"
// and "3000000000" give fallback.
int number(const spa_dict* props, const char* key, int fallback)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    return *end || parsed < 0 || parsed > 0x7FFFFFFF ? fallback : static_cast<int>(parsed);
}

// Only these classes become outputs; streams and sources are never listed.
bool isOutputClass(const std::string& mediaClass)
{
    return mediaClass == "Audio/Sink" || mediaClass == "Audio/Duplex";
}

// Matches the name exactly or as a prefix followed by '.', so "kvor_sound_eq" and
// "kvor_sound_eq.x" are ours but "kvor_sound_eqx" is not.
bool isOurs(const std::string& nodeName)
{
    const std::string_view ours = MainSink::kNodeName;
    return nodeName.compare(0, ours.size(), ours) == 0 &&
           (nodeName.size() == ours.size() || nodeName[ours.size()] == '.');
}

// The "name" member of a metadata value such as {"name":"alsa_output.pci"}.
std::string jsonName(const char* value)
{
    // A null value gives an empty name.
    if (!value)
        return {};
    spa_json outer, object;
    spa_json_init(&outer, value, std::strlen(value));
    if (spa_json_enter_object(&outer, &object) <= 0)
        return {};
    char key[64];
    // Reads keys in turn and skips the value of each key other than "name"; an object without
    // "name" gives an empty string.
    while (spa_json_get_string(&object, key, sizeof key) > 0) {
        if (std::strcmp(key, "name") == 0) {
            char name[1024];
            return spa_json_get_string(&object, name, sizeof name) > 0 ? std::string(name) : std::string();
        }
        const char* skipped;
        if (spa_json_next(&object, &skipped) <= 0)
            break;
    }
    return {};
}

// A route of a device, as SPA_PARAM_EnumRoute lists it or SPA_PARAM_Route names it active.
struct Route {
    int index = -1;
    bool output = false;
    std::string name;
    std::string description;
    // Stays unknown when the param carries no availability.
    uint32_t available = SPA_PARAM_AVAILABILITY_unknown;
    int device = -1;          // Route: the card.profile.device it is active on
    std::vector<int> devices; // EnumRoute: the card.profile.device values it serves

    // A route serves a node that names no profile device, or any node when it lists no devices;
    // devices {1,2} serves 1 but not 3.
    bool serves(int profileDevice) const
    {
        return profileDevice < 0 || devices.empty() ||
               std::find(devices.begin(), devices.end(), profileDevice) != devices.end();
    }
};

// Index, direction and name are required, so a parse failure returns false; the optional fields
// keep the defaults set above. A route with an empty name is rejected as well, though route has
// been filled by then.
bool parseRoute(const spa_pod* param, Route& route)
{
    int32_t index = -1, device = -1;
    uint32_t direction = SPA_DIRECTION_INPUT, available = SPA_PARAM_AVAILABILITY_unknown;
    const char* name = nullptr;
    const char* description = nullptr;
    spa_pod* devices = nullptr;
    if (!param || !spa_pod_is_object(param) ||
        spa_pod_parse_object(param, SPA_TYPE_OBJECT_ParamRoute, nullptr, SPA_PARAM_ROUTE_index,
                             SPA_POD_Int(&index), SPA_PARAM_ROUTE_direction, SPA_POD_Id(&direction),
                             SPA_PARAM_ROUTE_name, SPA_POD_String(&name), SPA_PARAM_ROUTE_description,
                             SPA_POD_OPT_String(&description), SPA_PARAM_ROUTE_available,
                             SPA_POD_OPT_Id(&available), SPA_PARAM_ROUTE_device, SPA_POD_OPT_Int(&device),
                             SPA_PARAM_ROUTE_devices, SPA_POD_OPT_Pod(&devices)) < 0)
        return false;
    route.index = index;
    route.output = direction == SPA_DIRECTION_OUTPUT;
    route.name = name ? name : "";
    route.description = description ? description : "";
    route.available = available;
    route.device = device;
    // devices is taken only from an int array; any other shape leaves the list empty, which serves
    // every profile device.
    if (devices && spa_pod_is_array(devices) && SPA_POD_ARRAY_VALUE_TYPE(devices) == SPA_TYPE_Int) {
        uint32_t count = 0;
        const auto* values = static_cast<const int32_t*>(spa_pod_get_array(devices, &count));
        route.devices.assign(values, values + count);
    }
    return !route.name.empty();
}

} // namespace

struct Outputs::Device {
    Outputs* owner = nullptr;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    std::string description;
    // Lets onInfo skip a param whose flags have not changed since the last info.
    std::map<uint32_t, uint32_t> paramFlags;         // by param id, as the daemon last announced them
    std::map<uint32_t, int> requested;               // by param id: the latest enumeration asked for
    std::map<int, std::pair<uint32_t, int>> commits; // round trip seq -> (param id, enumeration seq)
    std::map<uint32_t, std::vector<Route>> pending;  // by param id, as an answer comes in
    std::vector<Route> routes;                       // EnumRoute
    std::vector<Route> active;                       // Route
    // Source of the seqs handed to the daemon with each enumeration.
    int nextSeq = 0;

    // The daemon answers in order, and keeps our later requests waiting while a device's answer is on
    // its way: what comes for the id before the round trip that follows the request is its answer.
    // (The seq of the param events is not ours for a device that another client exports.)
    void request(uint32_t id)
    {
        const int seq = ++nextSeq;
        requested[id] = seq;
        pw_device_enum_params(reinterpret_cast<pw_device*>(proxy), seq, id, 0, UINT32_MAX, nullptr);
        // Putting the sync in awaited_ also holds back publish() until this answer is complete.
        const int roundTrip = pw_core_sync(owner->core_, PW_ID_CORE, 0);
        // Ties the sync's seq to the param id and enumeration it closes.
        commits[roundTrip] = {id, seq};
        owner->awaited_.insert(roundTrip);
    }

    // The enumeration that the round trip followed is complete.
    void complete(int roundTrip)
    {
        const auto commit = commits.find(roundTrip);
        if (commit == commits.end())
            return;
        const auto [id, seq] = commit->second;
        commits.erase(commit);
        if (requested[id] == seq) // else a newer one is on its way: its answer comes next
            (id == SPA_PARAM_EnumRoute ? routes : active) = std::move(pending[id]);
        // The gathered answer is dropped either way, so an outdated one is never mixed into the
        // next.
        pending[id].clear();
    }

    static void onInfo(void* data, const pw_device_info* info)
    {
        auto* self = static_cast<Device*>(data);
        if (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) {
            // The description falls back to the nick; with neither it stays empty and publish()
            // uses the node's description for the card.
            self->description = text(info->props, PW_KEY_DEVICE_DESCRIPTION);
            if (self->description.empty())
                self->description = text(info->props, PW_KEY_DEVICE_NICK);
        }
        if (info->change_mask & PW_DEVICE_CHANGE_MASK_PARAMS) {
            for (uint32_t i = 0; i < info->n_params; ++i) {
                const spa_param_info& param = info->params[i];
                if (param.id != SPA_PARAM_EnumRoute && param.id != SPA_PARAM_Route)
                    continue;
                // A repeated info with the same flags for a param asks for nothing new.
                const auto known = self->paramFlags.find(param.id);
                if (known != self->paramFlags.end() && known->second == param.flags)
                    continue;
                self->paramFlags[param.id] = param.flags;
                // A param that cannot be read is noted but not requested, so the routes held for
                // it stay as they were.
                if (param.flags & SPA_PARAM_INFO_READ)
                    self->request(param.id);
            }
        }
        // Every info calls changed(), whatever changed.
        self->owner->changed();
    }

    static void onParam(void* data, int, uint32_t id, uint32_t, uint32_t, const spa_pod* param)
    {
        auto* self = static_cast<Device*>(data);
        Route route;
        // Parsed routes gather in pending until the matching round trip ends in complete(); params
        // of an id never asked for, or that do not parse, are dropped.
        if (self->requested.count(id) && parseRoute(param, route))
            self->pending[id].push_back(std::move(route));
    }
};

struct Outputs::Node {
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    Outputs* owner = nullptr;
    std::string name;
    std::string description;
    int priority = 0;
    uint32_t device = SPA_ID_INVALID;
    int profileDevice = -1; // card.profile.device: which of the device's outputs it plays

    static void onInfo(void* data, const pw_node_info* info)
    {
        auto* self = static_cast<Node*>(data);
        if (!(info->change_mask & PW_NODE_CHANGE_MASK_PROPS))
            return;
        self->description = text(info->props, PW_KEY_NODE_DESCRIPTION);
        if (self->description.empty())
            self->description = text(info->props, PW_KEY_NODE_NICK);
        // An absent or malformed device.id leaves the node without a device, and publish() then
        // lists it under its node name alone.
        const int device = number(info->props, PW_KEY_DEVICE_ID, -1);
        self->device = device < 0 ? SPA_ID_INVALID : static_cast<uint32_t>(device);
        self->profileDevice = number(info->props, kProfileDeviceKey, -1);
        self->owner->changed();
    }
};

Outputs::Outputs(pw_core* core, std::function<std::string()> playing, KnownOutputs& known)
    : core_(core), playing_(std::move(playing)), known_(known),
      loop_(pw_context_get_main_loop(pw_core_get_context(core)))
{
    static const pw_registry_events registryEvents = {
        PW_VERSION_REGISTRY_EVENTS,
        &Outputs::onGlobal,
        &Outputs::onGlobalRemove,
    };
    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = &Outputs::onCoreDone;
        return events;
    }();
    // The timer starts disarmed; changed() arms it. If it could not be made, timer_ is null and
    // changed() never arms, so nothing is published.
    timer_ = pw_loop_add_timer(loop_, &Outputs::onTimer, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
    pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
    await(); // the objects there now
}

// Each listener is removed before its proxy is destroyed; the registry goes after the objects
// bound through it.
Outputs::~Outputs()
{
    if (metadata_) {
        spa_hook_remove(&metadataListener_);
        pw_proxy_destroy(metadata_);
    }
    for (auto& [id, device] : devices_) {
        spa_hook_remove(&device->listener);
        pw_proxy_destroy(device->proxy);
    }
    for (auto& [id, node] : nodes_) {
        spa_hook_remove(&node->listener);
        pw_proxy_destroy(node->proxy);
    }
    spa_hook_remove(&coreListener_);
    spa_hook_remove(&registryListener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    if (timer_)
        pw_loop_destroy_source(loop_, timer_);
}

// The daemon answers each sync with a done event once it has handled everything asked before it;
// until all such seqs are back, publish() does nothing.
void Outputs::await()
{
    awaited_.insert(pw_core_sync(core_, PW_ID_CORE, 0));
}

void Outputs::changed()
{
    // While armed, further changes fold into the pending publish; the timer is relative with no
    // interval, so each arming runs onTimer once.
    if (armed_ || !timer_)
        return;
    armed_ = true;
    // 30 ms gives the timespec {0 s, 30000000 ns}.
    const int64_t ns = kGatherMs * static_cast<int64_t>(SPA_NSEC_PER_MSEC);
    timespec value{static_cast<time_t>(ns / SPA_NSEC_PER_SEC), static_cast<long>(ns % SPA_NSEC_PER_SEC)};
    pw_loop_update_timer(loop_, timer_, &value, nullptr, false);
}

void Outputs::onTimer(void* data, uint64_t)
{
    auto* self = static_cast<Outputs*>(data);
    // Disarmed before publishing, so a change made during publish(), including a deferral, arms a
    // new round.
    self->armed_ = false;
    self->publish();
}

void Outputs::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
{
    auto* self = static_cast<Outputs*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const std::string name = text(props, PW_KEY_NODE_NAME);
        // The engine's own sink is never bound, so it can not be listed as an output.
        if (!isOutputClass(text(props, PW_KEY_MEDIA_CLASS)) || isOurs(name))
            return;
        static const pw_node_events events = [] {
            pw_node_events e{};
            e.version = PW_VERSION_NODE_EVENTS;
            e.info = &Node::onInfo;
            return e;
        }();
        auto* proxy = static_cast<pw_proxy*>(
            pw_registry_bind(self->registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        if (!proxy)
            return;
        auto node = std::make_unique<Node>();
        node->owner = self;
        node->proxy = proxy;
        node->name = name;
        node->description = text(props, PW_KEY_NODE_DESCRIPTION);
        // priority.session is read once here; node info does not update it.
        node->priority = number(props, PW_KEY_PRIORITY_SESSION, 0);
        pw_node_add_listener(reinterpret_cast<pw_node*>(proxy), &node->listener, &events, node.get());
        self->nodes_[id] = std::move(node);
        self->await(); // its properties
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Device) == 0) {
        if (text(props, PW_KEY_MEDIA_CLASS) != "Audio/Device")
            return;
        static const pw_device_events events = [] {
            pw_device_events e{};
            e.version = PW_VERSION_DEVICE_EVENTS;
            e.info = &Device::onInfo;
            e.param = &Device::onParam;
            return e;
        }();
        auto* proxy = static_cast<pw_proxy*>(
            pw_registry_bind(self->registry_, id, PW_TYPE_INTERFACE_Device, PW_VERSION_DEVICE, 0));
        if (!proxy)
            return;
        auto device = std::make_unique<Device>();
        device->owner = self;
        device->proxy = proxy;
        device->description = text(props, PW_KEY_DEVICE_DESCRIPTION);
        pw_device_add_listener(reinterpret_cast<pw_device*>(proxy), &device->listener, &events, device.get());
        self->devices_[id] = std::move(device);
        self->await(); // its info, which asks for its routes
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        // Only the first "default" metadata is bound; another is ignored while it lives.
        if (text(props, PW_KEY_METADATA_NAME) != "default" || self->metadata_)
            return;
        static const pw_metadata_events events = {PW_VERSION_METADATA_EVENTS, &Outputs::onMetadataProperty};
        self->metadata_ = static_cast<pw_proxy*>(
            pw_registry_bind(self->registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (!self->metadata_)
            return;
        self->metadataId_ = id;
        pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(self->metadata_), &self->metadataListener_,
                                 &events, self);
        self->await(); // its values
    }
}

void Outputs::onGlobalRemove(void* data, uint32_t id)
{
    auto* self = static_cast<Outputs*>(data);
    // The id is looked up among nodes, then devices, then the metadata; an id of none of them is
    // ignored without a change.
    if (const auto node = self->nodes_.find(id); node != self->nodes_.end()) {
        spa_hook_remove(&node->second->listener);
        pw_proxy_destroy(node->second->proxy);
        self->nodes_.erase(node);
    } else if (const auto device = self->devices_.find(id); device != self->devices_.end()) {
        spa_hook_remove(&device->second->listener);
        pw_proxy_destroy(device->second->proxy);
        self->devices_.erase(device);
    } else if (id == self->metadataId_ && self->metadata_) {
        spa_hook_remove(&self->metadataListener_);
        pw_proxy_destroy(self->metadata_);
        self->metadata_ = nullptr;
        self->metadataId_ = SPA_ID_INVALID;
        // With the metadata gone, neither the output in use nor the user's pick is known.
        self->defaultSink_.clear();
        self->configuredSink_.clear();
    } else {
        return;
    }
    self->changed();
}

void Outputs::onCoreDone(void* data, uint32_t id, int seq)
{
    auto* self = static_cast<Outputs*>(data);
    // Only syncs still awaited count; other seqs and repeats are ignored.
    if (id != PW_ID_CORE || !self->awaited_.erase(seq))
        return;
    // Each device is offered the seq; only the one whose request made that sync acts on it.
    for (auto& [deviceId, device] : self->devices_)
        device->complete(seq);
    // The last outstanding sync arms the timer, which publishes.
    if (self->awaited_.empty())
        self->changed();
}

int Outputs::onMetadataProperty(void* data, uint32_t subject, const char* key, const char*, const char* value)
{
    auto* self = static_cast<Outputs*>(data);
    // Only properties on the core subject are defaults.
    if (subject != PW_ID_CORE)
        return 0;
    // A null key applies to both names, so both are read from value.
    if (!key || std::strcmp(key, kDefaultSinkKey) == 0)
        self->defaultSink_ = jsonName(value);
    if (!key || std::strcmp(key, kConfiguredSinkKey) == 0)
        self->configuredSink_ = jsonName(value);
    if (!key || std::strcmp(key, kDefaultSinkKey) == 0 || std::strcmp(key, kConfiguredSinkKey) == 0)
        self->changed();
    return 0;
}

void Outputs::publish()
{
    if (!awaited_.empty())
        return; // published once everything asked for is in
    // The sink the engine plays on: its choice; before it has one, the output in use, else the one the
    // session manager ranks first (as the engine chooses).
    const auto named = [&](const std::string& name) -> const Node* {
        for (const auto& [id, node] : nodes_)
            if (!name.empty() && node->name == name)
                return node.get();
        return nullptr;
    };
    // playing_ gives the node.name the engine plays on, empty or unknown when it has none yet.
    const Node* playing = named(playing_());
    // The user picked another output, which the engine follows in a moment (and then names itself the
    // default again, which brings us back here): the list waits for that, a little.
    const Node* picked = named(configuredSink_);
    // Example: the user picks B while the engine still plays A, so publish() rearms and returns;
    // after ten such waits (about 300 ms at 30 ms each) the list goes out anyway, and deferred_
    // starts over.
    if (picked && picked != playing && deferred_ < kMaxDeferrals) {
        ++deferred_;
        changed();
        return;
    }
    deferred_ = 0;
    // With no node the engine names, the output in use is taken, then the highest
    // priority.session; a tie keeps the first node in id order, and an empty list leaves none.
    if (!playing)
        playing = named(defaultSink_);
    if (!playing)
        for (const auto& [id, node] : nodes_)
            if (!playing || node->priority > playing->priority)
                playing = node.get();

    std::vector<OutputInfo> outputs;
    for (const auto& [id, node] : nodes_) {
        const auto found = devices_.find(node->device);
        const Device* device = found == devices_.end() ? nullptr : found->second.get();
        bool routed = false;
        if (device) {
            // The first active output route on the node's profile device, or on any when the node
            // names none, tells which route is current.
            const Route* active = nullptr;
            for (const Route& route : device->active)
                if (route.output && (node->profileDevice < 0 || route.device == node->profileDevice))
                    active = active ? active : &route;
            // The card's name falls back to the node's description.
            const std::string& cardName =
                device->description.empty() ? node->description : device->description;
            // Each output route the node serves becomes its own entry, e.g. node "alsa_output.pci"
            // with route "analog-output-speaker" gives the id
            // "alsa_output.pci#analog-output-speaker".
            for (const Route& route : device->routes) {
                if (!route.output || !route.serves(node->profileDevice))
                    continue;
                routed = true;
                OutputInfo output;
                output.id = node->name + "#" + route.name;
                output.description =
                    cardName + " \u2014 " + (route.description.empty() ? route.name : route.description);
                // Only a route marked unavailable is shown as such; an unknown one is offered.
                output.available = route.available != SPA_PARAM_AVAILABILITY_no;
                // Current needs both the playing node and the active route's index; a node with no
                // active route has no current entry.
                output.current = node.get() == playing && active && active->index == route.index;
                outputs.push_back(std::move(output));
            }
        }
        // A node without a device, or whose device offers it no output route, is listed once under
        // its node name and always counts as available.
        if (!routed) {
            OutputInfo output;
            output.id = node->name;
            output.description = node->description.empty() ? node->name : node->description;
            output.available = true;
            output.current = node.get() == playing;
            outputs.push_back(std::move(output));
        }
    }
    // The whole list goes out at once, each entry in node-id order and, within a node, in the
    // device's route order.
    known_.publish(std::move(outputs));
}
