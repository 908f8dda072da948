// The entry points of kvorapo.dll: the class object of the equalizer and its registration.
#include "equalizer_apo.h"

#include <olectl.h>

#include <string>

namespace
{

// Set on process attach; modulePath uses it to find this DLL's own file for registration.
HMODULE module = nullptr;
// LockServer calls with lock set, minus those without; DllCanUnloadNow refuses to unload while it
// is not zero.
std::atomic<long> serverLocks{0};

class ClassFactory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // One static object: its count does not keep anything alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The new object starts with one reference. QueryInterface adds the caller's, and the
        // Release below drops the starting one. On failure the object is therefore deleted; on
        // success the caller holds its only reference.
        auto* apo = new (std::nothrow) EqualizerApo;
        if (!apo)
            return E_OUTOFMEMORY;
        const HRESULT hr = apo->QueryInterface(riid, ppv);
        apo->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        lock ? ++serverLocks : --serverLocks;
        return S_OK;
    }
};

ClassFactory factory;

std::wstring guidString(REFGUID guid)
{
    // StringFromGUID2 writes the braced form, 38 characters and a zero, which fits the
    // 40-character buffer.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Both key paths are built during static initialization, before any entry point runs.
const std::wstring kClassKey = L"Software\\Classes\\CLSID\\" + guidString(CLSID_KvorEqualizerApo);
const std::wstring kApoKey =
    L"Software\\Classes\\AudioEngine\\AudioProcessingObjects\\" + guidString(CLSID_KvorEqualizerApo);

LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value)
{
    // The byte count includes the terminating zero.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS setNumber(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Creates (or opens) HKLM\path and lets fill write its values.
template <typename Fill> LSTATUS writeKey(const std::wstring& path, Fill fill)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = fill(key);
    RegCloseKey(key);
    return status;
}

std::wstring modulePath()
{
    // 32768 characters is the longest extended path. If GetModuleFileNameW fills the whole buffer,
    // the name is cut, so the path is made empty and DllRegisterServer returns the last error.
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
    path.resize(n < path.size() ? n : 0);
    return path;
}

LSTATUS deleteTree(const std::wstring& path)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    // A key that is already missing counts as deleted, so unregistering twice succeeds.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        module = instance;
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_KvorEqualizerApo)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

HRESULT WINAPI DllCanUnloadNow()
{
    return EqualizerApo::objectCount() == 0 && serverLocks.load() == 0 ? S_OK : S_FALSE;
}

HRESULT WINAPI DllRegisterServer()
{
    const std::wstring path = modulePath();
    if (path.empty())
        return HRESULT_FROM_WIN32(GetLastError());
    // Three keys are written in order: the CLSID with its name; its InprocServer32 with this DLL's
    // path and the Both threading model; and the AudioProcessingObjects entry with the values
    // GetRegistrationProperties also reports. The first failure skips the later writes.
    LSTATUS status =
        writeKey(kClassKey, [](HKEY key) { return setString(key, nullptr, ApoRegistration::kFriendlyName); });
    if (status == ERROR_SUCCESS)
        status = writeKey(kClassKey + L"\\InprocServer32", [&](HKEY key) {
            LSTATUS s = setString(key, nullptr, path);
            return s == ERROR_SUCCESS ? setString(key, L"ThreadingModel", L"Both") : s;
        });
    if (status == ERROR_SUCCESS)
        status = writeKey(kApoKey, [](HKEY key) {
            using namespace ApoRegistration;
            const std::pair<const wchar_t*, DWORD> numbers[] = {
                {L"MajorVersion", KVOR_VERSION_MAJOR},
                {L"MinorVersion", KVOR_VERSION_MINOR},
                {L"Flags", kFlags},
                {L"MinInputConnections", kMinInputConnections},
                {L"MaxInputConnections", kMaxInputConnections},
                {L"MinOutputConnections", kMinOutputConnections},
                {L"MaxOutputConnections", kMaxOutputConnections},
                {L"MaxInstances", kMaxInstances},
                {L"NumAPOInterfaces", 1},
            };
            LSTATUS s = setString(key, L"FriendlyName", kFriendlyName);
            if (s == ERROR_SUCCESS)
                s = setString(key, L"Copyright", kCopyright);
            for (const auto& [name, value] : numbers)
                if (s == ERROR_SUCCESS)
                    s = setNumber(key, name, value);
            return s == ERROR_SUCCESS
                       ? setString(key, L"APOInterface0", guidString(IID_IAudioProcessingObject))
                       : s;
        });
    // After a failure, everything written so far is removed again.
    if (status != ERROR_SUCCESS) {
        DllUnregisterServer();
        return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer()
{
    const LSTATUS apo = deleteTree(kApoKey);
    const LSTATUS cls = deleteTree(kClassKey);
    // Both trees are tried even when the first delete fails. The error of the processing-object
    // key wins over that of the class key.
    return apo != ERROR_SUCCESS ? HRESULT_FROM_WIN32(apo) : HRESULT_FROM_WIN32(cls);
}

} // extern "C"
