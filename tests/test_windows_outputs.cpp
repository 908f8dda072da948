// The playback endpoints the real engine.dll reports through its optional exports, against what the
// system's own endpoint enumerator says: Wine makes one endpoint for the ALSA null device of the test's
// own HOME.
#include "engine_api.h"

#include <QLibrary>
#include <QtTest>

#include <windows.h>

#include <mmdeviceapi.h>
#include <propidl.h>

#include <atomic>
#include <cstring>
#include <map>

namespace
{

struct Endpoint {
    QString name;
    bool active = false;
};

// The render endpoints there now and unplugged, by id, and the default one's id.
bool systemEndpoints(std::map<QString, Endpoint>& endpoints, QString& defaultId)
{
    // The property whose value becomes each endpoint's name. Only a VT_LPWSTR value is taken; any
    // other value leaves the name empty, which endpointsAndTheDefault rejects.
    const PROPERTYKEY friendlyName = {
        {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
    // The answer for one render endpoint, as the system's enumerator gives it. active is true only
    // for a state of exactly DEVICE_STATE_ACTIVE, so an unplugged endpoint has false.
    IMMDeviceEnumerator* enumerator = nullptr;
    // Returns false only when no enumerator can be made. Later failures still return true, leaving
    // defaultId empty or the map short, and the caller's emptiness check catches both.
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator))))
        return false;
    IMMDevice* device = nullptr;
    LPWSTR id = nullptr;
    // defaultId is set only when both calls succeed. The device is released whenever it was filled
    // in, even if GetId then failed.
    if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
        SUCCEEDED(device->GetId(&id))) {
        defaultId = QString::fromWCharArray(id);
        CoTaskMemFree(id);
    }
    if (device)
        device->Release();
    IMMDeviceCollection* collection = nullptr;
    UINT count = 0;
    // Asking for unplugged endpoints as well as active ones lets the test check available for
    // both. If enumeration fails, count stays 0 and the loop does nothing.
    if (SUCCEEDED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE | DEVICE_STATE_UNPLUGGED,
                                                 &collection)))
        collection->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
        if (FAILED(collection->Item(i, &device)))
            continue;
        Endpoint endpoint;
        DWORD state = 0;
        endpoint.active = SUCCEEDED(device->GetState(&state)) && state == DEVICE_STATE_ACTIVE;
        IPropertyStore* store = nullptr;
        if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &store))) {
            PROPVARIANT value;
            PropVariantInit(&value);
            if (SUCCEEDED(store->GetValue(friendlyName, &value)) && value.vt == VT_LPWSTR)
                endpoint.name = QString::fromWCharArray(value.pwszVal);
            PropVariantClear(&value);
            store->Release();
        }
        // Endpoints are keyed by their id string; one whose id can't be read is left out of the
        // map.
        if (SUCCEEDED(device->GetId(&id))) {
            endpoints[QString::fromWCharArray(id)] = endpoint;
            CoTaskMemFree(id);
        }
        device->Release();
    }
    if (collection)
        collection->Release();
    enumerator->Release();
    return true;
}

// The watch callback: context must point to the std::atomic<int> registered with it, and each call
// adds one.
void ENGINE_CALL count(void* context)
{
    ++*static_cast<std::atomic<int>*>(context);
}

} // namespace

class TestWindowsOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sets up COM on the test thread so that CoCreateInstance in systemEndpoints works;
        // cleanupTestCase undoes it.
        QVERIFY(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        library_.setFileName(QCoreApplication::applicationDirPath() + "/engine.dll");
        QVERIFY2(library_.load(), qPrintable(library_.errorString()));
        start_ = reinterpret_cast<start_engine_fn>(library_.resolve("start_engine"));
        stop_ = reinterpret_cast<stop_engine_fn>(library_.resolve("stop_engine"));
        list_ = reinterpret_cast<list_outputs_fn>(library_.resolve("list_outputs"));
        watch_ = reinterpret_cast<watch_outputs_fn>(library_.resolve("watch_outputs"));
        // All four exports must resolve, so that no test calls a null pointer.
        QVERIFY(start_ && stop_ && list_ && watch_);
    }

    void cleanupTestCase() { CoUninitialize(); }

    void endpointsAndTheDefault()
    {
        std::map<QString, Endpoint> expected;
        QString defaultId;
        QVERIFY(systemEndpoints(expected, defaultId));
        QVERIFY2(!expected.empty() && !defaultId.isEmpty(),
                 "Wine made no playback endpoint (is HOME's .asoundrc the null device?)");

        std::atomic<int> calls{0};
        // The watcher is registered before starting, so the notification that follows the first
        // enumeration is counted.
        watch_(&count, &calls);
        QCOMPARE(list_(nullptr, 0), -1); // not started
        // An all-zero record with only active set is the single profile the engine starts with.
        ProfileRecord record;
        std::memset(&record, 0, sizeof record);
        record.active = 1;
        start_(&record);
        QVERIFY(QTest::qWaitFor([&] { return list_(nullptr, 0) >= 0; }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 5000)); // told that it knows them now

        std::vector<OutputRecord> records(expected.size() + 1);
        // The buffer has room for one record more than the system reports, and the returned count
        // must equal the system's count exactly.
        QCOMPARE(list_(records.data(), int(records.size())), int(expected.size()));
        QSet<QString> listed;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const OutputRecord& output = records[i];
            const QString id = QString::fromUtf8(output.id);
            qInfo("%s \"%s\" current %d available %d", output.id, output.description, output.current,
                  output.available);
            // Each listed id must be known to the system and appear only once; with the counts
            // equal, the two sets match.
            QVERIFY2(expected.count(id) && !listed.contains(id), qPrintable(id));
            listed.insert(id);
            QCOMPARE(QString::fromUtf8(output.description), expected[id].name);
            QVERIFY(!expected[id].name.isEmpty());
            QCOMPARE(output.available, expected[id].active ? 1 : 0);
            QCOMPARE(output.current, id == defaultId ? 1 : 0);
        }

        // Unregistered while calls is still in scope, since the callback writes through its
        // address.
        watch_(nullptr, nullptr);
        stop_();
        QCOMPARE(list_(nullptr, 0), -1);
    }

private:
    // Keeps engine.dll loaded for the test object's lifetime; the resolved pointers below are only
    // valid while it stays loaded.
    QLibrary library_;
    start_engine_fn start_ = nullptr;
    stop_engine_fn stop_ = nullptr;
    list_outputs_fn list_ = nullptr;
    watch_outputs_fn watch_ = nullptr;
};

QTEST_GUILESS_MAIN(TestWindowsOutputs)
#include "test_windows_outputs.moc"
