// The audio setup's registry work on a real playback endpoint: Wine makes one (the key
// MMDevices\Audio\Render\{guid}, without an FxProperties key) for the ALSA null device of the test's own
// HOME. Each case puts a vendor's values in place, installs, installs again (a repair changes nothing), and
// restores: every value ends as the vendor left it. The engine's optional export tells the settings dialog
// the same state the setup sees.
#include "audio_registration.h"
#include "engine_api.h"

#include <QtTest>

#include <windows.h>

#include <optional>

namespace
{

// The class id the cases install on the endpoint; clean() deletes its AudioProcessingObjects and
// CLSID keys before each case, so a key that componentState wrote earlier never carries over.
const wchar_t* const kTestClsid = L"{6D1A4B5E-0F3C-4E7A-9B21-7C55A1E0D4F2}";
// Values a vendor's driver would leave in the EFX, MFX and legacy slots; the cases only compare
// them byte for byte.
const wchar_t* const kVendorEfx = L"{11111111-2222-3333-4444-555555555555}";
const wchar_t* const kVendorMfx = L"{66666666-7777-8888-9999-AAAAAAAAAAAA}";
const wchar_t* const kVendorLfx = L"{0B0B0B0B-1C1C-2D2D-3E3E-4F4F4F4F4F4F}";
// Name of the legacy-effects value; its prefix {d04e05a6 is one of the two that endpointWork
// leaves out when it checks which vendor values stayed unchanged.
const wchar_t* const kLfxName = L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d},1";
const wchar_t* const kVendorOwnName = L"{e0a941a0-88a2-4df5-8d6b-dd20bb06e8fb},4"; // a vendor's own setting

// A value as the registry holds it: its type and raw bytes. Equality needs both, so REG_SZ and
// REG_MULTI_SZ with the same text differ.
struct RegValue {
    DWORD type = REG_NONE;
    QByteArray data;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};
using Values = QMap<QString, RegValue>;

RegValue sz(const wchar_t* text)
{
    // The length counts the terminating NUL at two bytes per wchar_t, as on Windows: L"ab" gives 6
    // bytes, the size RegEnumValueW reports for such a value.
    return {REG_SZ, QByteArray(reinterpret_cast<const char*>(text), int((wcslen(text) + 1) * 2))};
}
RegValue multiSz(const wchar_t* text)
{
    QByteArray b(reinterpret_cast<const char*>(text), int((wcslen(text) + 1) * 2));
    // One string and its NUL, then two more zero bytes that end the list: L"ab" gives 6 + 2 = 8
    // bytes.
    b.append(2, '\0');
    return {REG_MULTI_SZ, b};
}
RegValue dword(DWORD d)
{
    // The four bytes in the machine's order, which is how REG_DWORD stores them.
    return {REG_DWORD, QByteArray(reinterpret_cast<const char*>(&d), 4)};
}

std::wstring fxPath(const std::wstring& endpoint)
{
    // Relative to HKLM: the FxProperties subkey of one endpoint under kRenderKey.
    return std::wstring(audioreg::kRenderKey) + L"\\" + endpoint + L"\\FxProperties";
}

// The values of a key of HKLM, nothing when the key is not there.
std::optional<Values> readKey(const std::wstring& path)
{
    // KEY_WOW64_64KEY makes a 32-bit build of the test read the same 64-bit view that the library
    // writes.
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return std::nullopt;
    Values out;
    // Walks the values by index and stops at the first index that doesn't return success, normally
    // when no value is left.
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        // nameSize and dataSize are in/out, so they are reset on every pass. The call replaces
        // them with the lengths it wrote; the name length leaves out the NUL.
        DWORD nameSize = 512;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        // A QMap keeps the names sorted, so two reads of the same key compare equal whatever order
        // the registry enumerates them in. The default value gets an empty name.
        out.insert(QString::fromWCharArray(name, int(nameSize)),
                   {type, QByteArray(reinterpret_cast<const char*>(data), int(dataSize))});
    }
    RegCloseKey(key);
    return out;
}

void writeKey(const std::wstring& path, const Values& values)
{
    HKEY key;
    // Creates the key and any missing parents, or opens the key if it exists. Values already there
    // that the map lacks stay.
    QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
             LSTATUS(ERROR_SUCCESS));
    // An empty name writes the key's default value, the one InprocServer32 uses in componentState.
    for (auto it = values.begin(); it != values.end(); ++it)
        RegSetValueExW(key, reinterpret_cast<const wchar_t*>(it.key().utf16()), 0, it->type,
                       reinterpret_cast<const BYTE*>(it->data.constData()), DWORD(it->data.size()));
    RegCloseKey(key);
}

void deleteTree(const std::wstring& path)
{
    // Removes the subkeys and values, then the key itself in the 64-bit view. Results are ignored,
    // so a key that isn't there is fine.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
}

QString text(const std::wstring& s)
{
    // Gives QCOMPARE and qPrintable a QString they can print when a check fails.
    return QString::fromStdWString(s);
}

} // namespace

// Lets addColumn and QFETCH carry these types in the data tables.
Q_DECLARE_METATYPE(std::optional<Values>)
Q_DECLARE_METATYPE(audioreg::Slot)
Q_DECLARE_METATYPE(std::optional<DWORD>)

class TestWindowsAudioRegistration : public QObject
{
    Q_OBJECT
    std::wstring endpoint_;

    // Undoes everything a case can leave behind, so each row starts from Wine's endpoint with no
    // FxProperties key, no backup, no component and no DisableProtectedAudioDG value.
    void clean()
    {
        deleteTree(fxPath(endpoint_));
        deleteTree(audioreg::kBackupKey);
        deleteTree(std::wstring(L"SOFTWARE\\Classes\\AudioEngine\\AudioProcessingObjects\\") + kTestClsid);
        deleteTree(std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + kTestClsid);
        std::wstring error;
        // The error is ignored; the explicit delete below clears the value whatever this restore
        // did.
        audioreg::restoreUnsignedEffects(error);
        // In the 64-bit view of the registry, where the library writes, also from a 32-bit test.
        HKEY audio = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Audio", 0,
                          KEY_SET_VALUE | KEY_WOW64_64KEY, &audio) == ERROR_SUCCESS) {
            RegDeleteValueW(audio, L"DisableProtectedAudioDG");
            RegCloseKey(audio);
        }
    }

private slots:
    void initTestCase()
    {
        // The first active endpoint serves every case. The check below shows that its key exists
        // under kRenderKey, which fxPath builds on.
        const auto endpoints = audioreg::activeRenderEndpoints();
        QVERIFY2(!endpoints.empty(), "Wine made no playback endpoint (is HOME's .asoundrc the null device?)");
        endpoint_ = endpoints.front();
        QVERIFY(readKey(std::wstring(audioreg::kRenderKey) + L"\\" + endpoint_).has_value());
    }
    // Runs before each data row, not only once per test function.
    void init() { clean(); }
    void cleanupTestCase() { clean(); }

    void endpointWork_data()
    {
        // An empty optional means the FxProperties key is absent. After restore the key must be
        // absent again, since nullopt compares equal to nullopt.
        QTest::addColumn<std::optional<Values>>("vendor"); // FxProperties as the driver left it
        QTest::addColumn<audioreg::Slot>("slot");

        // Both slots are free, so ours goes to EFX.
        QTest::newRow("no FxProperties key (Wine's own endpoint)")
            << std::optional<Values>() << audioreg::Slot::Efx;
        // Only a legacy value is set. Ours still takes EFX, and DisableSysFx must go from 1 to 0
        // while installed.
        QTest::newRow("legacy effects, all effects switched off")
            << std::optional<Values>(Values{{QString::fromWCharArray(kLfxName), sz(kVendorLfx)},
                                            {QString::fromWCharArray(kVendorOwnName), dword(7)},
                                            {QString::fromWCharArray(audioreg::kDisableSysFxName), dword(1)}})
            << audioreg::Slot::Efx;
        // EFX is taken and MFX free, so ours takes MFX and the vendor's EFX stays where it is.
        QTest::newRow("a vendor's EFX: ours goes to MFX")
            << std::optional<Values>(
                   Values{{QString::fromWCharArray(audioreg::kEfxName), sz(kVendorEfx)},
                          {QString::fromWCharArray(audioreg::kEfxModesName), multiSz(audioreg::kDefaultMode)},
                          {QString::fromWCharArray(audioreg::kDisableSysFxName), dword(0)}})
            << audioreg::Slot::Mfx;
        // Both are taken. Ours takes EFX and the vendor's EFX goes into the backup, to return on
        // restore.
        QTest::newRow("a vendor's EFX and MFX: ours takes the EFX, theirs is kept aside")
            << std::optional<Values>(Values{{QString::fromWCharArray(audioreg::kEfxName), sz(kVendorEfx)},
                                            {QString::fromWCharArray(audioreg::kMfxName), sz(kVendorMfx)},
                                            {QString::fromWCharArray(audioreg::kEfxModesName),
                                             multiSz(L"{B26FEB0D-EC94-477C-9494-D1AB8E753F6E}")}})
            << audioreg::Slot::Efx;
    }

    void endpointWork()
    {
        QFETCH(std::optional<Values>, vendor);
        QFETCH(audioreg::Slot, slot);
        if (vendor)
            writeKey(fxPath(endpoint_), *vendor);
        const std::wstring clsid = kTestClsid;

        std::wstring error;
        // The install reports the slot it chose, which must match the row.
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, clsid, error), slot);
        QVERIFY2(error.empty(), qPrintable(text(error)));
        const auto installed = readKey(fxPath(endpoint_));
        QVERIFY(installed.has_value());
        const bool efx = slot == audioreg::Slot::Efx;
        // The chosen slot holds our CLSID as REG_SZ, and its modes value holds kDefaultMode as
        // REG_MULTI_SZ.
        QCOMPARE(installed->value(QString::fromWCharArray(efx ? audioreg::kEfxName : audioreg::kMfxName)),
                 sz(kTestClsid));
        QCOMPARE(installed->value(
                     QString::fromWCharArray(efx ? audioreg::kEfxModesName : audioreg::kMfxModesName)),
                 multiSz(audioreg::kDefaultMode));
        // DisableSysFx is checked only when the vendor had one. In that case it must read 0 so the
        // effects run.
        if (vendor && vendor->contains(QString::fromWCharArray(audioreg::kDisableSysFxName)))
            QCOMPARE(installed->value(QString::fromWCharArray(audioreg::kDisableSysFxName)), dword(0));
        // The vendor's values we do not need are as they were.
        const Values before = vendor.value_or(Values{});
        for (auto it = before.begin(); it != before.end(); ++it) {
            // Skips the names with the two prefixes the install may change, and DisableSysFx. In
            // the legacy row this leaves only kVendorOwnName, which must still be dword 7.
            if (!it.key().startsWith("{d04e05a6", Qt::CaseInsensitive) &&
                !it.key().startsWith("{d3993a3f", Qt::CaseInsensitive) &&
                it.key() != QString::fromWCharArray(audioreg::kDisableSysFxName))
                QCOMPARE(installed->value(it.key()), *it);
        }
        QCOMPARE(audioreg::slotOf(endpoint_, clsid), slot);

        // Again (a repair): the same values, and the kept ones are still the vendor's.
        const auto backup = readKey(std::wstring(audioreg::kBackupKey) + L"\\" + endpoint_);
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, clsid, error), slot);
        QCOMPARE(readKey(fxPath(endpoint_)), installed);
        QCOMPARE(readKey(std::wstring(audioreg::kBackupKey) + L"\\" + endpoint_), backup);

        // Exactly one endpoint has a backup, even in the row that started without an FxProperties
        // key.
        QCOMPARE(audioreg::endpointsWithBackup(), std::vector<std::wstring>{endpoint_});
        QVERIFY(audioreg::restoreEndpoint(endpoint_, clsid, error));
        // The whole key must match the vendor's values, or be absent when it was absent before.
        QCOMPARE(readKey(fxPath(endpoint_)), vendor);
        QVERIFY(audioreg::endpointsWithBackup().empty());
        QCOMPARE(audioreg::slotOf(endpoint_, clsid), audioreg::Slot::None);
    }

    // A driver update between the setup and its removal: what it wrote stays; a repair keeps its values
    // in place of the older ones.
    void driverUpdateInBetween()
    {
        // Both slots are taken, so ours takes EFX and the vendor's EFX goes to the backup.
        writeKey(fxPath(endpoint_), {{QString::fromWCharArray(audioreg::kEfxName), sz(kVendorEfx)},
                                     {QString::fromWCharArray(audioreg::kMfxName), sz(kVendorMfx)}});
        std::wstring error;
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, kTestClsid, error), audioreg::Slot::Efx);
        // The new driver writes its own EFX over ours.
        const Values updated{{QString::fromWCharArray(audioreg::kEfxName), sz(kVendorLfx)},
                             {QString::fromWCharArray(audioreg::kMfxName), sz(kVendorMfx)}};
        // Writes over EFX and MFX only. The modes value the install wrote stays.
        writeKey(fxPath(endpoint_), updated);
        // EFX no longer holds our CLSID, so the library no longer sees ours on the device.
        QCOMPARE(audioreg::slotOf(endpoint_, kTestClsid), audioreg::Slot::None);
        // The restore must leave the new driver's EFX rather than bring back the older kVendorEfx
        // from the backup.
        QVERIFY(audioreg::restoreEndpoint(endpoint_, kTestClsid, error));
        auto after = readKey(fxPath(endpoint_));
        QVERIFY(after.has_value());
        QCOMPARE(after->value(QString::fromWCharArray(audioreg::kEfxName)), sz(kVendorLfx)); // theirs now

        // A repair after the update, then the removal: the updated driver's values come back.
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, kTestClsid, error), audioreg::Slot::Efx);
        QVERIFY(audioreg::restoreEndpoint(endpoint_, kTestClsid, error));
        after = readKey(fxPath(endpoint_));
        QVERIFY(after.has_value());
        QCOMPARE(after->value(QString::fromWCharArray(audioreg::kEfxName)), sz(kVendorLfx));
        // After the second restore no modes value remains, although the update never removed the
        // one the first install wrote.
        QVERIFY(!after->contains(QString::fromWCharArray(audioreg::kEfxModesName)));
    }

    // Records gone astray: the component unregistered before the restore, the backup lost before a
    // repair or before the restore. The vendor's values come back where they are known, and the
    // component never stays on the device.
    void lostRecords_data()
    {
        QTest::addColumn<bool>("unregistered");
        QTest::addColumn<bool>("backupLost");
        QTest::addColumn<bool>("repairInBetween");
        QTest::newRow("component unregistered first") << true << false << false;
        QTest::newRow("backup lost") << false << true << false;
        QTest::newRow("backup lost, then a repair") << false << true << true;
    }
    void lostRecords()
    {
        QFETCH(bool, unregistered);
        QFETCH(bool, backupLost);
        QFETCH(bool, repairInBetween);
        // No EFX or MFX, so ours takes EFX. DisableSysFx = 1 is known only through the backup.
        const Values vendor{{QString::fromWCharArray(kVendorOwnName), dword(7)},
                            {QString::fromWCharArray(audioreg::kDisableSysFxName), dword(1)}};
        writeKey(fxPath(endpoint_), vendor);
        std::wstring error;
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, kTestClsid, error), audioreg::Slot::Efx);
        // Loses the only record of the vendor's former DisableSysFx value.
        if (backupLost)
            deleteTree(audioreg::kBackupKey);
        if (repairInBetween)
            QCOMPARE(audioreg::installOnEndpoint(endpoint_, kTestClsid, error), audioreg::Slot::Efx);
        // An empty CLSID stands for a component that has already unregistered, so the restore
        // can't name it.
        QVERIFY(audioreg::restoreEndpoint(endpoint_, unregistered ? std::wstring() : kTestClsid, error));
        const auto after = readKey(fxPath(endpoint_));
        QVERIFY(after.has_value());
        // In every row our EFX is gone, with or without a CLSID or a backup.
        QVERIFY(!after->contains(QString::fromWCharArray(audioreg::kEfxName)));
        QCOMPARE(after->value(QString::fromWCharArray(kVendorOwnName)), dword(7));
        // Only with the backup can the whole key, DisableSysFx = 1 included, come back exactly.
        if (!backupLost)
            QCOMPARE(*after, vendor);
    }

    void unsignedEffects_data()
    {
        // The value's state before the case: absent, 0 or 1.
        QTest::addColumn<std::optional<DWORD>>("before");
        QTest::newRow("not there") << std::optional<DWORD>();
        QTest::newRow("0") << std::optional<DWORD>(0);
        QTest::newRow("set already") << std::optional<DWORD>(1);
    }

    void unsignedEffects()
    {
        QFETCH(std::optional<DWORD>, before);
        const std::wstring audio = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Audio";
        HKEY key;
        QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, audio.c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
                 LSTATUS(ERROR_SUCCESS));
        // Deleted first, so the "not there" row starts without the value whatever an earlier case
        // left.
        RegDeleteValueW(key, L"DisableProtectedAudioDG");
        if (before)
            RegSetValueExW(key, L"DisableProtectedAudioDG", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&*before), 4);
        RegCloseKey(key);
        // A snapshot of every value in the Audio key, compared whole after the restore.
        const auto original = readKey(audio);

        std::wstring error;
        QVERIFY(audioreg::allowUnsignedEffects(error));
        QVERIFY(audioreg::unsignedEffectsAllowed());
        QVERIFY(audioreg::allowUnsignedEffects(error)); // again: still knows what was there first
        QVERIFY(audioreg::restoreUnsignedEffects(error));
        QCOMPARE(readKey(audio), original);
        // Only the row that started at 1 still allows unsigned effects; 0 counts as not allowed.
        QCOMPARE(audioreg::unsignedEffectsAllowed(), before == std::optional<DWORD>(1));
    }

    // The state the setup and the settings dialog see, through the library and the engine's export.
    void componentState()
    {
        // The engine library is expected next to the test executable.
        QLibrary engine(QCoreApplication::applicationDirPath() + "/engine");
        QVERIFY2(engine.load(), qPrintable(engine.errorString()));
        auto exported = reinterpret_cast<audio_component_state_fn>(engine.resolve("audio_component_state"));
        QVERIFY(exported);
        // Returns -1 whenever the export and the library disagree, so each QCOMPARE checks both
        // that they agree and the state itself.
        auto state = [&] {
            const int viaExport = exported();
            const int direct = int(audioreg::componentState());
            return viaExport == direct ? direct : -1;
        };

        QCOMPARE(state(), kAudioComponentNotInstalled);
        // Registered as the component registers itself (its file: any file that is there).
        const std::wstring apo =
            std::wstring(L"SOFTWARE\\Classes\\AudioEngine\\AudioProcessingObjects\\") + kTestClsid;
        // The FriendlyName that componentClsid looks for under AudioProcessingObjects.
        writeKey(apo, {{"FriendlyName", sz(audioreg::kComponentName)}});
        // The test's own executable serves as an existing file for InprocServer32, with
        // backslashes as in a registry path.
        const std::wstring file = QCoreApplication::applicationFilePath().replace('/', '\\').toStdWString();
        writeKey(std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + kTestClsid + L"\\InprocServer32",
                 {{"", sz(file.c_str())}});
        QCOMPARE(text(audioreg::componentClsid()), text(kTestClsid));
        QCOMPARE(state(), kAudioComponentNotInstalled); // unsigned effects not allowed yet
        std::wstring error;
        QVERIFY(audioreg::allowUnsignedEffects(error));
        QCOMPARE(state(), kAudioComponentDeviceMissing); // on no device yet
        QCOMPARE(audioreg::installOnEndpoint(endpoint_, kTestClsid, error), audioreg::Slot::Efx);
        // Registered, unsigned effects allowed and ours in the endpoint's EFX make the full state.
        QCOMPARE(state(), kAudioComponentInstalled);
        // A reinstalled driver: its FxProperties key made anew without us.
        deleteTree(fxPath(endpoint_));
        QCOMPARE(state(), kAudioComponentDeviceMissing);
        // The component's file gone.
        writeKey(std::wstring(L"SOFTWARE\\Classes\\CLSID\\") + kTestClsid + L"\\InprocServer32",
                 {{"", sz(L"C:\\nowhere\\kvorapo.dll")}});
        QCOMPARE(text(audioreg::registeredServer(kTestClsid)), QString("C:\\nowhere\\kvorapo.dll"));
        // A missing file means not installed, even with unsigned effects still allowed.
        QCOMPARE(state(), kAudioComponentNotInstalled);
    }
};

// QTEST_MAIN creates the application object that applicationDirPath and applicationFilePath need.
QTEST_MAIN(TestWindowsAudioRegistration)
#include "test_windows_audio_registration.moc"
