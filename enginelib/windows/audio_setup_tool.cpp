// kvoraudiosetup.exe: the administrator's part of the audio setup program, run by it (and by its
// uninstaller) with the component already copied in place.
//
//   kvoraudiosetup install <kvorapo.dll> [--keep-service]
//       registers the component, allows unsigned effects, makes the channel folder, puts the component on
//       every active playback device and restarts the audio service. Running it again repairs.
//   kvoraudiosetup uninstall <kvorapo.dll> [--keep-service]
//       puts back every device's kept values, unregisters the component, puts back the unsigned-effects
//       setting if we set it, and restarts the audio service.
//   kvoraudiosetup status
//       prints the component's state and each active playback device's place; exit code 0 when installed.
//
// --keep-service leaves the audio service alone (the tests; Wine has none). Messages go to standard
// output, one line each; the exit code is 0 on success, 1 when anything failed, 2 on a wrong command line.
#include "audio_registration.h"
#include "channel_folder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

void say(const std::wstring& line)
{
    // UTF-8, so that the setup's log shows any device name as it is.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), out.data(), n, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

const wchar_t* slotName(audioreg::Slot slot)
{
    switch (slot) {
    case audioreg::Slot::Efx:
        return L"EFX";
    case audioreg::Slot::Mfx:
        return L"MFX";
    case audioreg::Slot::None:
        break;
    }
    return L"none";
}

// Calls DllRegisterServer or DllUnregisterServer of the component.
bool callServer(const std::wstring& dll, const char* entry)
{
    HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        say(L"cannot load " + dll + L" (error " + std::to_wstring(GetLastError()) + L")");
        return false;
    }
    using Fn = HRESULT(STDAPICALLTYPE*)();
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, entry)));
    const HRESULT hr = fn ? fn() : E_NOINTERFACE;
    FreeLibrary(module);
    if (FAILED(hr)) {
        wchar_t code[16];
        swprintf(code, 16, L"0x%08lx", static_cast<unsigned long>(hr));
        say(std::wstring(L"the component's ") + (entry[2] == 'R' ? L"registration" : L"unregistration") +
            L" failed (" + code + L")");
        return false;
    }
    return true;
}

// The channel folder: the engine of every user writes its session's file there, the audio service reads
// it. Users may add files and change their own; every file is readable by everyone (the audio graph
// runs as LOCAL SERVICE). Made again with these permissions when it is there already.
bool makeChannelFolder()
{
    const std::wstring folder = channelFolder();
    if (folder.empty()) {
        say(L"the program-data folder is unknown");
        return false;
    }
    const auto parent = folder.substr(0, folder.rfind(L'\\'));
    CreateDirectoryW(parent.c_str(), nullptr);
    // System and administrators: everything. Users: list the folder and add files to it, read every
    // file. The creator of a file: change and delete it. Local service: read.
    const wchar_t* sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ab;;;BU)(A;OICIIO;FR;;;BU)"
                          L"(A;OICIIO;0x1301bf;;;CO)(A;OICI;FR;;;LS)";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) {
        say(L"cannot build the channel folder's permissions");
        return false;
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    bool ok = CreateDirectoryW(folder.c_str(), &sa) != 0;
    if (!ok && GetLastError() == ERROR_ALREADY_EXISTS) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
        ok = SetNamedSecurityInfoW(const_cast<LPWSTR>(folder.c_str()), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, dacl, nullptr) == ERROR_SUCCESS;
    }
    LocalFree(sd);
    if (!ok)
        say(L"cannot make the channel folder " + folder);
    return ok;
}

void removeChannelFolder()
{
    const std::wstring folder = channelFolder();
    if (folder.empty())
        return;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(folder.substr(0, folder.rfind(L'\\')).c_str()); // only when empty
}

bool waitForService(SC_HANDLE service, DWORD state)
{
    for (int i = 0; i < 300; ++i) { // 30 s
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service, &status))
            return false;
        if (status.dwCurrentState == state)
            return true;
        Sleep(100);
    }
    return false;
}

// Restarts the audio service, so that it loads the effects as they are now registered. The service of
// the endpoints (AudioEndpointBuilder) keeps running.
bool restartAudioService()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service =
        manager ? OpenServiceW(manager, L"Audiosrv", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS)
                : nullptr;
    bool ok = false;
    if (!service) {
        say(L"no audio service to restart"); // (Wine has none)
        ok = true;
    } else {
        SERVICE_STATUS status{};
        if (ControlService(service, SERVICE_CONTROL_STOP, &status) ||
            GetLastError() == ERROR_SERVICE_NOT_ACTIVE)
            waitForService(service, SERVICE_STOPPED);
        ok = (StartServiceW(service, 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING) &&
             waitForService(service, SERVICE_RUNNING);
        say(ok ? L"audio service restarted" : L"the audio service did not start again");
    }
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return ok;
}

int install(const std::wstring& dll, bool service)
{
    bool ok = callServer(dll, "DllRegisterServer");
    const std::wstring clsid = audioreg::componentClsid();
    if (ok && clsid.empty()) {
        say(L"the component registered no audio processing object named \"" +
            std::wstring(audioreg::kComponentName) + L"\"");
        ok = false;
    }
    std::wstring error;
    if (!audioreg::allowUnsignedEffects(error)) {
        say(error);
        ok = false;
    }
    ok = makeChannelFolder() && ok;
    if (!clsid.empty()) {
        const auto endpoints = audioreg::activeRenderEndpoints();
        if (endpoints.empty())
            say(L"no active playback device");
        for (const auto& endpoint : endpoints) {
            const auto slot = audioreg::installOnEndpoint(endpoint, clsid, error);
            say(endpoint + L": " + (slot == audioreg::Slot::None ? error : slotName(slot)));
            ok = ok && slot != audioreg::Slot::None;
        }
    }
    if (service)
        ok = restartAudioService() && ok;
    return ok ? 0 : 1;
}

int uninstall(const std::wstring& dll, bool service)
{
    bool ok = true;
    std::wstring clsid = audioreg::componentClsid();
    std::wstring error;
    auto endpoints = audioreg::endpointsWithBackup();
    for (const auto& endpoint : audioreg::activeRenderEndpoints())
        if (std::find(endpoints.begin(), endpoints.end(), endpoint) == endpoints.end())
            endpoints.push_back(endpoint); // the component there without a backup: it goes all the same
    for (const auto& endpoint : endpoints) {
        const bool restored = audioreg::restoreEndpoint(endpoint, clsid, error);
        say(endpoint + L": " + (restored ? L"restored" : error));
        ok = ok && restored;
    }
    if (!clsid.empty() && GetFileAttributesW(dll.c_str()) != INVALID_FILE_ATTRIBUTES)
        ok = callServer(dll, "DllUnregisterServer") && ok;
    if (!audioreg::restoreUnsignedEffects(error)) {
        say(error);
        ok = false;
    }
    removeChannelFolder();
    if (service)
        ok = restartAudioService() && ok;
    return ok ? 0 : 1;
}

int status()
{
    const std::wstring clsid = audioreg::componentClsid();
    say(L"component: " +
        (clsid.empty() ? std::wstring(L"not registered") : clsid + L" " + audioreg::registeredServer(clsid)));
    say(std::wstring(L"unsigned effects allowed: ") + (audioreg::unsignedEffectsAllowed() ? L"yes" : L"no"));
    for (const auto& endpoint : audioreg::activeRenderEndpoints())
        say(endpoint + L": " +
            slotName(clsid.empty() ? audioreg::Slot::None : audioreg::slotOf(endpoint, clsid)));
    const auto state = audioreg::componentState();
    say(state == audioreg::State::Installed       ? L"installed"
        : state == audioreg::State::DeviceMissing ? L"a playback device lacks the component"
                                                  : L"not installed");
    return state == audioreg::State::Installed ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    bool service = true;
    for (int i = 3; i < argc; ++i)
        if (std::wstring(argv[i]) == L"--keep-service")
            service = false;
    if (command == L"install" && argc >= 3)
        return install(argv[2], service);
    if (command == L"uninstall" && argc >= 3)
        return uninstall(argv[2], service);
    if (command == L"status")
        return status();
    say(L"usage: kvoraudiosetup install|uninstall <kvorapo.dll> [--keep-service] | status");
    return 2;
}
