// The five functions the panel resolves by name.
#include "audio_backend.h"
#include "autostart.h"
#include "engine_state.h"

#include <mutex>

namespace
{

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
    if (backend)
        backend->start();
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

} // extern "C"
