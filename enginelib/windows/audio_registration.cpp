/*
 * Installs and removes the equalizer component on the machine's playback endpoints through the
 * registry. It writes the component's CLSID into an endpoint's EFX or MFX effect value along with
 * the default processing mode, and clears a Disable_SysFx value that is set. It also sets
 * DisableProtectedAudioDG to 1. Before an endpoint value is changed, keep() copies its earlier
 * content, or a note that it was absent, into a backup key for that endpoint. restoreEndpoint puts
 * back only values that still hold what was written. An FxProperties key that did not exist is
 * created by briefly taking ownership of the endpoint key.
 */
#include "audio_registration.h"

#include <windows.h>

#include <aclapi.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cwctype>
#include <utility>

namespace audioreg
{

// Each value name is a property-set GUID and an index; throughout this file the ,7 names serve
// Slot::Efx and the ,6 names Slot::Mfx.
const wchar_t* const kEfxName = L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},7";
const wchar_t* const kMfxName = L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},6";
const wchar_t* const kEfxModesName = L"{d3993a3f-99c2-4402-b5ec-a92a0367664b},7";
const wchar_t* const kMfxModesName = L"{d3993a3f-99c2-4402-b5ec-a92a0367664b},6";
const wchar_t* const kDisableSysFxName = L"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
// The one processing mode written into a slot's modes list; isOurs counts a modes value as ours
// only when it holds exactly this.
const wchar_t* const kDefaultMode = L"{C18E2F7E-933D-4965-B7D1-1EEF228D2AF3}";
const wchar_t* const kRenderKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Render";
// Parent of one subkey per endpoint, holding that endpoint's kept values and records;
// endpointsWithBackup lists its subkeys.
const wchar_t* const kBackupKey = L"SOFTWARE\\KVOR Sound\\Audio\\Endpoints";
// componentClsid finds the component by this FriendlyName, compared without regard to case.
const wchar_t* const kComponentName = L"KVOR Sound Equalizer";

namespace
{

// The 64-bit registry also from the 32-bit setup on 64-bit Windows: the audio service reads that one.
constexpr REGSAM kView = KEY_WOW64_64KEY;
const wchar_t* const kAudioKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Audio";
const wchar_t* const kProtectedName = L"DisableProtectedAudioDG";
const wchar_t* const kSettingsKey = L"SOFTWARE\\KVOR Sound\\Audio";
const wchar_t* const kProtectedKeptName = L"KeptDisableProtectedAudioDG"; // absent: we did not set it
const wchar_t* const kAbsentName = L"Absent";                             // names that were not there before
const wchar_t* const kComponentKeptName = L"Component"; // the CLSID written (to restore without it)
const wchar_t* const kCreatedKeyName = L"CreatedKey";   // 1: FxProperties was made by us

// Owns one registry handle and closes it on destruction. Every open and create adds kView, so each
// key in this file is reached through the 64-bit view.
class Key
{
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    ~Key()
    {
        if (h_)
            RegCloseKey(h_);
    }
    LSTATUS open(HKEY parent, const std::wstring& path, REGSAM access)
    {
        return RegOpenKeyExW(parent, path.c_str(), 0, access | kView, &h_);
    }
    LSTATUS create(HKEY parent, const std::wstring& path, REGSAM access)
    {
        return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, access | kView, nullptr, &h_, nullptr);
    }
    // close lets a caller give up the handle before deleting the key, as restoreEndpoint does.
    void close()
    {
        if (h_)
            RegCloseKey(std::exchange(h_, nullptr));
    }
    HKEY get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HKEY h_ = nullptr;
};

struct Value {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Two queries are made: the first asks for the size and the second reads the data. If the second
// fails, for instance because the value grew in between, an empty Value comes back. The data is
// trimmed to the size actually read. An absent value gives present false.
Value readValue(HKEY key, const wchar_t* name)
{
    Value v;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
        return v;
    v.data.resize(size);
    if (RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size) != ERROR_SUCCESS)
        return Value{};
    v.data.resize(size);
    v.present = true;
    return v;
}

LSTATUS writeValue(HKEY key, const wchar_t* name, const Value& v)
{
    return RegSetValueExW(key, name, 0, v.type, v.data.data(), DWORD(v.data.size()));
}

// The data covers text.size()+1 wide characters, so the string's own terminating zero is stored.
// For a multi-string, text already ends in a zero, and the two together end the list.
Value stringValue(DWORD type, const std::wstring& text) // text with its zero(s) included
{
    Value v;
    v.present = true;
    v.type = type;
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    v.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return v;
}

Value dwordValue(DWORD d)
{
    Value v;
    v.present = true;
    v.type = REG_DWORD;
    const auto* bytes = reinterpret_cast<const BYTE*>(&d);
    v.data.assign(bytes, bytes + sizeof d);
    return v;
}

// The strings of a REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ value.
std::vector<std::wstring> strings(const Value& v)
{
    std::vector<std::wstring> out;
    if (!v.present || (v.type != REG_SZ && v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ))
        return out;
    const auto* p = reinterpret_cast<const wchar_t*>(v.data.data());
    const std::size_t n = v.data.size() / sizeof(wchar_t);
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i;
        while (end < n && p[end] != 0)
            ++end;
        if (end > i)
            out.emplace_back(p + i, p + end);
        if (v.type != REG_MULTI_SZ)
            break;
        i = end + 1;
    }
    return out;
}

Value multiString(const std::vector<std::wstring>& list)
{
    std::wstring text;
    for (const auto& s : list) {
        text += s;
        text += L'\0';
    }
    return stringValue(REG_MULTI_SZ, text); // the final zero ends the list
}

bool sameText(const std::wstring& a, const std::wstring& b)
{
    // Compares character by character with towlower, so CLSID strings in either letter case match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

bool holdsText(const Value& v, const std::wstring& text)
{
    const auto s = strings(v);
    // True only for exactly one non-empty string equal to text; a multi-string with more entries
    // does not match.
    return s.size() == 1 && sameText(s[0], text);
}

std::wstring fxPath(const std::wstring& endpoint)
{
    return std::wstring(kRenderKey) + L"\\" + endpoint + L"\\FxProperties";
}

std::wstring message(const wchar_t* what, LSTATUS status)
{
    return std::wstring(what) + L" (error " + std::to_wstring(status) + L")";
}

// What we write, name by name, for the place taken. Disable_SysFx is only cleared where it is set.
struct Wanted {
    const wchar_t* name;
    Value value;
};

std::vector<Wanted> wantedFor(Slot slot, const std::wstring& clsid)
{
    // The slot's CLSID as a REG_SZ and its modes as a one-entry multi-string; installOnEndpoint
    // adds Disable_SysFx only where it is needed.
    const bool efx = slot == Slot::Efx;
    return {{efx ? kEfxName : kMfxName, stringValue(REG_SZ, clsid)},
            {efx ? kEfxModesName : kMfxModesName, multiString({kDefaultMode})}};
}

// A value counts as ours only when it holds exactly what installOnEndpoint writes: the CLSID for
// an effect name, a REG_MULTI_SZ of only kDefaultMode for a modes name, or a 4-byte DWORD 0 for
// Disable_SysFx. Any other name, or an absent value, is not ours.
bool isOurs(const wchar_t* name, const Value& current, const std::wstring& clsid)
{
    if (!current.present)
        return false;
    const std::wstring n = name;
    if (n == kEfxName || n == kMfxName)
        return holdsText(current, clsid);
    if (n == kEfxModesName || n == kMfxModesName) {
        const auto s = strings(current);
        return current.type == REG_MULTI_SZ && s.size() == 1 && sameText(s[0], kDefaultMode);
    }
    if (n == kDisableSysFxName)
        return current.type == REG_DWORD && current.data.size() == 4 && current.data[0] == 0 &&
               current.data[1] == 0 && current.data[2] == 0 && current.data[3] == 0;
    return false;
}

bool enablePrivilege(const wchar_t* name)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Success also requires GetLastError to be ERROR_SUCCESS, because AdjustTokenPrivileges can
    // return true while reporting a privilege the token lacks.
    const bool ok = LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid) &&
                    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) &&
                    GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
}

// Creates the endpoint's missing FxProperties key. The endpoint key belongs to TrustedInstaller and
// lets administrators read only: we take it over for the moment, create the subkey (which then belongs
// to the administrators, who may write it later, e.g. to repair or restore), and give the endpoint key
// its owner and permissions back.
LSTATUS createFxKey(const std::wstring& endpoint, Key& fx)
{
    enablePrivilege(L"SeTakeOwnershipPrivilege");
    enablePrivilege(L"SeRestorePrivilege"); // lets us hand the key back to its owner
    const std::wstring path = std::wstring(kRenderKey) + L"\\" + endpoint;

    Key ownerHandle;
    // READ_CONTROL and WRITE_OWNER are enough to read the owner and the DACL and, with
    // SeTakeOwnershipPrivilege, to set a new owner.
    LSTATUS status = ownerHandle.open(HKEY_LOCAL_MACHINE, path, READ_CONTROL | WRITE_OWNER);
    if (status != ERROR_SUCCESS)
        return status;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // owner and dacl point into sd, which stays allocated until the final LocalFree so they can be
    // written back.
    status = LSTATUS(GetSecurityInfo(ownerHandle.get(), SE_REGISTRY_KEY,
                                     OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                     &dacl, nullptr, &sd));
    if (status != ERROR_SUCCESS)
        return status;

    BYTE adminsBuf[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof adminsBuf;
    PSID admins = adminsBuf;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &adminsSize);
    EXPLICIT_ACCESSW ea{};
    ea.grfAccessPermissions = KEY_ALL_ACCESS;
    ea.grfAccessMode = GRANT_ACCESS;
    ea.grfInheritance = NO_INHERITANCE;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    ea.Trustee.ptstrName = static_cast<LPWSTR>(admins);
    PACL widened = nullptr;
    // widened is the old DACL plus full access for Administrators; when it is null, the DACL step
    // below is skipped.
    SetEntriesInAclW(1, &ea, dacl, &widened);

    Key daclHandle;
    // Administrators become the owner first. As owner, the process may then open the key with
    // WRITE_DAC and replace its DACL.
    status = LSTATUS(SetSecurityInfo(ownerHandle.get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, admins,
                                     nullptr, nullptr, nullptr));
    if (status == ERROR_SUCCESS)
        status = daclHandle.open(HKEY_LOCAL_MACHINE, path, WRITE_DAC);
    if (status == ERROR_SUCCESS && widened)
        status = LSTATUS(SetSecurityInfo(daclHandle.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION,
                                         nullptr, nullptr, widened, nullptr));
    Key endpointKey;
    if (status == ERROR_SUCCESS)
        status = endpointKey.open(HKEY_LOCAL_MACHINE, path, KEY_CREATE_SUB_KEY);
    if (status == ERROR_SUCCESS)
        status = fx.create(endpointKey.get(), L"FxProperties", KEY_READ | KEY_WRITE | WRITE_DAC);
    if (status == ERROR_SUCCESS) {
        // The new key inherits the endpoint's permissions; administrators may also write it.
        PACL own = nullptr;
        if (SetEntriesInAclW(1, &ea, nullptr, &own) == ERROR_SUCCESS) {
            SetSecurityInfo(fx.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, own,
                            nullptr);
            LocalFree(own);
        }
    }
    // Back to the permissions and owner it had, whatever happened.
    if (daclHandle)
        SetSecurityInfo(daclHandle.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                        nullptr);
    // The earlier owner is set back last; SeRestorePrivilege, enabled above, is what permits an
    // owner other than the caller.
    SetSecurityInfo(ownerHandle.get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                    nullptr);
    if (widened)
        LocalFree(widened);
    LocalFree(sd);
    // The status returned is that of the first step that failed, up to the creation of
    // FxProperties; the restoring calls do not change it.
    return status;
}

std::vector<std::wstring> readNames(HKEY key, const wchar_t* name)
{
    return strings(readValue(key, name));
}

void writeNames(HKEY key, const wchar_t* name, const std::vector<std::wstring>& names)
{
    // An empty list deletes the value rather than writing an empty multi-string.
    if (names.empty())
        RegDeleteValueW(key, name);
    else
        writeValue(key, name, multiString(names));
}

bool isEffectName(const wchar_t* name)
{
    return std::wstring(name) == kEfxName || std::wstring(name) == kMfxName;
}

// Keeps the value's present content (or its absence) in the backup key the first time; later, while it
// still holds what we wrote, the kept one stays. Our CLSID in an effect's place is never what a driver
// had there: found with no record (a lost backup), it counts as absent before.
void keep(HKEY fx, HKEY backup, const wchar_t* name, const std::wstring& clsid)
{
    const Value current = readValue(fx, name);
    auto absent = readNames(backup, kAbsentName);
    const bool recorded =
        readValue(backup, name).present || std::find(absent.begin(), absent.end(), name) != absent.end();
    const bool ours = isOurs(name, current, clsid);
    // When the value is ours and already recorded, the backup still holds the earlier content and
    // must not be overwritten with our own value.
    if (ours && recorded)
        return;
    // name is taken out of the absent list before either branch, so it appears there at most once.
    absent.erase(
        std::remove_if(absent.begin(), absent.end(), [&](const std::wstring& n) { return n == name; }),
        absent.end());
    // An unrecorded effect value that is ours is recorded as absent, by the rule above. A modes or
    // Disable_SysFx value that is ours is copied as found.
    if (current.present && !(ours && isEffectName(name))) {
        writeValue(backup, name, current);
    } else {
        RegDeleteValueW(backup, name);
        absent.push_back(name);
    }
    writeNames(backup, kAbsentName, absent);
}

} // namespace

std::vector<std::wstring> activeRenderEndpoints()
{
    std::vector<std::wstring> out;
    // COM is uninitialized only if this CoInitializeEx succeeded, S_FALSE included; a thread
    // already in another apartment keeps using it. A failure in enumeration gives an empty list,
    // and items that fail are skipped.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDeviceCollection* devices = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator))) &&
        SUCCEEDED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &devices))) {
        UINT count = 0;
        devices->GetCount(&count);
        for (UINT i = 0; i < count; ++i) {
            IMMDevice* device = nullptr;
            LPWSTR id = nullptr;
            if (SUCCEEDED(devices->Item(i, &device)) && SUCCEEDED(device->GetId(&id))) {
                // "{0.0.0.00000000}.{guid}": the key is named by the last part.
                const std::wstring s = id;
                const auto brace = s.rfind(L'{');
                if (brace != std::wstring::npos)
                    out.push_back(s.substr(brace));
                CoTaskMemFree(id);
            }
            if (device)
                device->Release();
        }
    }
    if (devices)
        devices->Release();
    if (enumerator)
        enumerator->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return out;
}

Slot slotOf(const std::wstring& endpoint, const std::wstring& clsid)
{
    Key fx;
    if (fx.open(HKEY_LOCAL_MACHINE, fxPath(endpoint), KEY_READ) != ERROR_SUCCESS)
        return Slot::None;
    // EFX is checked before MFX, so an endpoint holding the CLSID in both reports Efx; a missing
    // FxProperties key gives None.
    if (holdsText(readValue(fx.get(), kEfxName), clsid))
        return Slot::Efx;
    if (holdsText(readValue(fx.get(), kMfxName), clsid))
        return Slot::Mfx;
    return Slot::None;
}

Slot installOnEndpoint(const std::wstring& endpoint, const std::wstring& clsid, std::wstring& error)
{
    Key fx;
    bool created = false;
    LSTATUS status = fx.open(HKEY_LOCAL_MACHINE, fxPath(endpoint), KEY_READ | KEY_WRITE);
    // Only a missing key is created; any other error opening it is reported. created marks the key
    // for deletion at restore time.
    if (status == ERROR_FILE_NOT_FOUND) {
        status = createFxKey(endpoint, fx);
        created = status == ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        error = message(L"cannot open or create the endpoint's FxProperties key", status);
        return Slot::None;
    }

    // The place: the one we hold already; else a free EFX, else a free MFX, else the EFX.
    Slot slot = slotOf(endpoint, clsid);
    if (slot == Slot::None) {
        const auto efx = strings(readValue(fx.get(), kEfxName));
        const auto mfx = strings(readValue(fx.get(), kMfxName));
        // Example: EFX holds another CLSID and MFX is empty, so MFX is taken. With both empty, or
        // both filled, EFX is taken, and keep saves its earlier content.
        slot = !efx.empty() && mfx.empty() ? Slot::Mfx : Slot::Efx;
    }

    Key backup;
    status =
        backup.create(HKEY_LOCAL_MACHINE, std::wstring(kBackupKey) + L"\\" + endpoint, KEY_READ | KEY_WRITE);
    if (status != ERROR_SUCCESS) {
        error = message(L"cannot write the backup key", status);
        return Slot::None;
    }
    // CreatedKey and Component are written before any endpoint value, so a restore can find the
    // CLSID even after the component has been unregistered.
    if (created)
        writeValue(backup.get(), kCreatedKeyName, dwordValue(1));
    writeValue(backup.get(), kComponentKeptName, stringValue(REG_SZ, clsid));

    auto wanted = wantedFor(slot, clsid);
    const Value sysFx = readValue(fx.get(), kDisableSysFxName);
    // Disable_SysFx is changed only when it is present and not already a DWORD 0.
    if (sysFx.present && !isOurs(kDisableSysFxName, sysFx, clsid))
        wanted.push_back({kDisableSysFxName, dwordValue(0)});
    // Every value is kept before any is written, so the backup holds the state from before the
    // install. If a write fails part way, the earlier writes stay in place and None is returned.
    for (const auto& w : wanted)
        keep(fx.get(), backup.get(), w.name, clsid);
    for (const auto& w : wanted) {
        status = writeValue(fx.get(), w.name, w.value);
        if (status != ERROR_SUCCESS) {
            error = message(L"cannot write the endpoint's effects", status);
            return Slot::None;
        }
    }
    return slot;
}

bool restoreEndpoint(const std::wstring& endpoint, const std::wstring& registered, std::wstring& error)
{
    const std::wstring backupPath = std::wstring(kBackupKey) + L"\\" + endpoint;
    Key backup;
    if (backup.open(HKEY_LOCAL_MACHINE, backupPath, KEY_READ) != ERROR_SUCCESS) {
        // Nothing kept (a lost backup): at least the component goes from the device.
        Key fx;
        // Without a backup, only effect values holding exactly the registered CLSID are removed;
        // modes and Disable_SysFx values stay as they are.
        if (!registered.empty() &&
            fx.open(HKEY_LOCAL_MACHINE, fxPath(endpoint), KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
            for (const wchar_t* name : {kEfxName, kMfxName})
                if (isOurs(name, readValue(fx.get(), name), registered))
                    RegDeleteValueW(fx.get(), name);
        return true;
    }
    // The CLSID written, also when the component is no longer registered.
    const auto written = strings(readValue(backup.get(), kComponentKeptName));
    // The registered CLSID is preferred; the kept one is used only when the registration is gone.
    const std::wstring clsid = registered.empty() && !written.empty() ? written[0] : registered;
    Key fx;
    const LSTATUS status = fx.open(HKEY_LOCAL_MACHINE, fxPath(endpoint), KEY_READ | KEY_WRITE);
    if (status == ERROR_SUCCESS) {
        const auto absent = readNames(backup.get(), kAbsentName);
        for (const wchar_t* name : {kEfxName, kMfxName, kEfxModesName, kMfxModesName, kDisableSysFxName}) {
            if (!isOurs(name, readValue(fx.get(), name), clsid))
                continue; // changed by someone else since: theirs now
            const Value kept = readValue(backup.get(), name);
            // Without a kept copy, a value is deleted when it was recorded as absent. An effect
            // name is deleted even without a record, because keep never stores our own CLSID as
            // earlier content. A modes or Disable_SysFx value with no record stays.
            if (kept.present) {
                if (writeValue(fx.get(), name, kept) != ERROR_SUCCESS) {
                    error = L"cannot put back a value of the endpoint's FxProperties key";
                    return false;
                }
            } else if (std::find(absent.begin(), absent.end(), name) != absent.end() || isEffectName(name)) {
                RegDeleteValueW(fx.get(), name);
            }
        }
        DWORD values = 0;
        const Value createdByUs = readValue(backup.get(), kCreatedKeyName);
        // The key is deleted only if the install created it and it now holds no values; the handle
        // is closed before the delete.
        if (createdByUs.present &&
            RegQueryInfoKeyW(fx.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            values == 0) {
            fx.close();
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, fxPath(endpoint).c_str(), kView, 0);
        }
    } else if (status != ERROR_FILE_NOT_FOUND) {
        error = message(L"cannot open the endpoint's FxProperties key", status);
        return false;
    }
    // The endpoint or its key is gone (a removed device): nothing left to put back.
    backup.close();
    // The backup is removed even when the endpoint is gone, so endpointsWithBackup no longer lists
    // it.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, backupPath.c_str(), kView, 0);
    return true;
}

std::vector<std::wstring> endpointsWithBackup()
{
    std::vector<std::wstring> out;
    Key key;
    if (key.open(HKEY_LOCAL_MACHINE, kBackupKey, KEY_READ) != ERROR_SUCCESS)
        return out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        // Enumeration ends at the first failure, normally when there are no more subkeys; size
        // comes back as the name's length without its zero.
        if (RegEnumKeyExW(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out.emplace_back(name, size);
    }
    return out;
}

std::wstring registeredServer(const std::wstring& clsid)
{
    Key key;
    if (key.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\CLSID\\" + clsid + L"\\InprocServer32", KEY_READ) !=
        ERROR_SUCCESS)
        return {};
    // The default value of InprocServer32, the DLL's path; empty when the class or the value is
    // missing.
    const auto s = strings(readValue(key.get(), nullptr));
    return s.empty() ? std::wstring() : s[0];
}

bool unsignedEffectsAllowed()
{
    Key key;
    if (key.open(HKEY_LOCAL_MACHINE, kAudioKey, KEY_READ) != ERROR_SUCCESS)
        return false;
    const Value v = readValue(key.get(), kProtectedName);
    // Only a REG_DWORD of exactly 1 counts; any other value, another type or a missing key gives
    // false.
    return v.present && v.type == REG_DWORD && v.data.size() == 4 && v.data[0] == 1 && v.data[1] == 0 &&
           v.data[2] == 0 && v.data[3] == 0;
}

bool allowUnsignedEffects(std::wstring& error)
{
    Key audio;
    Key settings;
    LSTATUS status = audio.create(HKEY_LOCAL_MACHINE, kAudioKey, KEY_READ | KEY_WRITE);
    if (status == ERROR_SUCCESS)
        status = settings.create(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ | KEY_WRITE);
    if (status != ERROR_SUCCESS) {
        error = message(L"cannot open the audio settings", status);
        return false;
    }
    // Nothing is saved when the value is already 1, so a later restore leaves it as it was found.
    if (!unsignedEffectsAllowed()) {
        // Kept: the value as it was, or an empty REG_NONE for "there was none".
        Value before = readValue(audio.get(), kProtectedName);
        if (!before.present) {
            before.type = REG_NONE;
            before.data.clear();
        }
        // The earlier state is saved only once, so repeated installs keep the value from before
        // the first one.
        if (!readValue(settings.get(), kProtectedKeptName).present)
            writeValue(settings.get(), kProtectedKeptName, before);
    }
    status = writeValue(audio.get(), kProtectedName, dwordValue(1));
    if (status != ERROR_SUCCESS) {
        error = message(L"cannot set DisableProtectedAudioDG", status);
        return false;
    }
    return true;
}

bool restoreUnsignedEffects(std::wstring& error)
{
    Key settings;
    if (settings.open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
        return true;
    const Value kept = readValue(settings.get(), kProtectedKeptName);
    if (!kept.present)
        return true; // it was set before us: it stays
    Key audio;
    LSTATUS status = audio.open(HKEY_LOCAL_MACHINE, kAudioKey, KEY_READ | KEY_WRITE);
    // A kept REG_NONE means the value was absent, so it is deleted; ERROR_FILE_NOT_FOUND from that
    // delete counts as done.
    if (status == ERROR_SUCCESS)
        status = kept.type == REG_NONE ? RegDeleteValueW(audio.get(), kProtectedName)
                                       : writeValue(audio.get(), kProtectedName, kept);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        error = message(L"cannot put back DisableProtectedAudioDG", status);
        return false;
    }
    // The kept record is removed only after the value is back, so a failed restore can be tried
    // again.
    RegDeleteValueW(settings.get(), kProtectedKeptName);
    return true;
}

std::wstring componentClsid()
{
    Key apos;
    if (apos.open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\AudioEngine\\AudioProcessingObjects", KEY_READ) !=
        ERROR_SUCCESS)
        return {};
    wchar_t name[256];
    // Returns the first registered processing object whose FriendlyName matches kComponentName, or
    // an empty string when none does.
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (RegEnumKeyExW(apos.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        Key apo;
        if (apo.open(apos.get(), name, KEY_READ) == ERROR_SUCCESS &&
            holdsText(readValue(apo.get(), L"FriendlyName"), kComponentName))
            return std::wstring(name, size);
    }
    return {};
}

State componentState()
{
    const std::wstring clsid = componentClsid();
    if (clsid.empty())
        return State::NotInstalled;
    const std::wstring server = registeredServer(clsid);
    // NotInstalled when the registration is not found, its DLL file is missing, or the policy
    // value is not 1.
    if (server.empty() || GetFileAttributesW(server.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !unsignedEffectsAllowed())
        return State::NotInstalled;
    // DeviceMissing when an active endpoint lacks the CLSID in both slots, or has a Disable_SysFx
    // that is not a DWORD 0. With no active endpoints, the state is Installed.
    for (const auto& endpoint : activeRenderEndpoints()) {
        if (slotOf(endpoint, clsid) == Slot::None)
            return State::DeviceMissing;
        Key fx;
        if (fx.open(HKEY_LOCAL_MACHINE, fxPath(endpoint), KEY_READ) == ERROR_SUCCESS) {
            const Value sysFx = readValue(fx.get(), kDisableSysFxName);
            if (sysFx.present && !isOurs(kDisableSysFxName, sysFx, clsid))
                return State::DeviceMissing; // every effect of the device switched off
        }
    }
    return State::Installed;
}

} // namespace audioreg
