// Where the audio component stands on this machine, and the administrator's work of putting it on every
// playback device and taking it off again (the audio setup program runs that part through
// kvoraudiosetup.exe; the engine only reads).
//
// Each playback endpoint has a key MMDevices\Audio\Render\{guid}; its subkey FxProperties names the
// effects the audio service loads for it. The component goes in as the endpoint effect (EFX, after the
// mix), or as the mode effect (MFX) where a vendor's own effect already holds the EFX place and the MFX
// place is free; where both are a vendor's, ours takes the EFX place and the vendor's is kept aside.
// Before a value is changed its earlier content (or its absence) is kept under
// HKLM\SOFTWARE\KVOR Sound\Audio\Endpoints\{guid}; taking the component off puts back every kept value
// that still holds what we wrote, and leaves alone what someone else changed since (a driver update).
// Values of the vendor that we do not need are never touched.
#pragma once

#include "engine_api.h"

#include <string>
#include <vector>

namespace audioreg
{

// Value names in an endpoint's FxProperties key.
extern const wchar_t* const kEfxName;          // {d04e05a6-594b-4fb6-a80d-01af5eed7d1d},7
extern const wchar_t* const kMfxName;          // {d04e05a6-594b-4fb6-a80d-01af5eed7d1d},6
extern const wchar_t* const kEfxModesName;     // {d3993a3f-99c2-4402-b5ec-a92a0367664b},7
extern const wchar_t* const kMfxModesName;     // {d3993a3f-99c2-4402-b5ec-a92a0367664b},6
extern const wchar_t* const kDisableSysFxName; // {1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5
extern const wchar_t* const kDefaultMode;      // {C18E2F7E-933D-4965-B7D1-1EEF228D2AF3}

// The key of the playback endpoints below HKLM, and where the kept values go.
extern const wchar_t* const kRenderKey;
extern const wchar_t* const kBackupKey;

// The FriendlyName under which the component registers itself as an audio processing object. The
// setup and the engine find the component's CLSID by it, so nothing else has to repeat the CLSID.
extern const wchar_t* const kComponentName; // "KVOR Sound Equalizer"

// The CLSID ("{...}") of the registered component, empty when none is registered.
std::wstring componentClsid();

enum class Slot { None, Mfx, Efx };

// The {guid} key names of the playback endpoints that are active now (the device enumerator's list).
// Empty when the enumerator is not there.
std::vector<std::wstring> activeRenderEndpoints();

// Where the component with this CLSID ("{...}") is on the endpoint.
Slot slotOf(const std::wstring& endpoint, const std::wstring& clsid);

// Puts the component on the endpoint: keeps what it changes, writes it, and clears the switch that
// turns every effect of the endpoint off. Running it again changes nothing. Returns the place taken,
// None with a message in error on failure.
Slot installOnEndpoint(const std::wstring& endpoint, const std::wstring& clsid, std::wstring& error);

// Puts back what installOnEndpoint() kept for the endpoint (see above) and forgets it. clsid may be empty
// (the component already unregistered): the one written is kept with the backup. Without a backup
// (lost), the component's CLSID is taken off the device. True when nothing was left to do or everything
// was put back.
bool restoreEndpoint(const std::wstring& endpoint, const std::wstring& clsid, std::wstring& error);

// The endpoints that have kept values (also those no longer active or no longer there).
std::vector<std::wstring> endpointsWithBackup();

// The DLL registered for the CLSID (its InprocServer32 path), empty when none.
std::wstring registeredServer(const std::wstring& clsid);

// Whether the audio service loads effects that are not signed (DisableProtectedAudioDG = 1).
bool unsignedEffectsAllowed();
// Sets DisableProtectedAudioDG to 1, keeping whether it was there before; restoring puts that back.
bool allowUnsignedEffects(std::wstring& error);
bool restoreUnsignedEffects(std::wstring& error);

// The component's state on this machine, as the settings dialog tells the user.
enum class State {
    Installed = kAudioComponentInstalled, // registered, and on every active playback device
    NotInstalled =
        kAudioComponentNotInstalled, // not registered, its DLL is gone, or unsigned effects are not allowed
    DeviceMissing = kAudioComponentDeviceMissing, // registered, but at least one active playback device lacks
                                                  // it (a new or reinstalled driver)
};
State componentState();

} // namespace audioreg
