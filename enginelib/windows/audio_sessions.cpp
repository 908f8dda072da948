/*
 * Lists the audio sessions of every active playback device. playbackSessions() enumerates the
 * active render endpoints, appendSessions() opens each device's session manager and walks its
 * sessions, skipping the system-sounds session, and describeProcess() adds the executable name and
 * start time, but only for active sessions. A device that cannot list its sessions is skipped; the
 * whole result is nothing only when no device could list any.
 */
#include "audio_sessions.h"

#include <windows.h>

#include <audiopolicy.h>
#include <mmdeviceapi.h>

namespace
{

// Releases its pointer on destruction; operator& hands out the raw slot for COM out-parameters, so
// it is only taken on a fresh, empty ComPtr.
template <class T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Two passes: the first call returns the byte size, the second fills it; n counts wide characters,
// so no terminator is copied.
std::string utf8(const wchar_t* s, int n)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), size, nullptr, nullptr);
    return out;
}

// The executable's file name and start time of a process; empty name when it cannot be read.
void describeProcess(AudioSession& s)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, s.processId);
    if (!process)
        return;
    wchar_t path[MAX_PATH * 4];
    // Counted in characters, not bytes; the call overwrites it with the length written, which
    // utf8() then uses.
    DWORD size = DWORD(sizeof path / sizeof path[0]);
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        s.exeName = executableFileName(utf8(path, int(size)));
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        s.startTime = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(process);
}

// Appends the device's sessions; false when the device cannot list them.
bool appendSessions(IMMDevice* device, std::vector<AudioSession>& out)
{
    ComPtr<IAudioSessionManager2> manager;
    ComPtr<IAudioSessionEnumerator> sessions;
    if (FAILED(device->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr,
                                reinterpret_cast<void**>(&manager))) ||
        FAILED(manager->GetSessionEnumerator(&sessions)))
        return false;
    // Left at 0 if GetCount fails, so the loop then does nothing.
    int count = 0;
    sessions->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        ComPtr<IAudioSessionControl> control;
        ComPtr<IAudioSessionControl2> control2;
        if (FAILED(sessions->GetSession(i, &control)) ||
            FAILED(control->QueryInterface(__uuidof(IAudioSessionControl2),
                                           reinterpret_cast<void**>(&control2))) ||
            control2->IsSystemSoundsSession() == S_OK)
            continue;
        AudioSession s;
        AudioSessionState state = AudioSessionStateInactive;
        DWORD pid = 0;
        if (FAILED(control2->GetProcessId(&pid)) || FAILED(control2->GetState(&state)))
            continue; // a session of several processes, or gone meanwhile
        s.processId = pid;
        s.active = state == AudioSessionStateActive;
        if (s.active)
            describeProcess(s);
        out.push_back(std::move(s));
    }
    return true;
}

} // namespace

std::optional<std::vector<AudioSession>> playbackSessions()
{
    ComPtr<IMMDeviceEnumerator> enumerator;
    ComPtr<IMMDeviceCollection> devices;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator))) ||
        FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &devices)))
        return std::nullopt;
    UINT count = 0;
    devices->GetCount(&count);
    std::vector<AudioSession> out;
    bool listed = false;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        if (SUCCEEDED(devices->Item(i, &device)) && appendSessions(device.p, out))
            listed = true;
    }
    // Zero devices gives an empty list rather than nothing.
    if (!listed && count > 0)
        return std::nullopt;
    return out;
}
