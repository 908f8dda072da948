// A stand-in for the audio component in the audio setup's test: it registers and unregisters itself
// under the component's name, as the component does, and does nothing else.
#include <windows.h>

#include <string>

namespace
{

const wchar_t* const kClsidKey = L"SOFTWARE\\Classes\\CLSID\\{0D9E3C2A-5B71-4F08-9E63-2A4C7B1D5E90}";
const wchar_t* const kApoKey =
    L"SOFTWARE\\Classes\\AudioEngine\\AudioProcessingObjects\\{0D9E3C2A-5B71-4F08-9E63-2A4C7B1D5E90}";
const wchar_t* const kName = L"KVOR Sound Equalizer";

// Finds this DLL's own module from the address of one of its functions, without adding a
// reference, so nothing has to be freed.
HMODULE self()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&self), &module);
    return module;
}

bool setString(const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
    // The size is given in bytes and includes the terminating null, as REG_SZ data needs.
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, REG_SZ, value,
                           DWORD((wcslen(value) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(self(), path, MAX_PATH);
    const std::wstring inproc = std::wstring(kClsidKey) + L"\\InprocServer32";
    // Returns S_OK only if both writes succeed; because of &&, a failed first write skips the
    // second.
    return setString(inproc.c_str(), nullptr, path) && setString(kApoKey, L"FriendlyName", kName) ? S_OK
                                                                                                  : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    // RegDeleteTreeW clears the subkeys and values, then RegDeleteKeyW removes the key itself.
    // Failures, such as keys that aren't there, are ignored, so S_OK is always returned.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClsidKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kClsidKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kApoKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kApoKey);
    return S_OK;
}
