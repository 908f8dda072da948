#include "main_sink.h"

#include <spa/param/audio/format-utils.h>
#include <spa/param/audio/type-info.h>
#include <spa/param/latency-utils.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cstring>

namespace
{

// The longest graph cycle the sink asks for: PipeWire's usual one. New settings take effect from the
// next cycle on, so a longer cycle would make them late enough to notice.
constexpr const char* kMostLatency = "1024/48000";
constexpr uint32_t kDefaultBlockFrames = 1024; // what to play before the sink has had a cycle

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
    : core_(core), channels_(std::move(channels)), changed_(std::move(changed)),
      dataLoop_(pw_context_get_data_loop(pw_core_get_context(core)))
{
    static const pw_stream_events deviceEvents = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &MainSink::onDeviceState;
        events.param_changed = &MainSink::onDeviceParam;
        events.control_info = &MainSink::onDeviceControl;
        events.process = &MainSink::onDeviceProcess;
        return events;
    }();
    if (channels_.size() > kMostChannels)
        channels_.resize(kMostChannels);
    stride_ = static_cast<uint32_t>(sizeof(float) * channels_.size());
    mix_.reset(channels_.size());
    unity_.assign(channels_.size(), 1.0f);
    for (std::atomic<float>& gain : gains_)
        gain.store(1.0f);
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
    spa_latency_info none{};
    none.direction = SPA_DIRECTION_INPUT;
    reportLatency(none); // until the output's own is known
    connectPlayback(playbackTarget);
}

MainSink::~MainSink()
{
    if (device_) {
        spa_hook_remove(&deviceListener_);
        pw_stream_destroy(device_);
    }
    if (playback_) {
        spa_hook_remove(&playbackListener_);
        pw_stream_destroy(playback_);
    }
}

void MainSink::addSource(BlockQueue* source)
{
    std::vector<BlockQueue*> next = sources_;
    next.push_back(source);
    replaceSources(std::move(next));
}

void MainSink::removeSource(BlockQueue* source)
{
    std::vector<BlockQueue*> next = sources_;
    next.erase(std::remove(next.begin(), next.end(), source), next.end());
    replaceSources(std::move(next));
}

// Main thread, the only one that changes the list; the real-time side only reads it. The new list is
// swapped in on the data-loop thread, so that it never allocates or frees: the old one is freed here.
void MainSink::replaceSources(std::vector<BlockQueue*> next)
{
    struct Swap {
        std::vector<BlockQueue*>& live;
        std::vector<BlockQueue*>& next;
        static int run(spa_loop*, bool, uint32_t, const void*, size_t, void* data)
        {
            auto* swap = static_cast<Swap*>(data);
            swap->live.swap(swap->next);
            return 0;
        }
    } swap{sources_, next};
    pw_data_loop_invoke(dataLoop_, &Swap::run, 0, nullptr, 0, true, &swap);
}

void MainSink::fadeOut()
{
    fade_.start();
}

bool MainSink::fadedOut() const
{
    // Without cycles (nothing plays) there is nothing to fade.
    const bool running = device_ && pw_stream_get_state(device_, nullptr) == PW_STREAM_STATE_STREAMING;
    return !running || fade_.done();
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
        events.param_changed = &MainSink::onPlaybackParam;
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
        group.c_str(), PW_KEY_NODE_PASSIVE, "true", SPA_KEY_AUDIO_POSITION, joined(channels_).c_str(),
        nullptr);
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

void MainSink::onPlaybackParam(void* data, uint32_t id, const spa_pod* param)
{
    // The latency of the output and beyond, as the playback stream learns it, plus the one cycle the
    // sink adds, is the sink's: players read it from the sink's ports.
    auto* self = static_cast<MainSink*>(data);
    spa_latency_info latency{};
    if (id != SPA_PARAM_Latency || !param || spa_latency_parse(param, &latency) < 0 ||
        latency.direction != SPA_DIRECTION_INPUT || !self->device_)
        return;
    self->reportLatency(latency);
}

void MainSink::reportLatency(spa_latency_info latency)
{
    latency.min_quantum += 1.0f;
    latency.max_quantum += 1.0f;
    uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {spa_latency_build(&builder, SPA_PARAM_Latency, &latency)};
    pw_stream_update_params(device_, params, 1);
}

// The sink's volume, mute switch and channel volumes, as the desktop sets them: its adapter applies
// them to the sink's own mix, and the playback stream to the filters' blocks.
void MainSink::onDeviceControl(void* data, uint32_t id, const pw_stream_control* control)
{
    auto* self = static_cast<MainSink*>(data);
    if (!control || !control->values || control->n_values == 0)
        return;
    if (id == SPA_PROP_volume)
        self->volume_ = control->values[0];
    else if (id == SPA_PROP_mute)
        self->mute_ = control->values[0] != 0.0f;
    else if (id == SPA_PROP_channelVolumes)
        self->channelVolumes_.assign(control->values, control->values + control->n_values);
    else
        return;
    for (std::size_t c = 0; c < kMostChannels; ++c) {
        const float channel = c < self->channelVolumes_.size() ? self->channelVolumes_[c] : 1.0f;
        self->gains_[c].store(self->mute_ ? 0.0f : self->volume_ * channel, std::memory_order_relaxed);
    }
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

// Real-time thread: the sink's mix of this cycle (the streams without a filter) is played in the next.
void MainSink::onDeviceProcess(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    pw_buffer* in = pw_stream_dequeue_buffer(self->device_);
    if (!in)
        return;
    const spa_data& source = in->buffer->datas[0];
    if (source.data && source.chunk) {
        const uint32_t offset = std::min(source.chunk->offset, source.maxsize);
        const uint32_t size = std::min(source.chunk->size, source.maxsize - offset);
        self->mix_.push(static_cast<const float*>(
                            static_cast<const void*>(static_cast<const uint8_t*>(source.data) + offset)),
                        size / self->stride_);
    }
    pw_stream_queue_buffer(self->device_, in);
}

// Real-time thread: the output asks for the next block; it gets everything played in the cycle before,
// and silence for what came late.
void MainSink::onPlaybackProcess(void* data)
{
    auto* self = static_cast<MainSink*>(data);
    // Called again before any node ran (the output's clock caught up after a stall): nothing new to
    // play, and a block of silence would only push the next one out.
    const bool nothingNew =
        self->mix_.empty() && std::all_of(self->sources_.begin(), self->sources_.end(),
                                          [](const BlockQueue* source) { return source->empty(); });
    if (nothingNew && self->mix_.lastFrames() > 0)
        return;
    pw_buffer* out = pw_stream_dequeue_buffer(self->playback_);
    if (!out)
        return;
    spa_data& target = out->buffer->datas[0];
    uint32_t frames = 0;
    if (target.data) {
        frames = out->requested ? static_cast<uint32_t>(out->requested) : self->mix_.lastFrames();
        if (!frames)
            frames = kDefaultBlockFrames;
        frames = std::min(frames, target.maxsize / self->stride_);
        auto* samples = static_cast<float*>(target.data);
        std::fill(samples, samples + static_cast<std::size_t>(frames) * self->channels_.size(), 0.0f);
        self->mix_.mixInto(samples, frames, self->unity_.data());
        float gains[kMostChannels];
        for (std::size_t c = 0; c < kMostChannels; ++c)
            gains[c] = self->gains_[c].load(std::memory_order_relaxed);
        for (BlockQueue* source : self->sources_)
            source->mixInto(samples, frames, gains);
        self->fade_.apply(samples, frames, self->channels_.size());
    }
    target.chunk->offset = 0;
    target.chunk->size = frames * self->stride_;
    target.chunk->stride = static_cast<int32_t>(self->stride_);
    pw_stream_queue_buffer(self->playback_, out);
}
