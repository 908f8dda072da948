// The audio component as the Windows audio service sees it: its registration, its COM object, the
// initialization structures and modes, the formats, the order of the calls, and the sound it gives back
// (bit for bit where it must not shape, the engine's designed response where it shapes).
#include "apo/apo_host.h"
#include "eq_design.h"
#include "stream_processor.h"

#include <QtTest>

#include <functional>

namespace
{

// Formats a GUID in the braced upper-case form that the registry keys and the published
// identifiers use; the text takes 38 characters plus the terminator, so 40 wide characters always
// fit.
std::wstring guidText(REFGUID g)
{
    wchar_t text[40];
    StringFromGUID2(g, text, 40);
    return text;
}

// Reads a value under HKEY_LOCAL_MACHINE; a null name reads the key's default value. A missing key
// or value gives an invalid QVariant, which registration() relies on to see that unregistering
// removed the entry. A DWORD comes back as uint so that it compares equal to the uint
// expectations; any other type is read as wide text. A value larger than 2048 bytes makes
// RegGetValueW fail and so also reads as missing.
QVariant registryValue(const std::wstring& key, const wchar_t* name)
{
    BYTE data[2048];
    DWORD type = 0, size = sizeof data;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
        return {};
    if (type == REG_DWORD)
        return QVariant(uint(*reinterpret_cast<DWORD*>(data)));
    return QString::fromWCharArray(reinterpret_cast<wchar_t*>(data));
}

// The COM class key; its InprocServer32 subkey names the module that COM loads for the class.
const std::wstring kClassKey = L"Software\\Classes\\CLSID\\" + guidText(CLSID_KvorEqualizerApo);
// The audio engine's entry for the same class, which holds the processing object's properties.
const std::wstring kApoKey =
    L"Software\\Classes\\AudioEngine\\AudioProcessingObjects\\" + guidText(CLSID_KvorEqualizerApo);

// Compares the stored bits rather than float values, so 0 and -0, or two different NaNs, count as
// different; vectors of different sizes are never the same.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Interleaved frames: channel c carries a 150 + 400·c Hz tone of amplitude 0.2 (channel 0 at 150
// Hz, channel 7 at 2950 Hz) plus a small term that depends only on n. Every call with the same
// arguments gives the same samples, so a processed copy can be compared with an untouched one or
// with the engine's output.
std::vector<float> testSignal(UINT32 channels, float rate, std::size_t frames)
{
    std::vector<float> out(frames * channels);
    for (std::size_t n = 0; n < frames; ++n)
        for (UINT32 c = 0; c < channels; ++c) // a different tone on each channel, and a little noise
            out[n * channels + c] = float(0.2 * std::sin(2 * M_PI * (150.0 + 400.0 * c) * double(n) / rate) +
                                          0.01 * std::sin(double(n * n % 9973)));
    return out;
}

// The periods of the tests: single frames, odd sizes, the audio engine's usual 10 ms and the largest.
const UINT32 kPeriods[] = {1, 2, 3, 7, 64, 441, 480, 1000, 1024, 4096};

using Setup = std::function<void()>;
using Damage = std::function<void(std::vector<BYTE>&)>;

} // namespace

// Declared as metatypes so that they can be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(GUID)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Levels)

class TestApoComponent : public QObject
{
    Q_OBJECT
    QTemporaryDir channel_;

private slots:
    // prepareComponent answers with an empty string on success and otherwise with a reason, which
    // then stops the whole test case.
    void initTestCase()
    {
        const QString failed = prepareComponent(channel_);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // Ends the thread's use of COM after the last test has run.
    void cleanupTestCase() { CoUninitialize(); }

    // With the channel file removed, each test starts with no panel profile; a test that needs one
    // writes it itself.
    void cleanup() { QFile::remove(ChannelWriter::file()); }

    // The identifiers of our declarations against the values Windows publishes for them.
    void interfaceIds_data()
    {
        // Each row pairs an identifier declared in the code with its published text form.
        QTest::addColumn<GUID>("id");
        QTest::addColumn<QString>("published");
        QTest::newRow("IAudioProcessingObject")
            << IID_IAudioProcessingObject << "{FD7F2B29-24D0-4B5C-B177-592C39F9CA10}";
        QTest::newRow("IAudioProcessingObjectRT")
            << IID_IAudioProcessingObjectRT << "{9E1D6A6D-DDBC-4E95-A4C7-AD64BA37846C}";
        QTest::newRow("IAudioProcessingObjectConfiguration")
            << IID_IAudioProcessingObjectConfiguration << "{0E5ED805-ABA6-49C3-8F9A-2B8C889C4FA8}";
        QTest::newRow("IAudioSystemEffects")
            << IID_IAudioSystemEffects << "{5FA00F27-ADD6-499A-8A9D-6B98521FA75B}";
        QTest::newRow("IAudioSystemEffects2")
            << IID_IAudioSystemEffects2 << "{BAFE99D2-7436-44CE-9E0E-4D89AFBFFF56}";
        QTest::newRow("IAudioMediaType") << IID_IAudioMediaType << "{4E997F73-B71F-4798-873B-ED7DFCF15B4D}";
        QTest::newRow("mode default")
            << AUDIO_SIGNALPROCESSINGMODE_DEFAULT << "{C18E2F7E-933D-4965-B7D1-1EEF228D2AF3}";
        QTest::newRow("mode raw") << AUDIO_SIGNALPROCESSINGMODE_RAW
                                  << "{9E90EA20-B493-4FD1-A1A8-7E1361A956CF}";
        QTest::newRow("mode communications")
            << AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS << "{98951333-B9CD-48B1-A0A3-FF40682D73F7}";
        QTest::newRow("mode speech") << AUDIO_SIGNALPROCESSINGMODE_SPEECH
                                     << "{FC1CFC9B-B9D6-4CFA-B5E0-4BB2166878B2}";
        QTest::newRow("mode media") << AUDIO_SIGNALPROCESSINGMODE_MEDIA
                                    << "{4780004E-7133-41D8-8C74-660DADD2C0EE}";
        QTest::newRow("mode movie") << AUDIO_SIGNALPROCESSINGMODE_MOVIE
                                    << "{B26FEB0D-EC94-477C-9494-D1AB8E753F6E}";
        QTest::newRow("mode notification")
            << AUDIO_SIGNALPROCESSINGMODE_NOTIFICATION << "{9CF2A70B-F377-403B-BD6B-360863E0355C}";
        QTest::newRow("equalizer effect")
            << AUDIO_EFFECT_TYPE_EQUALIZER << "{6F64ADC3-8211-11E2-8C70-2C27D7F001FA}";
        QTest::newRow("float samples") << KVOR_SUBTYPE_IEEE_FLOAT << "{00000003-0000-0010-8000-00AA00389B71}";
    }

    // Comparing the text form catches a declaration that differs in any byte.
    void interfaceIds()
    {
        QFETCH(GUID, id);
        QFETCH(QString, published);
        QCOMPARE(QString::fromStdWString(guidText(id)), published);
    }

    // DllRegisterServer writes the class and the audio engine's entry; COM then creates the object from
    // the registry; DllUnregisterServer removes both and COM no longer finds it.
    void registration()
    {
        using Entry = HRESULT(WINAPI*)();
        // Both entry points are resolved from the same module that the other tests load objects
        // from.
        const auto reg = ApoModule::instance().entry<Entry>("DllRegisterServer");
        const auto unreg = ApoModule::instance().entry<Entry>("DllUnregisterServer");
        QVERIFY(reg && unreg);
        // Registering an already registered component must succeed too.
        QCOMPARE(reg(), S_OK);
        QCOMPARE(reg(), S_OK); // again: a repair

        QCOMPARE(registryValue(kClassKey, nullptr).toString(), QString("KVOR Sound Equalizer"));
        // The server path must be exactly the module the test loaded, so that CoCreateInstance
        // below reaches the same code.
        QCOMPARE(registryValue(kClassKey + L"\\InprocServer32", nullptr).toString(),
                 QString::fromStdWString(ApoModule::instance().path()));
        QCOMPARE(registryValue(kClassKey + L"\\InprocServer32", L"ThreadingModel").toString(),
                 QString("Both"));
        // DWORD values are written as uint and strings as text, to match what registryValue
        // returns. values[4] is read again further down for the Flags check, so the order of this
        // list matters.
        const std::pair<const wchar_t*, QVariant> values[] = {
            {L"FriendlyName", "KVOR Sound Equalizer"},
            {L"Copyright", "KVOR"},
            {L"MajorVersion", uint(KVOR_VERSION_MAJOR)},
            {L"MinorVersion", uint(KVOR_VERSION_MINOR)},
            {L"Flags", uint(APO_FLAG_DEFAULT | APO_FLAG_INPLACE)},
            {L"MinInputConnections", 1u},
            {L"MaxInputConnections", 1u},
            {L"MinOutputConnections", 1u},
            {L"MaxOutputConnections", 1u},
            {L"MaxInstances", 0xFFFFFFFFu},
            {L"NumAPOInterfaces", 1u},
            {L"APOInterface0", "{FD7F2B29-24D0-4B5C-B177-592C39F9CA10}"},
        };
        // A mismatch names the value that differed.
        for (const auto& [name, expected] : values)
            QVERIFY2(registryValue(kApoKey, name) == expected, qPrintable(QString::fromWCharArray(name)));

        // The same through GetRegistrationProperties.
        IAudioProcessingObject* apo = nullptr;
        // This succeeds only because the registration above made the class known to COM.
        QCOMPARE(CoCreateInstance(CLSID_KvorEqualizerApo, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo)),
                 S_OK);
        APO_REG_PROPERTIES* props = nullptr;
        // The properties are allocated by the component with the COM task allocator and are freed
        // with CoTaskMemFree below.
        QCOMPARE(apo->GetRegistrationProperties(&props), S_OK);
        QVERIFY(props->clsid == CLSID_KvorEqualizerApo);
        QCOMPARE(QString::fromWCharArray(props->szFriendlyName), QString("KVOR Sound Equalizer"));
        QCOMPARE(uint(props->Flags), values[4].second.toUInt());
        QCOMPARE(props->u32NumAPOInterfaces, 1u);
        QVERIFY(props->iidAPOInterfaceList[0] == IID_IAudioProcessingObject);
        CoTaskMemFree(props);
        apo->Release();

        // After unregistering, neither key may hold its values and COM must no longer find the
        // class.
        QCOMPARE(unreg(), S_OK);
        QVERIFY(!registryValue(kApoKey, L"FriendlyName").isValid());
        QVERIFY(!registryValue(kClassKey + L"\\InprocServer32", nullptr).isValid());
        QCOMPARE(CoCreateInstance(CLSID_KvorEqualizerApo, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAudioProcessingObject, reinterpret_cast<void**>(&apo)),
                 REGDB_E_CLASSNOTREG);
        // A second unregister with nothing left to remove must still report success.
        QCOMPARE(unreg(), S_OK); // nothing left to remove is no failure
    }

    // One object behind every interface; what it is not, it says so.
    void interfaces()
    {
        // The object is created straight from the loaded module, without going through the
        // registry.
        IAudioProcessingObject* apo = ApoModule::instance().create();
        QVERIFY(apo);
        // COM requires the IUnknown obtained through any interface to be the same pointer; each
        // query adds a reference, and the loop releases both of them.
        IUnknown* identity = query<IUnknown>(apo, IID_IUnknown);
        for (const IID& iid :
             {IID_IAudioProcessingObject, IID_IAudioProcessingObjectRT,
              IID_IAudioProcessingObjectConfiguration, IID_IAudioSystemEffects, IID_IAudioSystemEffects2}) {
            IUnknown* i = query<IUnknown>(apo, iid);
            QVERIFY(i);
            QCOMPARE(query<IUnknown>(i, IID_IUnknown), identity);
            identity->Release();
            i->Release();
        }
        // The out-parameter starts out pointing at itself, so a call that leaves it alone can be
        // told apart from one that sets it to null, as E_NOINTERFACE requires.
        void* other = &other;
        QCOMPARE(apo->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
        QCOMPARE(other, nullptr);
        identity->Release();
        // A count of 0 means every reference the test took was given back and the object is gone.
        QCOMPARE(apo->Release(), 0ul);

        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        // A class id other than the component's is refused before any factory is made.
        const auto getClass = ApoModule::instance().entry<GetClassObject>("DllGetClassObject");
        IClassFactory* factory = nullptr;
        QCOMPARE(getClass(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                 CLASS_E_CLASSNOTAVAILABLE);
        QCOMPARE(getClass(CLSID_KvorEqualizerApo, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                 S_OK);
        IUnknown* aggregated = nullptr;
        // Any non-null outer object asks for aggregation, which the factory refuses.
        QCOMPARE(factory->CreateInstance(identity, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
                 CLASS_E_NOAGGREGATION);
        // The factory itself is not an interface of the object it makes.
        QCOMPARE(factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&aggregated)),
                 E_NOINTERFACE);
        factory->Release();

        using CanUnload = HRESULT(WINAPI*)();
        // DllCanUnloadNow reports S_OK only while no object of the module is alive; one live
        // object turns it to S_FALSE.
        QCOMPARE(ApoModule::instance().entry<CanUnload>("DllCanUnloadNow")(), S_OK);
        apo = ApoModule::instance().create();
        QCOMPARE(ApoModule::instance().entry<CanUnload>("DllCanUnloadNow")(), S_FALSE);
        apo->Release();
    }

    // kind picks the first, second or third initialization structure; effects is how many effects
    // GetEffectsList must then report. The error rows keep 1 because a refused Initialize leaves
    // the object in its default mode.
    void initialize_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<GUID>("mode");
        QTest::addColumn<bool>("discovery");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<HRESULT>("result");
        QTest::addColumn<UINT>("effects");
        using D = Damage;
        const D none = [](std::vector<BYTE>&) {};
        const GUID def = AUDIO_SIGNALPROCESSINGMODE_DEFAULT, raw = AUDIO_SIGNALPROCESSINGMODE_RAW;
        QTest::newRow("first structure") << 1 << def << false << none << S_OK << 1u;
        QTest::newRow("second, default mode") << 2 << def << false << none << S_OK << 1u;
        QTest::newRow("second, raw mode") << 2 << raw << false << none << S_OK << 0u;
        QTest::newRow("second, communications")
            << 2 << AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS << false << none << S_OK << 1u;
        QTest::newRow("second, discovery") << 2 << def << true << none << S_OK << 1u;
        QTest::newRow("third, media mode")
            << 3 << AUDIO_SIGNALPROCESSINGMODE_MEDIA << false << none << S_OK << 1u;
        QTest::newRow("third, raw mode") << 3 << raw << false << none << S_OK << 0u;
        // Flips one bit of byte 4; the row expects the component to answer that the structure
        // names another class.
        QTest::newRow("another class") << 2 << def << false << D([](std::vector<BYTE>& d) { d[4] ^= 1; })
                                       << APOERR_INVALID_APO_CLSID << 1u;
        // Adds 4 to the first byte, which the row name calls the size field, so it no longer
        // agrees with the structure.
        QTest::newRow("size field differs")
            << 2 << def << false << D([](std::vector<BYTE>& d) { d[0] += 4; }) << E_INVALIDARG << 1u;
        // Grows the buffer by 8 bytes and writes the new length into the first byte, so size and
        // length agree but no known structure has that size.
        QTest::newRow("unknown size") << 2 << def << false << D([](std::vector<BYTE>& d) {
            d.resize(d.size() + 8);
            d[0] = BYTE(d.size());
        }) << E_INVALIDARG << 1u;
        // Four bytes are too few to hold a header.
        QTest::newRow("shorter than a header")
            << 2 << def << false << D([](std::vector<BYTE>& d) { d.resize(4); }) << E_INVALIDARG << 1u;
        // An empty buffer is passed as a null pointer (see initialize), which must give E_POINTER.
        QTest::newRow("no data") << 2 << def << false << D([](std::vector<BYTE>& d) { d.clear(); })
                                 << E_POINTER << 1u;
    }

    // Every structure size and mode, and the errors; a second Initialize is refused; RAW reports no
    // effect.
    void initialize()
    {
        QFETCH(int, kind);
        QFETCH(GUID, mode);
        QFETCH(bool, discovery);
        QFETCH(Damage, damage);
        QFETCH(HRESULT, result);
        QFETCH(UINT, effects);
        IAudioProcessingObject* apo = ApoModule::instance().create();
        std::vector<BYTE> data = initData(kind, mode, discovery);
        damage(data);
        // An empty vector is handed over as nullptr rather than as the pointer of an empty vector.
        QCOMPARE(apo->Initialize(UINT32(data.size()), data.empty() ? nullptr : data.data()), result);
        // A second Initialize is checked only after a successful first one.
        if (result == S_OK) {
            std::vector<BYTE> again = initData(kind, mode, discovery);
            QCOMPARE(apo->Initialize(UINT32(again.size()), again.data()), APOERR_ALREADY_INITIALIZED);
        }
        auto* effects2 = query<IAudioSystemEffects2>(apo, IID_IAudioSystemEffects2);
        GUID* list = nullptr;
        // 99 is not a valid answer, so a call that never writes the count fails the comparison.
        UINT count = 99;
        QCOMPARE(effects2->GetEffectsList(&list, &count, nullptr), S_OK);
        QCOMPARE(count, effects);
        // With no effects the list must come back null, and otherwise hold the equalizer effect
        // first.
        QCOMPARE(list == nullptr, effects == 0);
        if (list)
            QVERIFY(list[0] == AUDIO_EFFECT_TYPE_EQUALIZER);
        CoTaskMemFree(list);
        // A missing list pointer must be refused even though the count pointer is valid.
        QCOMPARE(effects2->GetEffectsList(nullptr, &count, nullptr), E_POINTER);
        effects2->Release();
        QCOMPARE(apo->Release(), 0ul);
    }

    // opposite selects the format offered for the other side: nullptr, a copy of the requested
    // one, or 2 channels at 48 kHz float.
    void formats_data()
    {
        QTest::addColumn<UINT32>("channels");
        QTest::addColumn<float>("rate");
        QTest::addColumn<bool>("pcm");
        QTest::addColumn<UINT32>("bits");
        QTest::addColumn<int>("opposite"); // 0 none, 1 the same, 2 another float format
        QTest::addColumn<HRESULT>("result");
        QTest::newRow("stereo 48 kHz") << 2u << 48000.f << false << 32u << 0 << S_OK;
        QTest::newRow("mono 44.1 kHz") << 1u << 44100.f << false << 32u << 0 << S_OK;
        QTest::newRow("7.1 at 192 kHz") << 8u << 192000.f << false << 32u << 0 << S_OK;
        QTest::newRow("5.1 at 96 kHz, same opposite") << 6u << 96000.f << false << 32u << 1 << S_OK;
        QTest::newRow("passed: 16 kHz headset") << 1u << 16000.f << false << 32u << 0 << S_OK;
        QTest::newRow("passed: 12 channels") << 12u << 48000.f << false << 32u << 0 << S_OK;
        QTest::newRow("passed: 384 kHz") << 2u << 384000.f << false << 32u << 0 << S_OK;
        // The opposite side is 48 kHz while 44.1 kHz is requested; since the component converts
        // nothing, it answers S_FALSE and suggests the opposite format.
        QTest::newRow("other opposite") << 2u << 44100.f << false << 32u << 2 << S_FALSE;
        QTest::newRow("16-bit integer") << 2u << 48000.f << true << 16u << 0 << APOERR_FORMAT_NOT_SUPPORTED;
        QTest::newRow("24-bit integer") << 2u << 48000.f << true << 24u << 0 << APOERR_FORMAT_NOT_SUPPORTED;
        QTest::newRow("64-bit float") << 2u << 48000.f << false << 64u << 0 << APOERR_FORMAT_NOT_SUPPORTED;
        QTest::newRow("no channel") << 0u << 48000.f << false << 32u << 0 << APOERR_FORMAT_NOT_SUPPORTED;
        QTest::newRow("beyond any rate")
            << 2u << 768000.f << false << 32u << 0 << APOERR_FORMAT_NOT_SUPPORTED;
    }

    // Input and output alike: a float format is taken as it is (and referenced), another float format
    // on the other side is suggested instead (this component converts nothing), integers are refused
    // and the answer pointer is left alone.
    void formats()
    {
        QFETCH(UINT32, channels);
        QFETCH(float, rate);
        QFETCH(bool, pcm);
        QFETCH(UINT32, bits);
        QFETCH(int, opposite);
        QFETCH(HRESULT, result);
        IAudioProcessingObject* apo = ApoModule::instance().create();
        using Method = HRESULT (STDMETHODCALLTYPE IAudioProcessingObject::*)(
            IAudioMediaType*, IAudioMediaType*, IAudioMediaType**);
        for (Method method : {&IAudioProcessingObject::IsInputFormatSupported,
                              &IAudioProcessingObject::IsOutputFormatSupported}) {
            // A fresh set of formats for each method, so the reference counts start at 1 on every
            // pass.
            MediaType requested(channels, rate, pcm ? KVOR_SUBTYPE_PCM : KVOR_SUBTYPE_IEEE_FLOAT, bits);
            MediaType same(channels, rate), other(2, 48000);
            IAudioMediaType* oppositeFormat = opposite == 0 ? nullptr : opposite == 1 ? &same : &other;
            // A pointer to its own address marks the answer as untouched; no real format can have
            // that address.
            IAudioMediaType* marker = reinterpret_cast<IAudioMediaType*>(&marker);
            IAudioMediaType* supported = marker;
            QCOMPARE((apo->*method)(oppositeFormat, &requested, &supported), result);
            // Whichever format is handed back must carry one added reference, giving a count of 2;
            // a refusal adds none.
            if (result == S_OK) {
                QCOMPARE(supported, static_cast<IAudioMediaType*>(&requested));
                QCOMPARE(requested.refs(), 2ul);
            } else if (result == S_FALSE) {
                QCOMPARE(supported, static_cast<IAudioMediaType*>(&other));
                QCOMPARE(other.refs(), 2ul);
            } else {
                QCOMPARE(supported, marker);
                QCOMPARE(requested.refs(), 1ul);
            }
            // A missing requested format or a missing answer pointer is refused before anything
            // else is looked at.
            QCOMPARE((apo->*method)(nullptr, nullptr, &supported), E_POINTER);
            QCOMPARE((apo->*method)(nullptr, &requested, nullptr), E_POINTER);
        }
        apo->Release();
    }

    // overlap counts samples, not frames: with 2 channels, 2 samples put the output one frame into
    // the input, and 960 samples put it right after the input's 480 frames.
    void lockErrors_data()
    {
        QTest::addColumn<bool>("initialize");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<float>("outRate");
        QTest::addColumn<UINT32>("outFrames");
        QTest::addColumn<int>("overlap"); // the output buffer starts this many samples after the input's
        QTest::addColumn<HRESULT>("result");
        QTest::newRow("fine") << true << 1 << 48000.f << 480u << 0 << S_OK;
        QTest::newRow("not initialized") << false << 1 << 48000.f << 480u << 0 << APOERR_NOT_INITIALIZED;
        QTest::newRow("two inputs") << true << 2 << 48000.f << 480u << 0 << APOERR_NUM_CONNECTIONS_INVALID;
        QTest::newRow("no input") << true << 0 << 48000.f << 480u << 0 << APOERR_NUM_CONNECTIONS_INVALID;
        QTest::newRow("rates differ")
            << true << 1 << 44100.f << 480u << 0 << APOERR_INVALID_CONNECTION_FORMAT;
        QTest::newRow("output smaller")
            << true << 1 << 48000.f << 479u << 0 << APOERR_INVALID_OUTPUT_MAXFRAMECOUNT;
        QTest::newRow("buffers overlap") << true << 1 << 48000.f << 480u << 2 << APOERR_BUFFERS_OVERLAP;
        QTest::newRow("buffers apart") << true << 1 << 48000.f << 480u << 960 << S_OK;
    }

    // LockForProcess checks the state, the connections and the formats; a locked object refuses a second
    // lock and an unlocked one a second unlock.
    void lockErrors()
    {
        QFETCH(bool, initialize);
        QFETCH(int, inputs);
        QFETCH(float, outRate);
        QFETCH(UINT32, outFrames);
        QFETCH(int, overlap);
        QFETCH(HRESULT, result);
        IAudioProcessingObject* apo = ApoModule::instance().create();
        auto* config =
            query<IAudioProcessingObjectConfiguration>(apo, IID_IAudioProcessingObjectConfiguration);
        if (initialize) {
            std::vector<BYTE> init = initData(2);
            QCOMPARE(apo->Initialize(UINT32(init.size()), init.data()), S_OK);
        }
        // 480 frames × 2 channels × 3 leaves room for the input plus an output shifted by up to
        // 960 samples.
        std::vector<float> buffer(480 * 2 * 3);
        MediaType inFormat(2, 48000), outFormat(2, outRate);
        // An external buffer of at most 480 frames in the given format; the last field is left 0.
        APO_CONNECTION_DESCRIPTOR in{APO_CONNECTION_BUFFER_TYPE_EXTERNAL, UINT_PTR(buffer.data()), 480,
                                     &inFormat, 0};
        APO_CONNECTION_DESCRIPTOR out{APO_CONNECTION_BUFFER_TYPE_EXTERNAL,
                                      UINT_PTR(buffer.data() + (overlap ? overlap : 0)), outFrames,
                                      &outFormat, 0};
        // The same descriptor twice, so that an input count of 2 can be passed; a count of 0 uses
        // none of them.
        APO_CONNECTION_DESCRIPTOR* ins[] = {&in, &in};
        APO_CONNECTION_DESCRIPTOR* outs[] = {&out};
        QCOMPARE(config->LockForProcess(UINT32(inputs), ins, 1, outs), result);
        // After a good lock the channel count comes from the locked format; a second lock is
        // refused until the unlock.
        if (result == S_OK) {
            UINT32 channels = 0;
            QCOMPARE(apo->GetInputChannelCount(&channels), S_OK);
            QCOMPARE(channels, 2u);
            QCOMPARE(config->LockForProcess(1, ins, 1, outs), APOERR_APO_LOCKED);
            QCOMPARE(config->UnlockForProcess(), S_OK);
        }
        // Whether it was never locked or has just been unlocked, a further unlock is refused.
        QCOMPARE(config->UnlockForProcess(), APOERR_ALREADY_UNLOCKED);
        // A null input list gives E_POINTER only on an initialized object; on an uninitialized one
        // the state check answers first.
        QCOMPARE(config->LockForProcess(1, nullptr, 1, outs),
                 initialize ? E_POINTER : APOERR_NOT_INITIALIZED);
        config->Release();
        apo->Release();
    }

    // APOProcess outside a lock leaves the buffers alone. Silence in stays silence out, flagged so,
    // except while the filters ring on after sound; flags and frame counts pass on.
    void bufferFlags()
    {
        // The first level is the overall gain, as bandGains reads it, and the two levels that
        // follow differ from the rest, so the profile shapes something.
        ChannelWriter::write(Levels{12, 0, 0, 12, 12, 12, 12, 12, 12, 12, 12});
        HostedApo host;
        QVERIFY(host.ok());
        // Locking and then unlocking leaves an object that has already seen a format but is not
        // locked.
        QCOMPARE(host.lock(2, 48000, 480, false), S_OK);
        host.unlock();
        std::vector<float> samples(960, 0.25f);
        const std::vector<float> before = samples;
        // While unlocked, process writes nothing and reports an invalid buffer with 0 frames.
        host.process(samples.data(), 480); // not locked: nothing written
        QCOMPARE(host.lastFlags(), BUFFER_INVALID);
        QCOMPARE(host.lastFrames(), 0u);

        QCOMPARE(host.lock(2, 48000, 480, false), S_OK);
        // 20 periods of 480 frames (200 ms at 48 kHz) fill the filters with sound.
        for (int k = 0; k < 20; ++k) {
            std::vector<float> sound = testSignal(2, 48000, 480);
            host.process(sound.data(), 480);
        }
        // A buffer flagged silent counts as zeros whatever it holds; 0.5 shows that its contents
        // are ignored.
        std::vector<float> silent(960, 0.5f); // what a silent buffer holds does not count
        host.process(silent.data(), 480, BUFFER_SILENT);
        // Right after sound, the filters' tail makes a silent input come out as valid, non-zero
        // samples.
        QCOMPARE(host.lastFlags(), BUFFER_VALID); // the bass filters ring on
        QVERIFY(!sameBits(silent, std::vector<float>(960, 0.0f)));
        // Up to 1000 silent periods (10 s at 480 frames and 48 kHz) are fed until the output is
        // flagged silent again.
        int periods = 1;
        for (; host.lastFlags() != BUFFER_SILENT && periods < 1000; ++periods)
            host.process(silent.data(), 480, BUFFER_SILENT);
        QVERIFY2(periods < 1000, "the ringing never ends in silence");
        // Once the output is flagged silent, the buffer must hold exact zeros.
        QVERIFY(sameBits(silent, std::vector<float>(960, 0.0f)));
        host.process(silent.data(), 480, BUFFER_INVALID);
        QCOMPARE(host.lastFlags(), BUFFER_INVALID);

        // With no channel file nothing is shaped, so a silent input is silent at once, all its 480
        // frames written as zeros.
        QFile::remove(ChannelWriter::file());
        HostedApo flat;
        QCOMPARE(flat.lock(2, 48000, 480, true), S_OK);
        std::fill(silent.begin(), silent.end(), 0.5f);
        flat.process(silent.data(), 480, BUFFER_SILENT);
        QCOMPARE(flat.lastFlags(), BUFFER_SILENT);
        QCOMPARE(flat.lastFrames(), 480u);
        QVERIFY(sameBits(silent, std::vector<float>(960, 0.0f)));
    }

    void bitExact_data()
    {
        QTest::addColumn<GUID>("mode");
        QTest::addColumn<Setup>("setup");
        const GUID def = AUDIO_SIGNALPROCESSINGMODE_DEFAULT;
        QTest::newRow("flat profile") << def << Setup([] { ChannelWriter::write(kFlatLevels); });
        // An encoded message with an empty profile list.
        QTest::newRow("empty list") << def << Setup([] { ChannelWriter::writeBytes(encodeChannel({})); });
        // Two profiles with a non-flat level, neither of them active.
        QTest::newRow("no active profile") << def << Setup([] {
            ChannelMessage m;
            m.profiles.resize(2);
            m.profiles[0].levels = m.profiles[1].levels = gainLevels(0);
            ChannelWriter::writeBytes(encodeChannel(m));
        });
        QTest::newRow("no panel") << def << Setup([] { QFile::remove(ChannelWriter::file()); });
        QTest::newRow("raw mode, profile set")
            << AUDIO_SIGNALPROCESSINGMODE_RAW << Setup([] { ChannelWriter::write(gainLevels(0)); });
    }

    // Where nothing is to be shaped, every channel count, rate, period and buffer layout gives back
    // exactly what came in.
    void bitExact()
    {
        QFETCH(GUID, mode);
        QFETCH(Setup, setup);
        // The setup runs before any object exists, so every object's first read of the file
        // already sees it.
        setup(); // each object below starts the channel worker, which reads the file first
        // 4 channel counts × 4 rates × 2 buffer layouts gives 32 objects per row.
        for (UINT32 channels : {1u, 2u, 6u, 8u})
            for (float rate : {44100.f, 48000.f, 96000.f, 192000.f})
                for (bool inPlace : {false, true}) {
                    HostedApo host(mode);
                    QVERIFY(host.ok());
                    // Locked for 4096 frames, the largest entry of kPeriods, so no period exceeds
                    // the lock.
                    QCOMPARE(host.lock(channels, rate, 4096, inPlace), S_OK);
                    std::vector<float> signal = testSignal(channels, rate, 16384);
                    std::vector<float> processed = signal;
                    std::size_t at = 0;
                    // Periods cycle through kPeriods, whose sum is 7118 frames; after two rounds
                    // 14236 frames have passed, the next eight periods reach 16234, and the 1024
                    // after them is cut to the 150 frames left.
                    for (std::size_t k = 0; at < 16384; ++k) {
                        const UINT32 n =
                            UINT32(std::min<std::size_t>(kPeriods[k % std::size(kPeriods)], 16384 - at));
                        host.process(processed.data() + at * channels, n);
                        // Every period must report exactly the frames it was given.
                        QCOMPARE(host.lastFrames(), n);
                        at += n;
                    }
                    QVERIFY2(sameBits(processed, signal),
                             qPrintable(QString("%1 channels at %2 Hz").arg(channels).arg(rate)));
                }
    }

    // A profile is shaped exactly as the engine's own processor shapes it, whatever the channels, rate,
    // periods and buffer layout: the component adds nothing and loses nothing on the way.
    void shapesAsTheEngine()
    {
        const Levels levels = {10, 24, 0, 20, 6, 12, 18, 3, 12, 22, 1};
        ChannelWriter::write(levels);
        // A reference engine state holding the same profile, marked active, that was written to
        // the channel.
        EngineState reference;
        ProfileEntry e;
        e.active = true;
        e.levels = levels;
        reference.publish(std::vector<ProfileEntry>{e});
        for (UINT32 channels : {1u, 2u, 6u, 8u})
            for (float rate : {44100.f, 48000.f, 96000.f, 192000.f})
                for (bool inPlace : {false, true}) {
                    HostedApo host;
                    QCOMPARE(host.lock(channels, rate, 4096, inPlace), S_OK);
                    // The engine's own processor, fed from that state at the same rate and channel
                    // count, with the same periods as the component.
                    StreamProcessor engine(reference, rate, channels, "");
                    const std::vector<float> signal = testSignal(channels, rate, 16384);
                    std::vector<float> ours = signal, expected = signal;
                    std::size_t at = 0;
                    for (std::size_t k = 0; at < 16384; ++k) {
                        const UINT32 n =
                            UINT32(std::min<std::size_t>(kPeriods[k % std::size(kPeriods)], 16384 - at));
                        host.process(ours.data() + at * channels, n);
                        engine.process(expected.data() + at * channels, n);
                        at += n;
                    }
                    // The output must differ from the input, so the comparison that follows is of
                    // shaping rather than of two pass-throughs.
                    QVERIFY(!sameBits(ours, signal));
                    QVERIFY2(sameBits(ours, expected),
                             qPrintable(QString("%1 channels at %2 Hz").arg(channels).arg(rate)));
                }
    }

    void bandGains_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<Levels>("levels");
        QTest::newRow("+12 dB at 1 kHz, 48 kHz")
            << 48000.f << Levels{12, 12, 12, 12, 12, 0, 12, 12, 12, 12, 12};
        QTest::newRow("a curve, 44.1 kHz") << 44100.f << Levels{14, 4, 8, 16, 20, 12, 6, 2, 10, 18, 24};
        QTest::newRow("alternating, 96 kHz") << 96000.f << Levels{12, 24, 0, 24, 0, 24, 0, 24, 0, 24, 0};
        QTest::newRow("top and gain, 192 kHz") << 192000.f << Levels{18, 12, 12, 12, 12, 12, 12, 12, 0, 0, 0};
    }

    // A sine at each band centre comes out with the gain the engine's design gives there, within 0.1 dB.
    void bandGains()
    {
        QFETCH(float, rate);
        QFETCH(Levels, levels);
        ChannelWriter::write(levels);
        // The design for this rate, solved from the band levels; levels[0] is not a band but the
        // overall gain, added to the expected value below.
        GraphicEqDesign design(rate);
        BandGains settings;
        for (int i = 0; i < kBands; ++i)
            settings[i] = levelToDb(levels[i + 1]);
        const EqDesign solved = design.solve(settings);
        for (double f : kBandCentres) {
            // Bands at or above the design's highest shaped fraction of the rate are skipped.
            if (f >= GraphicEqDesign::kHighestShaped * rate)
                continue;
            HostedApo host;
            QCOMPARE(host.lock(2, rate, 4096, true), S_OK);
            // Half a second to settle, then a least-squares fit of a sine and a cosine at f.
            const std::size_t settle = std::size_t(rate / 2), end = settle + std::size_t(rate / 2);
            double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
            std::vector<float> block(4096 * 2);
            for (std::size_t at = 0; at < end; at += 4096) {
                // Both channels carry the same sine of amplitude 0.05; only the left output is
                // measured.
                for (std::size_t n = 0; n < 4096; ++n)
                    block[2 * n] = block[2 * n + 1] =
                        float(0.05 * std::sin(2 * M_PI * f * double(at + n) / rate));
                host.process(block.data(), 4096);
                // Samples beyond the end in the last block and those still settling are left out
                // of the sums.
                for (std::size_t n = 0; n < 4096 && at + n < end; ++n) {
                    if (at + n < settle)
                        continue;
                    // The sums build the normal equations of y ≈ a·sin + b·cos.
                    const double phase = 2 * M_PI * f * double(at + n) / rate, s = std::sin(phase),
                                 c = std::cos(phase), y = block[2 * n];
                    ss += s * s;
                    cc += c * c;
                    sc += s * c;
                    ys += y * s;
                    yc += y * c;
                }
            }
            // Cramer's rule gives a and b; their hypotenuse is the output amplitude, whatever its
            // phase shift.
            const double det = ss * cc - sc * sc;
            const double amplitude = std::hypot((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
            // Measured against the input amplitude of 0.05, in dB.
            const double measured = 20 * std::log10(amplitude / 0.05);
            // The expected gain is the overall gain plus the designed response at f; they must
            // agree within 0.1 dB.
            const double expected = levelToDb(levels[0]) + design.responseDb(solved, f);
            QVERIFY2(std::fabs(measured - expected) < 0.1,
                     qPrintable(QString("%1 Hz: %2 dB, designed %3 dB").arg(f).arg(measured).arg(expected)));
        }
    }
};

// Runs the test object under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestApoComponent)
#include "test_apo_component.moc"
