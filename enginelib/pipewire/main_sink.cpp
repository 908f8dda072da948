#include "main_sink.h"

#include <spa/param/audio/format-utils.h>
#include <spa/param/audio/type-info.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cstring>

namespace
{

// The longest graph cycle the sink asks for: PipeWire's usual one. New settings take effect from the
// next cycle on, so a longer cycle would make them late enough to notice.
constexpr const char* kMostLatency = "1024/48000";
constexpr uint32_t kRingFrames = 16384;        // room for a few of the longest cycles PipeWire runs
constexpr uint32_t kDefaultBlockFrames = 1024; // what to play before the sink has had its first cycle

uint32_t channelId(const std::string& name)
{
    for (const spa_type_info* info = spa_type_audio_channel; info->name; ++info) {
        const char* shortName = std::strrchr(info->name, ':');
        if (shortName && name == shortName + 1)
            return info->type;
    }
    return SPA_AUDIO_CHANNEL_UNKNOWN;
}

// 32-bit float interleaved frames in the given channel layout, at whatever rate the graph runs.
const spa_pod* buildFormat(spa_pod_builder* builder, const std::vector<std::string>& channels)
{
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = static_cast<uint32_t>(channels.size());
    for (std::size_t i = 0; i < channels.size() && i < SPA_AUDIO_MAX_CHANNELS; ++i)
        info.position[i] = channelId(channels[i]);
    return spa_format_audio_raw_build(builder, SPA_PARAM_EnumFormat, &info);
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
    constexpr std::size_t kMostChannels = 8;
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

MainSink::MainSink(pw_core* core, std::vector<std::string> channels, const std::string& playbackTarget,
                   std::function<void()> changed)
    : core_(core), channels_(std::move(channels)), changed_(std::move(changed))
{
    static const pw_stream_events deviceEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &MainSink::onDeviceState;
        events.param_changed = &MainSink::onDeviceParam;
        events.process = &MainSink::onDeviceProcess;
        return events;
    }();
    stride_ = static_cast<uint32_t>(sizeof(float) * channels_.size());
    ringData_.assign(kRingFrames * stride_, 0);
    spa_ringbuffer_init(&ring_);
    const std::string group = std::string(kNodeName) + ".group";
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, "Audio/Sink", PW_KEY_NODE_NAME, kNodeName,
        PW_KEY_NODE_DESCRIPTION, kDescription, PW_KEY_NODE_VIRTUAL, "true", PW_KEY_NODE_LATENCY, kMostLatency,
        PW_KEY_NODE_GROUP, group.c_str(), PW_KEY_NODE_LINK_GROUP, group.c_str(), SPA_KEY_AUDIO_POSITION,
        joined(channels_).c_str(), nullptr);
    device_ = pw_stream_new(core_, kDescription, props);
    if (!device_)
        return;
    pw_stream_add_listener(device_, &deviceListener_, &deviceEvents, this);
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {buildFormat(&builder, channels_)};
    pw_stream_connect(device_, PW_DIRECTION_INPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
                      params, 1);
    connectPlayback(playbackTarget);
}

MainSink::~MainSink()
{
    // The device first: its real-time callback is what feeds the playback stream.
    if (device_) {
        spa_hook_remove(&deviceListener_);
        pw_stream_destroy(device_);
    }
    if (playback_) {
        spa_hook_remove(&playbackListener_);
        pw_stream_destroy(playback_);
    }
}

uint32_t MainSink::deviceNode() const
{
    return device_ ? pw_stream_get_node_id(device_) : SPA_ID_INVALID;
}

uint32_t MainSink::playbackNode() const
{
    return playback_ ? pw_stream_get_node_id(playback_) : SPA_ID_INVALID;
}

void MainSink::restartPlayback(const std::string& playbackTarget)
{
    if (playback_) {
        spa_hook_remove(&playbackListener_);
        pw_stream_destroy(playback_);
        playback_ = nullptr;
    }
    connectPlayback(playbackTarget);
}

void MainSink::connectPlayback(const std::string& playbackTarget)
{
    static const pw_stream_events playbackEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &MainSink::onPlaybackState;
        events.process = &MainSink::onPlaybackProcess;
        return events;
    }();
    playbackFailed_ = false;
    if (!device_)
        return;
    const std::string group = std::string(kNodeName) + ".group";
    const std::string name = std::string(kNodeName) + ".output";
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, "Stream/Output/Audio", PW_KEY_NODE_NAME, name.c_str(),
        PW_KEY_NODE_DESCRIPTION, kDescription, PW_KEY_NODE_GROUP, group.c_str(), PW_KEY_NODE_LINK_GROUP,
        group.c_str(), SPA_KEY_AUDIO_POSITION, joined(channels_).c_str(), nullptr);
    if (!playbackTarget.empty())
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, playbackTarget.c_str());
    playback_ = pw_stream_new(core_, name.c_str(), props);
    if (!playback_)
        return;
    pw_stream_add_listener(playback_, &playbackListener_, &playbackEvents, this);
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {buildFormat(&builder, channels_)};
    pw_stream_connect(playback_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                   PW_STREAM_FLAG_RT_PROCESS),
                      params, 1);
}

void MainSink::onDeviceParam(void* data, uint32_t id, const spa_pod* param)
{
    auto* self = static_cast<MainSink*>(data);
    spa_audio_info_raw info{};
    if (id == SPA_PARAM_Format && param && spa_format_audio_raw_parse(param, &info) >= 0)
        self->rate_ = info.rate;
}

void MainSink::onDeviceState(void* data, pw_stream_state, pw_stream_state, const char*)
{
    static_cast<MainSink*>(data)->changed_();
}

void MainSink::onPlaybackState(void* data, pw_stream_state, pw_stream_state state, const char*)
{
    auto* self = static_cast<MainSink*>(data);
    if (state == PW_STREAM_STATE_ERROR)
        self->playbackFailed_ = true;
    self->changed_();
}

// Real-time thread: the sink's mix goes into the ring.
void MainSink::onDeviceProcess(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    pw_buffer* in = pw_stream_dequeue_buffer(self->device_);
    if (!in)
        return;
    const spa_data& source = in->buffer->datas[0];
    if (source.data && source.chunk) {
        const uint32_t offset = std::min(source.chunk->offset, source.maxsize);
        uint32_t size = std::min(source.chunk->size, source.maxsize - offset);
        size -= size % self->stride_;
        const auto capacity = static_cast<uint32_t>(self->ringData_.size());
        uint32_t index;
        const int32_t filled = spa_ringbuffer_get_write_index(&self->ring_, &index);
        size = std::min(size, capacity - static_cast<uint32_t>(std::clamp<int32_t>(filled, 0, capacity)));
        spa_ringbuffer_write_data(&self->ring_, self->ringData_.data(), capacity, index % capacity,
                                  static_cast<const uint8_t*>(source.data) + offset, size);
        spa_ringbuffer_write_update(&self->ring_, index + size);
        self->lastBlock_ = size;
    }
    pw_stream_queue_buffer(self->device_, in);
}

// Real-time thread: the output asks for the next block; it gets what the sink received, and silence
// for what it did not.
void MainSink::onPlaybackProcess(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    pw_buffer* out = pw_stream_dequeue_buffer(self->playback_);
    if (!out)
        return;
    spa_data& target = out->buffer->datas[0];
    uint32_t size = 0;
    if (target.data) {
        const uint32_t block = self->lastBlock_ ? self->lastBlock_ : kDefaultBlockFrames * self->stride_;
        size = out->requested ? static_cast<uint32_t>(out->requested) * self->stride_ : block;
        size = std::min(size, target.maxsize);
        size -= size % self->stride_;
        const auto capacity = static_cast<uint32_t>(self->ringData_.size());
        uint32_t index;
        uint32_t filled = static_cast<uint32_t>(
            std::clamp<int32_t>(spa_ringbuffer_get_read_index(&self->ring_, &index), 0, capacity));
        if (filled > 2 * size) {
            // Behind by more than a cycle (a hiccup): drop the oldest part to keep the delay short.
            index += filled - size;
            filled = size;
        }
        const uint32_t taken = std::min(filled, size);
        spa_ringbuffer_read_data(&self->ring_, self->ringData_.data(), capacity, index % capacity,
                                 target.data, taken);
        spa_ringbuffer_read_update(&self->ring_, index + taken);
        std::memset(static_cast<uint8_t*>(target.data) + taken, 0, size - taken);
    }
    target.chunk->offset = 0;
    target.chunk->size = size;
    target.chunk->stride = static_cast<int32_t>(self->stride_);
    pw_stream_queue_buffer(self->playback_, out);
}
