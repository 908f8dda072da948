/*
 * Among active sessions of known executables whose program has a profile of its own, the
 * latest-started wins. Without one, the device gets snapshot.select({}).
 */
#include "session_profile.h"

const ProfileEntry* profileForSessions(const Snapshot& snapshot, const std::vector<AudioSession>& sessions)
{
    const ProfileEntry* chosen = nullptr;
    uint64_t chosenStart = 0;
    for (const AudioSession& s : sessions) {
        if (!s.active || s.exeName.empty() || (chosen && s.startTime < chosenStart))
            continue;
        for (const ProfileEntry& p : snapshot.profiles) {
            if (!p.exeName.empty() && sameFileName(p.exeName, s.exeName)) {
                chosen = &p;
                chosenStart = s.startTime;
                break;
            }
        }
    }
    return chosen ? chosen : snapshot.select({});
}
