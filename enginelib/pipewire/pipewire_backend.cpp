// How the engine works on PipeWire, in short:
//
//   app stream ─► per-stream filter (StreamProcessor of that app, the device's volume) ─► output
//                                                                  └─► "KVOR Sound Equalizer"
//
// The sink "KVOR Sound Equalizer" is a virtual output device made the default, so the session manager
// (WirePlumber) links every application to it; the Router then reroutes each application's stream
// through a filter node of its own, which is what lets each program have its own profile. The filters
// play into the output that was the default before, and into the sink, whose monitor so carries what
// is heard. The filters run in the graph cycle of the streams they carry, before the output: no delay
// is added. See router.h.
#include "pipewire_backend.h"

#include "engine_state.h"
#include "known_outputs.h"

#include <cerrno>

namespace
{

constexpr int64_t kRetryMs = 500; // between attempts to reach the daemon
// At most (stop < 1 s in all): for the session manager to move the streams to the output given back,
// for the sink's fade out to reach the output, for the daemon to remove our nodes, and to take back a
// stand-in choice of output.
constexpr int64_t kMoveWaitMs = 250;
constexpr int64_t kFadeWaitMs = 60;
constexpr int64_t kStopWaitMs = 500;
constexpr int64_t kForgetWaitMs = 100;

} // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(EngineState& state)
{
    return std::make_unique<PipeWireBackend>(state);
}

PipeWireBackend::PipeWireBackend(EngineState& state) : state_(state) {}

PipeWireBackend::~PipeWireBackend()
{
    stop();
}

void PipeWireBackend::start()
{
    if (loop_)
        return;
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("kvor-sound", nullptr);
    if (!loop_)
        return;
    timer_ = pw_loop_add_timer(pw_thread_loop_get_loop(loop_), &PipeWireBackend::onTimer, this);
    stopping_ = false;
    arm(0);
    if (pw_thread_loop_start(loop_) < 0) {
        pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), timer_);
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
        timer_ = nullptr;
    }
}

void PipeWireBackend::stop()
{
    if (!loop_)
        return;
    pw_thread_loop_lock(loop_);
    stopping_ = true;
    if (router_ && !lost_) {
        // The default output is given back first, while our sink still plays: the session manager moves
        // the streams to it, and each filter fades out as its stream plays there directly, so the
        // sound goes on without a gap. What still plays through the sink then fades out before
        // everything goes (nothing is cut off with a click).
        router_->giveBack();
        waitUntil([this] { return router_->streamsMoved(); }, kMoveWaitMs);
        router_->fadeOut();
        waitUntil([this] { return router_->fadedOut(); }, kFadeWaitMs);
        router_->shutdown();
        waitForDaemon(kStopWaitMs);
        router_->forgetStandInChoice();
        waitForDaemon(kForgetWaitMs);
    }
    if (core_)
        disconnect();
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
    pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), timer_);
    timer_ = nullptr;
    if (context_)
        pw_context_destroy(context_);
    context_ = nullptr;
    pw_thread_loop_destroy(loop_);
    loop_ = nullptr;
}

void PipeWireBackend::arm(int64_t milliseconds)
{
    // A zero value would disarm the timer: "at once" is one nanosecond.
    const int64_t ns = milliseconds > 0 ? milliseconds * static_cast<int64_t>(SPA_NSEC_PER_MSEC) : 1;
    timespec value{static_cast<time_t>(ns / SPA_NSEC_PER_SEC), static_cast<long>(ns % SPA_NSEC_PER_SEC)};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &value, nullptr, false);
}

void PipeWireBackend::onTimer(void* data, uint64_t)
{
    auto* self = static_cast<PipeWireBackend*>(data);
    if (self->stopping_)
        return;
    if (!self->context_) {
        // Made here rather than in start(): loading the client configuration may take a moment.
        self->context_ = pw_context_new(pw_thread_loop_get_loop(self->loop_),
                                        pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
        if (!self->context_) {
            self->arm(kRetryMs);
            return;
        }
    }
    if (self->lost_)
        self->disconnect();
    else if (!self->core_)
        self->connect();
}

void PipeWireBackend::connect()
{
    static const pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = &PipeWireBackend::onCoreDone;
        e.error = &PipeWireBackend::onCoreError;
        return e;
    }();
    core_ = pw_context_connect(context_, pw_properties_new(PW_KEY_APP_NAME, "KVOR Sound", nullptr), 0);
    if (!core_) {
        arm(kRetryMs); // no daemon (yet)
        return;
    }
    lost_ = false;
    pw_core_add_listener(core_, &coreListener_, &events, this);
    router_ = std::make_unique<Router>(core_, state_, previous_);
    if (knownOutputs_)
        outputs_ = std::make_unique<Outputs>(
            core_, [this] { return previous_.playback; }, *knownOutputs_);
}

void PipeWireBackend::disconnect()
{
    outputs_.reset();
    if (knownOutputs_ && !stopping_)
        knownOutputs_->publish(std::nullopt); // not known until the daemon is back
    router_.reset();
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
    core_ = nullptr;
    lost_ = false;
    if (!stopping_)
        arm(kRetryMs);
}

void PipeWireBackend::waitForDaemon(int64_t milliseconds)
{
    synced_ = false;
    syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
    timespec deadline;
    pw_thread_loop_get_time(loop_, &deadline, milliseconds * static_cast<int64_t>(SPA_NSEC_PER_MSEC));
    while (!synced_ && !lost_)
        if (pw_thread_loop_timed_wait_full(loop_, &deadline) != 0)
            break;
}

void PipeWireBackend::waitUntil(const std::function<bool()>& condition, int64_t milliseconds)
{
    constexpr int64_t kStepMs = 5;
    timespec deadline;
    pw_thread_loop_get_time(loop_, &deadline, milliseconds * static_cast<int64_t>(SPA_NSEC_PER_MSEC));
    while (!lost_ && !condition()) {
        timespec step;
        pw_thread_loop_get_time(loop_, &step, kStepMs * static_cast<int64_t>(SPA_NSEC_PER_MSEC));
        // The loop runs (and handles the daemon's events) while we wait.
        pw_thread_loop_timed_wait_full(loop_, &step);
        if (step.tv_sec > deadline.tv_sec ||
            (step.tv_sec == deadline.tv_sec && step.tv_nsec >= deadline.tv_nsec))
            break;
    }
}

void PipeWireBackend::onCoreDone(void* data, uint32_t id, int seq)
{
    auto* self = static_cast<PipeWireBackend*>(data);
    if (id == PW_ID_CORE && seq == self->syncSeq_) {
        self->synced_ = true;
        pw_thread_loop_signal(self->loop_, false);
    }
}

void PipeWireBackend::onCoreError(void* data, uint32_t id, int, int res, const char*)
{
    auto* self = static_cast<PipeWireBackend*>(data);
    if (id != PW_ID_CORE || res != -EPIPE)
        return;
    // The daemon went away: drop everything from the loop (not from inside this event) and retry.
    self->lost_ = true;
    pw_thread_loop_signal(self->loop_, false);
    if (!self->stopping_)
        self->arm(0);
}
