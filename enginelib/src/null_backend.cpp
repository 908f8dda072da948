// The backend of an engine built without a system audio connection: it shapes nothing.
#include "audio_backend.h"

namespace
{

class NullBackend final : public AudioBackend
{
public:
    void start() override {}
    void stop() override {}
};

} // namespace

std::unique_ptr<AudioBackend> makeAudioBackend(EngineState&)
{
    return std::make_unique<NullBackend>();
}
