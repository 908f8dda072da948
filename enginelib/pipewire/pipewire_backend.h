// The engine on PipeWire: a connection to the user's PipeWire daemon, kept on a thread of its own.
//
// start() returns at once; a loop thread connects, and retries every half second while there is no
// daemon or after the daemon went away. While connected, a Router (router.h) puts the output device
// "KVOR Sound Equalizer" into the graph and equalizes each application stream with its own profile.
// stop() gives the default output back, lets the streams move there while their equalizers fade out,
// fades out what is left, waits for the daemon to have done so (all in less than a second), and
// disconnects, which removes whatever of ours might still be there.
#pragma once

#include "audio_backend.h"
#include "outputs.h"
#include "router.h"

#include <pipewire/pipewire.h>

#include <functional>
#include <memory>

class EngineState;

class PipeWireBackend final : public AudioBackend
{
public:
    explicit PipeWireBackend(EngineState& state);
    ~PipeWireBackend() override;
    PipeWireBackend(const PipeWireBackend&) = delete;
    PipeWireBackend& operator=(const PipeWireBackend&) = delete;

    void start() override;
    void stop() override;

private:
    static void onTimer(void* data, uint64_t expirations);
    static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
    static void onCoreDone(void* data, uint32_t id, int seq);
    void connect();
    void disconnect();
    void arm(int64_t milliseconds);
    // Lets the loop run until the condition holds, at most the given time.
    void waitUntil(const std::function<bool()>& condition, int64_t milliseconds);
    // Waits until the daemon has handled everything sent so far, at most the given time.
    void waitForDaemon(int64_t milliseconds);

    EngineState& state_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    spa_hook coreListener_{};
    spa_source* timer_ = nullptr;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Outputs> outputs_; // the playback devices, for the panel
    PreviousOutput previous_;
    bool lost_ = false;
    bool stopping_ = false;
    int syncSeq_ = -1;
    bool synced_ = false;
};
