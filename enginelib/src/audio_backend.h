// The system audio side of the engine: finds the streams to shape and runs a StreamProcessor on each.
//
// start_engine() creates the backend with makeAudioBackend() and calls start(); stop_engine() calls
// stop() and destroys it. Both run on the panel's thread. The backend reads the profiles only through
// the EngineState it was given (see StreamProcessor).
#pragma once

#include <memory>

class EngineState;
class KnownOutputs;

class AudioBackend
{
public:
    virtual ~AudioBackend() = default;
    // Returns at once; the backend runs its own thread(s). A backend that cannot reach the audio
    // system stays idle (it may keep trying) without failing the caller.
    virtual void start() = 0;
    // Ends the backend's threads and removes what it created; returns within one second.
    virtual void stop() = 0;
    // Called on the panel's thread after every list start_engine/update_eq published; must return at
    // once. A backend that polls EngineState::version() from its audio threads need not care.
    virtual void published() {}

    // Where the backend publishes the playback devices it knows, from its own thread (see
    // KnownOutputs); set once before start(). A backend that knows none publishes nothing.
    void setKnownOutputs(KnownOutputs* outputs) { knownOutputs_ = outputs; }

protected:
    KnownOutputs* knownOutputs_ = nullptr;
};

// Defined by the PipeWire backend when the engine is built with it, else by the null backend.
std::unique_ptr<AudioBackend> makeAudioBackend(EngineState& state);
