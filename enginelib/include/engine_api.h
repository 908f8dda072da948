// The interface between the control panel and the engine library.
//
// The panel hands the engine every profile as a singly linked list of fixed-size records. The list
// belongs to the panel: the engine may read it only until the next update_eq() or stop_engine()
// returns, so update_eq() has to take its own copy before returning.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define ENGINE_CALL __cdecl
#define ENGINE_EXPORT __declspec(dllexport)
#else
#define ENGINE_CALL
#define ENGINE_EXPORT __attribute__((visibility("default")))
#endif

// One profile: its levels, the executable it is bound to (empty for a standard profile) and whether it
// is the profile selected in the panel. Zero-filled before any field is set.
struct ProfileRecord {
    ProfileRecord* next;     // next record of the list, null in the last one
    int32_t active;          // 1 on the profile selected in the panel, else 0
    char16_t exe_path[1024]; // executable file name, UTF-16, at most 1023 units, zero-terminated
    uint8_t levels[11];      // gain then bands 1..10; 24 - slider position (0 = +12 dB, 12 = 0 dB)
    uint8_t reserved;        // always 0
};

constexpr int kProfileLevels = 11;
constexpr int kExePathUnits = 1024;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ProfileRecord) == 2068, "32-bit record size");
static_assert(offsetof(ProfileRecord, active) == 4, "32-bit active offset");
static_assert(offsetof(ProfileRecord, exe_path) == 8, "32-bit exe_path offset");
static_assert(offsetof(ProfileRecord, levels) == 2056, "32-bit levels offset");
#else
static_assert(sizeof(ProfileRecord) == 2072, "64-bit record size");
static_assert(offsetof(ProfileRecord, active) == 8, "64-bit active offset");
static_assert(offsetof(ProfileRecord, exe_path) == 12, "64-bit exe_path offset");
static_assert(offsetof(ProfileRecord, levels) == 2060, "64-bit levels offset");
#endif

// The five entry points, resolved by name at run time.
extern "C" {
typedef void(ENGINE_CALL* start_engine_fn)(ProfileRecord* records);
typedef void(ENGINE_CALL* stop_engine_fn)();
typedef void(ENGINE_CALL* update_eq_fn)(ProfileRecord* records);
typedef int(ENGINE_CALL* get_run_fn)();
typedef void(ENGINE_CALL* set_run_fn)(const char* command_line);
}

// Optional exports, resolved by name: an engine of another age may lack them, and the panel then goes
// without.
extern "C" {
// Where the system's audio component stands (Windows: kvorapo.dll in the audio service). An engine that
// needs no such component lacks the export or answers kAudioComponentNotApplicable.
typedef int(ENGINE_CALL* audio_component_state_fn)();
}
constexpr int kAudioComponentNotApplicable = 0;
constexpr int kAudioComponentInstalled = 1;     // on every active playback device
constexpr int kAudioComponentNotInstalled = 2;  // not installed (or not usable: unsigned effects disallowed)
constexpr int kAudioComponentDeviceMissing = 3; // a playback device lost it (e.g. its driver was reinstalled)

// The playback devices ("outputs") the engine knows, so that the panel can bind a profile to one and
// apply it when the engine's output changes. Optional: a panel whose engine lacks these exports offers
// no device profiles.
//
// An output's id stays the same across restarts and reboots: on PipeWire the node.name of the device
// plus, where the device has ports, the name of the route ("alsa_output.pci-0000_00_1f.3.analog-stereo
// #analog-output-headphones"); on Windows the playback endpoint's id string. The panel stores it and
// compares it whole, never parsing it. Every string is UTF-8, zero-terminated, cut (at a character
// boundary) to fit.
constexpr int kOutputIdBytes = 512;
constexpr int kOutputDescriptionBytes = 256;

struct OutputRecord {
    char id[kOutputIdBytes];                   // see above
    char description[kOutputDescriptionBytes]; // what a user reads: "Built-in Audio — Headphones"
    int32_t current;                           // 1 on the output the engine plays on now, else 0
    int32_t available;                         // 1 when it can play now (e.g. headphones plugged in)
};

static_assert(sizeof(OutputRecord) == 776, "OutputRecord has the same size on every platform");

extern "C" {
// Fills at most `capacity` records with the outputs known now (`outputs` may be null when `capacity`
// is 0) and returns how many there are, which may be more than `capacity`: call again with room for
// all. Returns -1 while the engine does not know yet (not started, no audio system reached yet).
typedef int(ENGINE_CALL* list_outputs_fn)(OutputRecord* outputs, int capacity);

// Called by the engine, from a thread of its own, after the outputs or the current one changed
// (bursts may be reported once). It must return at once and must not call into the engine.
typedef void(ENGINE_CALL* outputs_changed_fn)(void* context);
// Registers the function (null to stop being told); the last registration wins. Safe on any thread;
// once it returns with null, the previous function is not called any more.
typedef void(ENGINE_CALL* watch_outputs_fn)(outputs_changed_fn changed, void* context);
}
