// The engine's optional export on Windows: where the audio component stands, for the settings dialog.
#include "audio_registration.h"
#include "engine_api.h"

extern "C" ENGINE_EXPORT int ENGINE_CALL audio_component_state()
{
    return int(audioreg::componentState());
}
