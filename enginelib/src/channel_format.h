// The channel file: how the engine in the panel's process hands the profile list to the audio component
// that the Windows audio service loads (kvorapo.dll). The engine writes one file per Windows session,
// atomically (a temporary file in the same folder, then a replace); the component reads it. A 32-bit
// panel feeds a 64-bit component, so the file is defined byte by byte, never a copy of a struct.
//
// Layout, every integer little-endian:
//
//   offset  size  field
//   0       8     magic "KVORCHAN"
//   8       2     version, 1
//   10      2     flags, 0 (no flag is defined yet; a file with any flag set is not read)
//   12      4     writer's process id (0: none given)
//   16      8     writer's process creation time, in 100 ns units since 1601-01-01 UTC, as Windows
//                 gives it (0: none given)
//   24      4     profile count n, at most kChannelMaxProfiles
//   28      4     payload size p in bytes: everything from offset 32 up to the checksum
//   32      p     n profiles, one after the other:
//                   1   flags: bit 0 set on the profile selected in the panel; no other bit is defined
//                   11  levels: gain then bands 1..10, each 0..24 (0 = +12 dB, 12 = 0 dB, 24 = -12 dB)
//                   2   executable path length L in bytes, at most kChannelMaxPath
//                   L   executable path, UTF-8 without a terminating zero (empty: a standard profile)
//   32+p    4     CRC-32 (the one of zip and PNG) of every byte before it
//
// The file is exactly 36 + p bytes long. A reader rejects a file that is shorter or longer, has another
// magic or version, a set flag, a count or a length beyond the limits, a level above 24, a path that is
// not UTF-8, profiles that do not fill the payload exactly, or a wrong checksum; it then keeps what it
// read last.
//
// Liveness: the writer's process id and creation time name the panel's engine. When that process is
// gone (quit or killed), the component plays the sound untouched, whatever the file says. The engine
// also removes its file when it stops; no file means untouched sound as well.
#pragma once

#include "engine_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kChannelVersion = 1;
constexpr std::size_t kChannelHeaderSize = 32;
constexpr std::size_t kChannelChecksumSize = 4;
constexpr uint32_t kChannelMaxProfiles = 100000;
constexpr std::size_t kChannelMaxPath = 4096;
// The largest file a reader takes: the most profiles with the longest paths.
constexpr std::size_t kChannelMaxFile =
    kChannelHeaderSize + kChannelMaxProfiles * (1 + 11 + 2 + kChannelMaxPath) + kChannelChecksumSize;

// What one file carries.
struct ChannelMessage {
    uint32_t writerProcessId = 0;
    uint64_t writerStartTime = 0;
    std::vector<ProfileEntry> profiles; // exe and exeName are filled in by the decoder
};

// Encodes a message. Paths longer than kChannelMaxPath bytes are cut at a character boundary, levels
// above 24 are written as 24 and profiles beyond kChannelMaxProfiles are left out.
std::vector<uint8_t> encodeChannel(const ChannelMessage& message);

enum class ChannelError {
    None,
    Truncated,  // shorter than the sizes in the header say, or shorter than a header
    TooLong,    // longer than the sizes in the header say
    Foreign,    // another magic
    Version,    // another version or a set header flag
    Checksum,   // the CRC-32 does not match
    BadProfile, // the payload does not hold exactly n well-formed profiles
    Limit,      // a count or size beyond the limits
};

// Decodes a file's bytes into out. On any error out is left as it was.
ChannelError decodeChannel(const uint8_t* data, std::size_t size, ChannelMessage& out);

// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320, initial and final xor ~0).
uint32_t channelCrc32(const uint8_t* data, std::size_t size) noexcept;

// The folder of the channel files, below the machine's program-data folder (%ProgramData%).
constexpr const char* kChannelSubfolder = "KVOR Sound\\channel";

// The file of one Windows session in the channel folder: "session-<id>.kvq".
std::string channelFileName(uint32_t sessionId);
