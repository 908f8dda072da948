// The component's side of the channel: one worker thread per process that keeps an EngineState in step
// with the channel file of the active console session (see channel_format.h).
//
// Which file: the audio service runs in session 0 and shapes the devices of the machine, and the user
// who hears them is the one at the console, so the file is that of WTSGetActiveConsoleSessionId(). A
// fast user switch changes the session, and the worker follows within its poll interval. A remote
// desktop session usually plays its sound on the remote computer, not on this machine's devices.
//
// What the worker publishes:
//   - the file's profiles, while the process that wrote it (its id and creation time are in the file)
//     runs;
//   - an empty list (untouched sound) when there is no file, no folder or no console session, or the
//     writer has gone (quit or killed): its process handle is waited on, so this comes at once (where
//     the audio service may not open the process, whether it still exists is asked every poll interval);
//   - nothing new on a damaged, cut or foreign file: the last good list stays.
// The folder's change notification is armed before each read, so a write between the read and the
// wait is not lost. A folder that does not exist yet is looked for again every poll interval.
//
// ChannelWatcher::acquire() starts the worker with the first holder and returns after its first read;
// the last release() stops and joins it, so no thread of the component outlives its last object.
#pragma once

#include "engine_state.h"

#include <cstdint>

namespace ChannelWatcher
{

// The profiles the component's processors read. Lives as long as the process.
EngineState& state();

// Counted start and stop of the worker. Not real-time safe; never call from APOProcess.
void acquire();
void release();

// How many holders there are (for tests).
int holders();

// How often the worker looks again without being woken: session changes, a folder created late, the
// liveness of a writer whose process cannot be opened.
constexpr uint32_t kPollMilliseconds = 200;

} // namespace ChannelWatcher
