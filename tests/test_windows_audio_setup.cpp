// The audio setup program run silently as an administrator would, with a stand-in component that
// registers itself under the component's name: it installs into Program Files, registers the
// component, allows unsigned effects, makes the channel folder and puts the component on Wine's playback
// endpoint (the ALSA null device of the test's HOME); running it again repairs a device that lost the
// component; the uninstaller puts everything back as it was.
#include "audio_registration.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <windows.h>

#include <optional>

namespace
{

const QString kUninstallKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVOR Sound Audio");

// The setup program as built; a path of the Linux build machine is one of Wine's drive Z:.
QString setupProgram()
{
    const QString path = QStringLiteral(KVOR_AUDIO_SETUP_FILE);
    return path.startsWith('/') ? "Z:" + path : path;
}

QString installDir()
{
    return QDir::fromNativeSeparators(
               qEnvironmentVariable("ProgramW6432", qEnvironmentVariable("ProgramFiles"))) +
           "/KVOR Sound Audio";
}

QString channelDir()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData")) + "/KVOR Sound/channel";
}

bool keyExists(const std::wstring& path)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring fxPath(const std::wstring& endpoint)
{
    return std::wstring(audioreg::kRenderKey) + L"\\" + endpoint + L"\\FxProperties";
}

} // namespace

class TestWindowsAudioSetup : public QObject
{
    Q_OBJECT
    std::wstring endpoint_;

    void install() { QCOMPARE(QProcess::execute(setupProgram(), {"/S"}), 0); }

    void checkInstalled()
    {
        for (const char* file : {"kvorapo.dll", "kvoraudiosetup.exe", "uninstall.exe"})
            QVERIFY2(QFile::exists(installDir() + '/' + file), file);
        const std::wstring clsid = audioreg::componentClsid();
        QVERIFY(!clsid.empty());
        QCOMPARE(QDir::fromNativeSeparators(QString::fromStdWString(audioreg::registeredServer(clsid))),
                 installDir() + "/kvorapo.dll");
        QVERIFY(audioreg::unsignedEffectsAllowed());
        QVERIFY(QDir(channelDir()).exists());
        QCOMPARE(audioreg::slotOf(endpoint_, clsid), audioreg::Slot::Efx);
        QCOMPARE(int(audioreg::componentState()), int(audioreg::State::Installed));
        QCOMPARE(QSettings(kUninstallKey, QSettings::NativeFormat).value("DisplayName").toString(),
                 QStringLiteral("KVOR Sound Audio"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(setupProgram()), qPrintable(setupProgram()));
        // The x86 audio setup serves 32-bit Windows: on 64-bit Windows, whose audio service is 64-bit, it
        // refuses (exit code 2) and changes nothing; the x64 build's test covers the rest there.
        BOOL wow64 = FALSE;
        if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
            QCOMPARE(QProcess::execute(setupProgram(), {"/S"}), 2);
            QVERIFY(!QFile::exists(installDir() + "/kvorapo.dll"));
            QVERIFY(audioreg::componentClsid().empty());
            QSKIP("the x86 audio setup refuses 64-bit Windows, as it should; installing is tested by the x64 "
                  "build");
        }
        const auto endpoints = audioreg::activeRenderEndpoints();
        QVERIFY2(!endpoints.empty(), "Wine made no playback endpoint (is HOME's .asoundrc the null device?)");
        endpoint_ = endpoints.front();
        QVERIFY(!keyExists(fxPath(endpoint_))); // Wine's endpoint as Wine made it
        QCOMPARE(int(audioreg::componentState()), int(audioreg::State::NotInstalled));
    }

    void installRepairUninstall()
    {
        install();
        checkInstalled();

        // Again over itself (an upgrade): the same.
        install();
        checkInstalled();

        // A driver reinstalled: the device's effects made anew without the component.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, fxPath(endpoint_).c_str());
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, fxPath(endpoint_).c_str(), KEY_WOW64_64KEY, 0);
        QCOMPARE(int(audioreg::componentState()), int(audioreg::State::DeviceMissing));
        install();
        checkInstalled();

        // The uninstaller. Under Wine it may return before its work is done (it hands over to a copy
        // of itself): wait for its last step, the uninstall entry.
        QVERIFY(QProcess::startDetached(installDir() + "/uninstall.exe", {"/S"}));
        QTRY_VERIFY_WITH_TIMEOUT(!QSettings(kUninstallKey, QSettings::NativeFormat).contains("DisplayName"),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(installDir()).exists(), 10000);
        QVERIFY(audioreg::componentClsid().empty());
        QVERIFY(!audioreg::unsignedEffectsAllowed());
        QVERIFY(!QDir(channelDir()).exists());
        QVERIFY(!keyExists(fxPath(endpoint_))); // as Wine made it
        QVERIFY(!keyExists(L"SOFTWARE\\KVOR Sound"));
        QCOMPARE(int(audioreg::componentState()), int(audioreg::State::NotInstalled));
    }
};

QTEST_GUILESS_MAIN(TestWindowsAudioSetup)
#include "test_windows_audio_setup.moc"
