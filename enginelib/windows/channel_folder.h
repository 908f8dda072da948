// Where the channel files lie on this machine (see channel_format.h): %ProgramData%\KVOR Sound\channel,
// or the folder named by the environment variable KVOR_CHANNEL_DIR when it is set (the tests give each
// run a folder of its own). The engine in the panel's process writes there, the audio component reads.
#pragma once

#include <cstdint>
#include <string>

// The folder, without a trailing backslash; empty when the program-data folder is unknown.
std::wstring channelFolder();

// The file of the given Windows session in that folder; empty when the folder is unknown.
std::wstring channelFilePath(uint32_t sessionId);
