/*
 * Builds and runs the filter node of one stream. The constructor makes a processor at a
 * provisional rate, names the node after the executable and the stream's node id, adds an input
 * and an output DSP port per channel and connects with zero process latency. onProcess, on the
 * real-time thread, copies each cycle into an interleaved buffer in blocks, runs the processor
 * only when its rate matches the graph's, then applies the device volume and the fade. A new graph
 * rate is handed to the main loop through an event; there a new processor is built and swapped in
 * by a blocking data-loop invoke.
 */
#include "stream_filter.h"

#include "main_sink.h"
#include "stream_processor.h"

#include <spa/param/audio/raw.h>
#include <spa/param/latency-utils.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{

// Fixes the size of frames_: a 2048-frame cycle is processed as two 1024-frame blocks, so the work
// buffer never grows on the real-time thread.
constexpr uint32_t kBlockFrames = 1024;  // frames per processor call; longer cycles go in blocks
constexpr uint32_t kDefaultRate = 48000; // until the graph tells its rate
constexpr std::size_t kMaxChannels = SPA_AUDIO_MAX_CHANNELS;

} // namespace

StreamFilter::StreamFilter(pw_core* core, EngineState& state, std::vector<std::string> channels,
                           std::shared_ptr<const SinkVolume> volume, uint32_t streamNode,
                           uint32_t streamSerial, std::string executable, const std::string& latency,
                           std::function<void()> changed)
    : state_(state), streamSerial_(streamSerial), executable_(std::move(executable)),
      channels_(std::move(channels)), volume_(std::move(volume)), changed_(std::move(changed)),
      mainLoop_(pw_context_get_main_loop(pw_core_get_context(core))),
      dataLoop_(pw_context_get_data_loop(pw_core_get_context(core)))
{
    // Static, so the table that every filter's listener points at outlives all of them.
    static const pw_filter_events events = [] {
        pw_filter_events e{};
        e.version = PW_VERSION_FILTER_EVENTS;
        e.state_changed = &StreamFilter::onState;
        e.process = &StreamFilter::onProcess;
        return e;
    }();
    // The in/out arrays in onProcess hold kMaxChannels entries; extra channels get no ports at
    // all.
    if (channels_.size() > kMaxChannels)
        channels_.resize(kMaxChannels);
    processorRate_ = kDefaultRate;
    processor_ = std::make_unique<StreamProcessor>(state_, processorRate_,
                                                   static_cast<unsigned>(channels_.size()), executable_);
    frames_.assign(kBlockFrames * channels_.size(), 0.0f);
    // Starting at zero makes the first playing block glide up from silence instead of jumping.
    gains_.assign(channels_.size(), 0.0f); // silent until play()
    rateEvent_ = pw_loop_add_event(mainLoop_, &StreamFilter::onRateChanged, this);

    // An executable "my app" gives the label "my_app" and, for stream node 57, a node name ending
    // in ".my_app.57".
    std::string label = executable_.empty() ? "stream" : executable_;
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    const std::string name =
        std::string(MainSink::kNodeName) + "." + label + "." + std::to_string(streamNode);
    const std::string description =
        std::string(MainSink::kDescription) + ": " + (executable_.empty() ? "stream" : executable_);
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Filter",
                                             PW_KEY_MEDIA_ROLE, "DSP", PW_KEY_NODE_NAME, name.c_str(),
                                             PW_KEY_NODE_DESCRIPTION, description.c_str(), nullptr);
    if (!latency.empty())
        pw_properties_set(props, PW_KEY_NODE_LATENCY, latency.c_str());
    filter_ = pw_filter_new(core, name.c_str(), props);
    // On failure no listener or port exists; the destructor skips the filter and node() returns
    // SPA_ID_INVALID.
    if (!filter_) {
        failed_ = true;
        return;
    }
    pw_filter_add_listener(filter_, &listener_, &events, this);
    for (const std::string& channel : channels_) {
        // Input before output for each channel, so inputs_[c] and outputs_[c] both belong to
        // channels_[c].
        for (const auto direction : {PW_DIRECTION_INPUT, PW_DIRECTION_OUTPUT}) {
            const bool input = direction == PW_DIRECTION_INPUT;
            const std::string port = (input ? "input_" : "output_") + channel;
            void* data = pw_filter_add_port(filter_, direction, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0,
                                            pw_properties_new(PW_KEY_FORMAT_DSP, "32 bit float mono audio",
                                                              PW_KEY_PORT_NAME, port.c_str(),
                                                              PW_KEY_AUDIO_CHANNEL, channel.c_str(), nullptr),
                                            nullptr, 0);
            (input ? inputs_ : outputs_).push_back(data);
        }
    }
    // It adds no latency of its own: what its outputs learn from the sink is what its inputs report.
    uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_process_latency_info none{};
    const spa_pod* params[] = {spa_process_latency_build(&builder, SPA_PARAM_ProcessLatency, &none)};
    // RT_PROCESS makes onProcess run on the data loop's thread, which is why playing_, seenRate_
    // and rateChangePending_ are atomics.
    if (pw_filter_connect(filter_, PW_FILTER_FLAG_RT_PROCESS, params, 1) < 0)
        failed_ = true;
}

StreamFilter::~StreamFilter()
{
    if (filter_) {
        // The listener goes first, so destroying the filter sends no state callback into this
        // object.
        spa_hook_remove(&listener_);
        pw_filter_destroy(filter_);
    }
    // Destroyed after the filter, once onProcess can no longer signal it.
    if (rateEvent_)
        pw_loop_destroy_source(mainLoop_, rateEvent_);
}

uint32_t StreamFilter::node() const
{
    return filter_ ? pw_filter_get_node_id(filter_) : SPA_ID_INVALID;
}

void StreamFilter::fadeOut()
{
    fade_.start();
}

bool StreamFilter::fadedOut() const
{
    // Without cycles (its stream is paused) there is nothing to fade.
    return !filter_ || pw_filter_get_state(filter_, nullptr) != PW_FILTER_STATE_STREAMING || fade_.done();
}

void StreamFilter::setExecutable(std::string executable)
{
    // The same executable keeps the current processor and its state.
    if (executable == executable_)
        return;
    executable_ = std::move(executable);
    replaceProcessor(processorRate_);
}

void StreamFilter::replaceProcessor(uint32_t rate)
{
    struct Swap {
        StreamFilter* filter;
        std::unique_ptr<StreamProcessor> processor;
        uint32_t rate;
        // Runs on the data loop between cycles; swapping rather than assigning leaves the old
        // processor in the Swap, so the real-time thread frees nothing.
        static int run(spa_loop*, bool, uint32_t, const void*, size_t, void* data)
        {
            auto* swap = static_cast<Swap*>(data);
            std::swap(swap->filter->processor_, swap->processor);
            std::swap(swap->filter->processorRate_, swap->rate);
            return 0;
        }
    };
    Swap swap{
        this,
        std::make_unique<StreamProcessor>(state_, rate, static_cast<unsigned>(channels_.size()), executable_),
        rate};
    // Blocking invoke: it returns only after run has executed, so the Swap on this stack stays
    // valid throughout.
    pw_data_loop_invoke(dataLoop_, &Swap::run, 0, nullptr, 0, true, &swap);
    // swap.processor now holds the old one and is freed here, on the main loop.
}

void StreamFilter::onRateChanged(void* data, uint64_t)
{
    auto* self = static_cast<StreamFilter*>(data);
    // Cleared before the rate is read: a rate stored after this point raises a fresh signal, so
    // the latest rate is never missed.
    self->rateChangePending_.store(false, std::memory_order_release);
    const uint32_t rate = self->seenRate_.load(std::memory_order_acquire);
    // With the processor at 48000 and 44100 seen, a 44100 processor is built; zero or an unchanged
    // rate does nothing.
    if (rate && rate != self->processorRate_)
        self->replaceProcessor(rate);
}

void StreamFilter::onState(void* data, pw_filter_state, pw_filter_state state, const char*)
{
    auto* self = static_cast<StreamFilter*>(data);
    if (state == PW_FILTER_STATE_ERROR)
        self->failed_ = true;
    // Called on every state change, not only on failure.
    self->changed_();
}

// Real-time thread: the device's volume, gliding over the block to a new one; silence until play().
void StreamFilter::applyVolume(float* block, uint32_t count)
{
    const std::size_t channels = channels_.size();
    const bool playing = playing_.load(std::memory_order_acquire);
    for (std::size_t c = 0; c < channels; ++c) {
        // The target is the device's gain for this channel while playing, silence before play().
        const float from = gains_[c], to = playing ? volume_->gain(c) : 0.0f;
        gains_[c] = to;
        // A steady unity gain leaves the samples untouched.
        if (from == to && to == 1.0f)
            continue;
        // Linear glide: from 0 to 1 over 4 frames multiplies by 0.25, 0.5, 0.75 and 1, reaching
        // the target on the last frame.
        const float step = (to - from) / static_cast<float>(count);
        for (uint32_t i = 0; i < count; ++i)
            block[i * channels + c] *= from == to ? to : from + step * static_cast<float>(i + 1);
    }
}

// Real-time thread.
void StreamFilter::onProcess(void* data, spa_io_position* position)
{
    auto* self = static_cast<StreamFilter*>(data);
    // duration is the cycle's frame count; rate.denom is the graph's sample rate, 0 while unknown.
    const uint32_t frames = position->clock.duration;
    const uint32_t rate = position->clock.rate.denom;
    const std::size_t channels = self->channels_.size();
    const float* in[kMaxChannels];
    float* out[kMaxChannels];
    for (std::size_t c = 0; c < channels; ++c) {
        // A buffer may be null; a null input is read as silence and a null output is skipped
        // below.
        in[c] = static_cast<const float*>(pw_filter_get_dsp_buffer(self->inputs_[c], frames));
        out[c] = static_cast<float*>(pw_filter_get_dsp_buffer(self->outputs_[c], frames));
    }

    // An unknown rate (0) passes the sound through without signalling the main loop.
    const bool rateKnown = rate != 0 && rate == self->processorRate_;
    if (!rateKnown && rate != 0) {
        // A processor for the new rate is made on the main loop; until then the sound passes as it is.
        self->seenRate_.store(rate, std::memory_order_release);
        // exchange lets only the first cycle of a pending change signal the event.
        if (!self->rateChangePending_.exchange(true, std::memory_order_acq_rel))
            pw_loop_signal_event(self->mainLoop_, self->rateEvent_);
    }

    for (uint32_t done = 0; done < frames;) {
        const uint32_t count = std::min(frames - done, kBlockFrames);
        float* block = self->frames_.data();
        for (std::size_t c = 0; c < channels; ++c) {
            const float* source = in[c] ? in[c] + done : nullptr;
            for (uint32_t i = 0; i < count; ++i)
                block[i * channels + c] = source ? source[i] : 0.0f;
        }
        // While the rate mismatches, the volume and the fade are still applied, so play() and
        // fadeOut() take effect at once.
        if (rateKnown)
            self->processor_->process(block, count);
        self->applyVolume(block, count);
        self->fade_.apply(block, count, channels);
        for (std::size_t c = 0; c < channels; ++c)
            if (out[c])
                for (uint32_t i = 0; i < count; ++i)
                    out[c][done + i] = block[i * channels + c];
        done += count;
    }
}
