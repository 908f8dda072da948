// Loading the engine library that lies beside the program.
#pragma once

#include "engine_api.h"

#include <QLibrary>

namespace enginelib
{

// Loads "<folder>/engine" (QLibrary adds the platform's prefix and suffix: engine.dll, libengine.so)
// and logs whether it loaded, and from where.
bool load(QLibrary& library, const QString& folder);

// One entry point by name, or null when the library is not loaded or lacks the export.
template <typename Fn> Fn entryPoint(QLibrary& library, const char* name)
{
    return library.isLoaded() ? reinterpret_cast<Fn>(library.resolve(name)) : nullptr;
}

} // namespace enginelib
