/*
 * Lists the Windows render endpoints as OutputInfo records and keeps KnownOutputs current from a
 * worker thread. run() creates the device enumerator, registers a NotificationClient and publishes
 * a first list. It then waits on two events: stop_, set by stop(), and the client's auto-reset
 * change event, set from Windows' notification thread. After each change it waits kGatherMs more,
 * unless stopped, and publishes a fresh list. ComPtr and the string helpers release COM memory and
 * references on every return path.
 */
#include "playback_endpoints.h"

#include "known_outputs.h"

#include <mmdeviceapi.h>
#include <propidl.h>

#include <atomic>
#include <optional>

namespace
{

// How long after Windows told of a change the endpoints are listed: a burst is listed once.
constexpr DWORD kGatherMs = 30;

// PKEY_Device_FriendlyName ("Speakers (Realtek High Definition Audio)").
const PROPERTYKEY kFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// A minimal owner of one COM reference: it releases on destruction and cannot be copied.
template <class T> struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    // Hands out the raw slot for out-parameters without releasing the old pointer, so it is only
    // filled while still empty.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

std::string utf8(const wchar_t* text)
{
    if (!text || !*text)
        return {};
    // The size counts the terminator: for L"abc" it is 4, the buffer gets 4 bytes, and the resize
    // trims it to 3.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(std::size_t(size - 1));
    return out;
}

std::string idOf(IMMDevice* device)
{
    LPWSTR id = nullptr;
    if (FAILED(device->GetId(&id)) || !id)
        return {};
    std::string out = utf8(id);
    CoTaskMemFree(id);
    return out;
}

std::string friendlyName(IMMDevice* device)
{
    ComPtr<IPropertyStore> store;
    if (FAILED(device->OpenPropertyStore(STGM_READ, &store)))
        return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    std::string name;
    // Only a wide-string value is taken. Any other type leaves the name empty, and the caller then
    // falls back to the id.
    if (SUCCEEDED(store->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR)
        name = utf8(value.pwszVal);
    PropVariantClear(&value);
    return name;
}

// The render endpoints there now and unplugged; nothing when Windows cannot list them.
OutputList listEndpoints(IMMDeviceEnumerator* enumerator)
{
    ComPtr<IMMDeviceCollection> collection;
    if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE | DEVICE_STATE_UNPLUGGED,
                                              &collection)))
        return std::nullopt;
    std::string current;
    ComPtr<IMMDevice> defaultDevice;
    if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &defaultDevice)))
        current = idOf(defaultDevice.p);
    UINT count = 0;
    // If GetCount fails, count stays 0 and an empty list is published rather than nothing.
    collection->GetCount(&count);
    std::vector<OutputInfo> outputs;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> device;
        if (FAILED(collection->Item(i, &device)))
            continue;
        OutputInfo output;
        output.id = idOf(device.p);
        // An endpoint without an id cannot be matched to a profile, so it is left out.
        if (output.id.empty())
            continue;
        output.description = friendlyName(device.p);
        if (output.description.empty())
            output.description = output.id;
        DWORD state = 0;
        // Only an exactly ACTIVE state counts as available; an unplugged endpoint is listed but
        // marked unavailable.
        output.available = SUCCEEDED(device->GetState(&state)) && state == DEVICE_STATE_ACTIVE;
        output.current = output.id == current;
        outputs.push_back(std::move(output));
    }
    return outputs;
}

// Told by Windows, on a thread of its own, of every change of the endpoints; wakes the lister.
class NotificationClient final : public IMMNotificationClient
{
public:
    // Auto-reset: several notifications before the lister waits collapse into one wake, and the
    // wait itself clears the event.
    NotificationClient() : changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    HANDLE changed() const { return changed_; }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
            *object = static_cast<IMMNotificationClient*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return wake(); }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return wake(); }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return wake(); }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override
    {
        // Only the default console render endpoint decides the current output, so other flows and
        // roles wake nothing.
        return flow == eRender && role == eConsole ? wake() : S_OK;
    }
    // A friendly name renamed in the sound settings is a change too.
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) override
    {
        return key.fmtid == kFriendlyName.fmtid && key.pid == kFriendlyName.pid ? wake() : S_OK;
    }

private:
    // Private, so only the last Release() destroys the object.
    ~NotificationClient()
    {
        if (changed_)
            CloseHandle(changed_);
    }
    HRESULT wake()
    {
        SetEvent(changed_);
        return S_OK;
    }

    HANDLE changed_;
    // Starts at 1 for the creator's reference, which run() drops with client->Release().
    std::atomic<ULONG> references_{1};
};

} // namespace

PlaybackEndpoints::PlaybackEndpoints(KnownOutputs& known)
    : known_(known), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// The thread waits on stop_, so it is joined before the handle is closed.
PlaybackEndpoints::~PlaybackEndpoints()
{
    stop();
    if (stop_)
        CloseHandle(stop_);
}

void PlaybackEndpoints::start()
{
    // Calling start() twice does nothing, and so does calling it after stop_ could not be created.
    if (thread_.joinable() || !stop_)
        return;
    // stop_ is manual-reset and stays set after a stop(). Without this reset, a restarted thread
    // would exit at its first wait.
    ResetEvent(stop_);
    thread_ = std::thread([this] { run(); });
}

void PlaybackEndpoints::stop()
{
    if (!thread_.joinable())
        return;
    SetEvent(stop_);
    thread_.join();
}

void PlaybackEndpoints::run()
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        // Created even when the enumerator fails, so both branches end at the same Release().
        auto* client = new NotificationClient;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                       __uuidof(IMMDeviceEnumerator),
                                       reinterpret_cast<void**>(&enumerator))) &&
            client->changed()) {
            const bool registered = SUCCEEDED(enumerator->RegisterEndpointNotificationCallback(client));
            known_.publish(listEndpoints(enumerator.p));
            const HANDLE events[] = {stop_, client->changed()};
            // Returns WAIT_OBJECT_0 + 1 only for a change. A stop, or a failed wait, ends the
            // loop.
            while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
                // Changes that arrive during these 30 ms leave the event set again, so they cause
                // at most one more listing.
                if (WaitForSingleObject(stop_, kGatherMs) == WAIT_OBJECT_0)
                    break;
                known_.publish(listEndpoints(enumerator.p));
            }
            if (registered)
                enumerator->UnregisterEndpointNotificationCallback(client);
        } else {
            // Keeps the thread alive until stop(), so stop() always joins the same way.
            WaitForSingleObject(stop_, INFINITE); // without endpoints to list, the list stays unknown
        }
        client->Release();
    }
    // S_FALSE also counts as success here, so every successful initialization is balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
}
