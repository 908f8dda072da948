#include "main_sink.h"

#include <spa/param/audio/type-info.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::size_t kMostChannels = 8;

uint32_t channelId(const std::string& name)
{
    for (const spa_type_info* info = spa_type_audio_channel; info->name; ++info) {
        const char* shortName = std::strrchr(info->name, ':');
        if (shortName && name == shortName + 1)
            return info->type;
    }
    return SPA_AUDIO_CHANNEL_UNKNOWN;
}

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
    const bool usable =
        !outputChannels.empty() && outputChannels.size() <= kMostChannels &&
        std::all_of(outputChannels.begin(), outputChannels.end(),
                    [](const std::string& name) { return channelId(name) != SPA_AUDIO_CHANNEL_UNKNOWN; });
    if (!usable)
        return {"FL", "FR"};
    std::sort(outputChannels.begin(), outputChannels.end(),
              [](const std::string& a, const std::string& b) { return channelId(a) < channelId(b); });
    outputChannels.erase(std::unique(outputChannels.begin(), outputChannels.end()), outputChannels.end());
    return outputChannels;
}

MainSink::MainSink(pw_core* core, std::vector<std::string> channels, std::function<void()> changed)
    : channels_(std::move(channels)), changed_(std::move(changed))
{
    static const pw_proxy_events events = [] {
        pw_proxy_events e{};
        e.version = PW_VERSION_PROXY_EVENTS;
        e.bound = &MainSink::onBound;
        e.removed = &MainSink::onRemoved;
        e.error = &MainSink::onError;
        return e;
    }();
    if (channels_.size() > kMostChannels)
        channels_.resize(kMostChannels);
    const std::string position = "[ " + joined(channels_) + " ]";
    // The monitor carries the volume and the mute switch: it is what the real output plays. The sink
    // only follows another node's clock (the real output's), never drives one of its own while linked.
    pw_properties* props = pw_properties_new(
        "factory.name", "support.null-audio-sink", PW_KEY_MEDIA_CLASS, "Audio/Sink", PW_KEY_NODE_NAME,
        kNodeName, PW_KEY_NODE_DESCRIPTION, kDescription, PW_KEY_NODE_VIRTUAL, "true", PW_KEY_OBJECT_LINGER,
        "false", SPA_KEY_AUDIO_POSITION, position.c_str(), "monitor.channel-volumes", "true",
        PW_KEY_PRIORITY_DRIVER, "1", nullptr);
    proxy_ = static_cast<pw_proxy*>(
        pw_core_create_object(core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
    pw_properties_free(props);
    if (!proxy_) {
        failed_ = true;
        return;
    }
    pw_proxy_add_listener(proxy_, &listener_, &events, this);
}

MainSink::~MainSink()
{
    if (proxy_) {
        spa_hook_remove(&listener_);
        pw_proxy_destroy(proxy_);
    }
}

void MainSink::onBound(void* data, uint32_t id)
{
    auto* self = static_cast<MainSink*>(data);
    self->node_ = id;
    self->changed_();
}

void MainSink::onRemoved(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    self->node_ = SPA_ID_INVALID;
    self->failed_ = true;
    self->changed_();
}

void MainSink::onError(void* data, int, int, const char*)
{
    auto* self = static_cast<MainSink*>(data);
    self->failed_ = true;
    self->changed_();
}
