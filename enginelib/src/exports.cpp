// The five functions the panel resolves by name, and the optional ones.
#include "audio_backend.h"
#include "autostart.h"
#include "engine_state.h"
#include "known_outputs.h"

#include <mutex>

namespace
{

// Defined before the backend, so that they outlive it: a backend still running when the library is
// unloaded (the panel did not stop it) stops with its destructor, and may publish until then.
OutputWatch outputWatch;
KnownOutputs knownOutputs([] { outputWatch.notify(); });

std::mutex backendMutex;
std::unique_ptr<AudioBackend> backend; // guarded by backendMutex

} // namespace

extern "C" {

ENGINE_EXPORT void ENGINE_CALL start_engine(ProfileRecord* records)
{
    engineState().publish(records);
    std::lock_guard<std::mutex> lock(backendMutex);
    if (backend) {
        backend->published();
        return;
    }
    backend = makeAudioBackend(engineState());
    if (backend) {
        backend->setKnownOutputs(&knownOutputs);
        backend->start();
    }
}

ENGINE_EXPORT void ENGINE_CALL stop_engine()
{
    std::unique_ptr<AudioBackend> stopped;
    {
        std::lock_guard<std::mutex> lock(backendMutex);
        stopped = std::move(backend);
    }
    if (stopped)
        stopped->stop();
    // Its threads have ended: nothing publishes any more.
    knownOutputs.clear();
}

ENGINE_EXPORT void ENGINE_CALL update_eq(ProfileRecord* records)
{
    engineState().publish(records);
    std::lock_guard<std::mutex> lock(backendMutex);
    if (backend)
        backend->published();
}

ENGINE_EXPORT int ENGINE_CALL get_run()
{
    return autostartEnabled() ? 1 : 0;
}

ENGINE_EXPORT void ENGINE_CALL set_run(const char* command_line)
{
    setAutostart(command_line);
}

ENGINE_EXPORT int ENGINE_CALL list_outputs(OutputRecord* outputs, int capacity)
{
    {
        std::lock_guard<std::mutex> lock(backendMutex);
        if (!backend)
            return -1;
    }
    const OutputList known = knownOutputs.get();
    if (!known)
        return -1;
    return fillOutputRecords(*known, outputs, outputs ? capacity : 0);
}

ENGINE_EXPORT void ENGINE_CALL watch_outputs(outputs_changed_fn changed, void* context)
{
    outputWatch.set(changed, context);
}

} // extern "C"
