/*
 * Creates the engine's virtual output sink in the daemon through the adapter factory and follows
 * it with two listeners on the same proxy. The proxy events (bound, removed, error) record the
 * node's id or its failure and call the owner's callback. The node events re-read its Props
 * whenever the daemon announces them: onInfo asks for an enumeration, and each answer reaches
 * onParam, which turns the desktop's overall volume, channel volumes and mute into one gain per
 * channel in the shared SinkVolume. layoutFor is a standalone helper that picks the channel
 * positions to pass to the constructor.
 */
#include "main_sink.h"

#include <spa/param/audio/type-info.h>
#include <spa/param/props.h>
#include <spa/pod/iter.h>

#include <algorithm>
#include <cstring>

namespace
{

// SinkVolume has gain slots for only this many channels, so neither a layout nor a constructed
// sink gets more.
constexpr std::size_t kMostChannels = SinkVolume::kMostChannels;

// Matches a short name such as "FL" against the text after the last ':' of each full type name in
// SPA's channel table, which ends at an entry with a null name; an unknown name gives
// SPA_AUDIO_CHANNEL_UNKNOWN.
uint32_t channelId(const std::string& name)
{
    for (const spa_type_info* info = spa_type_audio_channel; info->name; ++info) {
        const char* shortName = std::strrchr(info->name, ':');
        if (shortName && name == shortName + 1)
            return info->type;
    }
    return SPA_AUDIO_CHANNEL_UNKNOWN;
}

// Joins with commas and no spaces: {"FL","FR"} gives "FL,FR", and an empty list gives "".
std::string joined(const std::vector<std::string>& channels)
{
    std::string text;
    for (const std::string& channel : channels)
        text += (text.empty() ? "" : ",") + channel;
    return text;
}

} // namespace

std::vector<std::string> MainSink::layoutFor(std::vector<std::string> outputChannels)
{
    // The output's own layout is kept only when it has one to eight channels and SPA knows every
    // name; nine channels, or one named "XX", falls back to stereo.
    const bool usable =
        !outputChannels.empty() && outputChannels.size() <= kMostChannels &&
        std::all_of(outputChannels.begin(), outputChannels.end(),
                    [](const std::string& name) { return channelId(name) != SPA_AUDIO_CHANNEL_UNKNOWN; });
    if (!usable)
        return {"FL", "FR"};
    // Sorting by SPA id gives the usual order, e.g. {"FR","FL"} becomes {"FL","FR"}.
    std::sort(outputChannels.begin(), outputChannels.end(),
              [](const std::string& a, const std::string& b) { return channelId(a) < channelId(b); });
    // After the sort a repeated name sits next to its twin, so unique drops it: {"FL","FL","FR"}
    // gives {"FL","FR"}.
    outputChannels.erase(std::unique(outputChannels.begin(), outputChannels.end()), outputChannels.end());
    return outputChannels;
}

MainSink::MainSink(pw_core* core, std::vector<std::string> channels, std::function<void()> changed)
    : channels_(std::move(channels)), changed_(std::move(changed))
{
    // The event tables are static so they outlive every listener that points at them; handlers
    // left unset are not called.
    static const pw_proxy_events events = [] {
        pw_proxy_events e{};
        e.version = PW_VERSION_PROXY_EVENTS;
        e.bound = &MainSink::onBound;
        e.removed = &MainSink::onRemoved;
        e.error = &MainSink::onError;
        return e;
    }();
    // Positions beyond the eighth would have no gain slot, so they are dropped before the position
    // list is built.
    if (channels_.size() > kMostChannels)
        channels_.resize(kMostChannels);
    // audio.position takes a bracketed list, e.g. "[ FL,FR ]".
    const std::string position = "[ " + joined(channels_) + " ]";
    // The filters apply the volume before they feed the sink, so its monitor passes what comes in as it
    // is. The sink only follows another node's clock (the real output's), never drives one of its own
    // while linked.
    pw_properties* props = pw_properties_new(
        "factory.name", "support.null-audio-sink", PW_KEY_MEDIA_CLASS, "Audio/Sink", PW_KEY_NODE_NAME,
        kNodeName, PW_KEY_NODE_DESCRIPTION, kDescription, PW_KEY_NODE_VIRTUAL, "true", PW_KEY_OBJECT_LINGER,
        "false", SPA_KEY_AUDIO_POSITION, position.c_str(), "monitor.channel-volumes", "false",
        PW_KEY_PRIORITY_DRIVER, "1", nullptr);
    proxy_ = static_cast<pw_proxy*>(
        pw_core_create_object(core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
    pw_properties_free(props);
    // With no proxy the sink is failed from the start and no listener is added, so the destructor
    // has nothing to remove.
    if (!proxy_) {
        failed_ = true;
        return;
    }
    // The proxy listener reports binding, removal and errors; the node listener, on the same proxy
    // seen as a pw_node, reports info and params.
    pw_proxy_add_listener(proxy_, &listener_, &events, this);
    static const pw_node_events nodeEvents = [] {
        pw_node_events e{};
        e.version = PW_VERSION_NODE_EVENTS;
        e.info = &MainSink::onInfo;
        e.param = &MainSink::onParam;
        return e;
    }();
    pw_node_add_listener(reinterpret_cast<pw_node*>(proxy_), &nodeListener_, &nodeEvents, this);
}

// Both listeners are removed before the proxy is destroyed, so no callback reaches this object
// once it is gone.
MainSink::~MainSink()
{
    if (proxy_) {
        spa_hook_remove(&nodeListener_);
        spa_hook_remove(&listener_);
        pw_proxy_destroy(proxy_);
    }
}

// The daemon has given the node its global id; deviceNode() reports it from now on.
void MainSink::onBound(void* data, uint32_t id)
{
    auto* self = static_cast<MainSink*>(data);
    self->node_ = id;
    self->changed_();
}

// The node is gone from the daemon; nothing here makes it again, so the sink stays failed.
void MainSink::onRemoved(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    self->node_ = SPA_ID_INVALID;
    self->failed_ = true;
    self->changed_();
}

// Any error on the proxy marks the sink failed; its seq, code and message are not looked at.
void MainSink::onError(void* data, int, int, const char*)
{
    auto* self = static_cast<MainSink*>(data);
    self->failed_ = true;
    self->changed_();
}

void MainSink::onInfo(void* data, const pw_node_info* info)
{
    auto* self = static_cast<MainSink*>(data);
    // Only a change of the param list matters; each readable Props announced starts a full
    // enumeration whose answers arrive in onParam.
    if (!(info->change_mask & PW_NODE_CHANGE_MASK_PARAMS))
        return;
    for (uint32_t i = 0; i < info->n_params; ++i) {
        const spa_param_info& param = info->params[i];
        if (param.id == SPA_PARAM_Props && (param.flags & SPA_PARAM_INFO_READ))
            pw_node_enum_params(reinterpret_cast<pw_node*>(self->proxy_), 0, SPA_PARAM_Props, 0, UINT32_MAX,
                                nullptr);
    }
}

void MainSink::onParam(void* data, int, uint32_t id, uint32_t, uint32_t, const spa_pod* param)
{
    auto* self = static_cast<MainSink*>(data);
    // Only Props objects are read; every other param or an empty answer is ignored.
    if (id != SPA_PARAM_Props || !param || !spa_pod_is_object(param))
        return;
    // The volume the desktop sets is the channel volumes times the overall volume, and nothing while
    // muted; the sink's own Props (without these) come as a separate object and change nothing.
    float volume = 1.0f;
    bool mute = false, hasVolumes = false;
    // Entries at and past count stay unset; only indexes below count are read.
    float channels[SPA_AUDIO_MAX_CHANNELS];
    uint32_t count = 0;
    const spa_pod_prop* prop;
    SPA_POD_OBJECT_FOREACH(reinterpret_cast<const spa_pod_object*>(param), prop)
    {
        switch (prop->key) {
        case SPA_PROP_volume:
            spa_pod_get_float(&prop->value, &volume);
            break;
        case SPA_PROP_mute:
            spa_pod_get_bool(&prop->value, &mute);
            break;
        case SPA_PROP_channelVolumes:
            // At most SPA_AUDIO_MAX_CHANNELS floats are copied, and count tells how many.
            count = spa_pod_copy_array(&prop->value, SPA_TYPE_Float, channels, SPA_AUDIO_MAX_CHANNELS);
            hasVolumes = count > 0;
            break;
        default:
            break;
        }
    }
    // An object without channel volumes (the sink's own Props) leaves the gains as they were.
    if (!hasVolumes)
        return;
    // A sink channel past the reported ones uses the last reported volume. Example: volume 0.5
    // with channel volumes {0.8, 0.6} gives gains 0.4 and 0.3; with a single entry 0.8 both get
    // 0.4; muted, both get 0.
    for (std::size_t c = 0; c < self->channels_.size(); ++c)
        self->volume_->set(c, mute ? 0.0f : volume * channels[std::min<std::size_t>(c, count - 1)]);
}
