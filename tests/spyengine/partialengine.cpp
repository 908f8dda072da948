// An engine library with only start_engine and stop_engine, logging like the spy.
#include "engine_api.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void log(const char* line)
{
    if (const char* path = std::getenv("SPY_ENGINE_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line);
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" {
ENGINE_EXPORT void ENGINE_CALL start_engine(ProfileRecord* records)
{
    log(records ? "start_engine list" : "start_engine null");
}

ENGINE_EXPORT void ENGINE_CALL stop_engine()
{
    log("stop_engine");
}
}
