// Which profile a playback device gets, from the audio sessions playing on it.
//
// The applied profile, except while a program bound to an application profile has an active session
// on the device: then that program's profile; among several such programs the one started last wins.
// Pure: the platform's backend gathers the sessions, this decides.
#pragma once

#include "engine_state.h"

#include <cstdint>
#include <string>
#include <vector>

// One audio session of a device as the system reports it.
struct AudioSession {
    uint32_t processId = 0;
    std::string exeName;    // the process's executable file name (UTF-8), empty when unknown
    uint64_t startTime = 0; // when the process started, in any unit that grows with time
    bool active = false;    // currently playing (not merely open or expired)
};

// The profile the device gets, or null when none applies (an empty list: the sound passes as it is).
// Sessions of unknown executables, inactive sessions and programs without a profile of their own
// count for nothing. Of two sessions started at the same time, the later in the list wins.
const ProfileEntry* profileForSessions(const Snapshot& snapshot, const std::vector<AudioSession>& sessions);
