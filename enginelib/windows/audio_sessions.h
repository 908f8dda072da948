// The audio sessions of every active playback device, from the audio service's session manager.
#pragma once

#include "session_profile.h"

#include <optional>
#include <vector>

// The sessions, or nothing when the system cannot list them (Wine answers E_NOTIMPL). Call on a thread
// that has entered COM's multithreaded apartment.
std::optional<std::vector<AudioSession>> playbackSessions();
