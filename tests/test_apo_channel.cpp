// From the panel to the audio component: what the engine writes into the channel folder reaches a
// processing object; a burst ends on its last update; a damaged file keeps the last good profile; a
// folder made late is found; when the panel has gone the sound passes untouched; no thread outlives the
// last object.
#include "apo/apo_host.h"
#include "channel_watcher.h"
#include "eq_design.h"

#include <QtTest>

#include <cstring>

namespace
{

// This test started again as a stand-in panel process that only waits to be ended.
constexpr const char* kWriterArgument = "--stand-in-writer";

struct ChildProcess {
    PROCESS_INFORMATION info{};
    bool start()
    {
        std::wstring command = L"\"" + QCoreApplication::applicationFilePath().toStdWString() + L"\" " +
                               QString(kWriterArgument).toStdWString();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info);
    }
    void kill()
    {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    ~ChildProcess()
    {
        if (info.hProcess) {
            kill();
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
};

// Keeps feeding periods for ms of real time; false as soon as one does not come out at db.
bool staysAt(GainProbe& probe, double db, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (std::fabs(probe.next() - db) > 0.05)
            return false;
        QThread::msleep(2);
    }
    return true;
}

using Damage = std::function<void(std::vector<uint8_t>&)>;
using Writer = std::function<void(ChildProcess&)>;

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Writer)

class TestApoChannel : public QObject
{
    Q_OBJECT
    QTemporaryDir channel_;

private slots:
    void initTestCase()
    {
        const QString failed = prepareComponent(channel_);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { CoUninitialize(); }

    void cleanup()
    {
        ChannelWriter::useFolder(channel_.path());
        QFile::remove(ChannelWriter::file());
    }

    // Each update reaches an object that is playing; how long it took goes to the log.
    void updatesArrive()
    {
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(host);
        QVERIFY(passesUntouched(host)); // no panel yet
        for (uint8_t gain : {0, 18, 12, 24, 6}) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY(ChannelWriter::write(gainLevels(gain)));
            QVERIFY2(probe.waitFor(levelToDb(gain)), qPrintable(QString("level %1 never arrived").arg(gain)));
            qInfo("level %d arrived after %lld ms", gain, timer.elapsed());
        }
    }

    // Two hundred updates as fast as they can be written: the object ends on the last one and stays.
    void burstEndsOnLast()
    {
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, true), S_OK);
        GainProbe probe(host);
        for (int k = 0; k < 200; ++k) {
            QVERIFY(ChannelWriter::write(gainLevels(uint8_t(k % 20))));
            if (k % 10 == 0)
                probe.next(); // sound plays through the burst
        }
        QVERIFY(ChannelWriter::write(gainLevels(22)));
        QVERIFY(probe.waitFor(levelToDb(22)));
        QVERIFY(staysAt(probe, levelToDb(22), 500));
    }

    void damaged_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("empty") << Damage([](std::vector<uint8_t>& b) { b.clear(); });
        QTest::newRow("cut short") << Damage([](std::vector<uint8_t>& b) { b.resize(b.size() - 3); });
        QTest::newRow("bit flipped") << Damage([](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x04; });
        QTest::newRow("another format")
            << Damage([](std::vector<uint8_t>& b) { std::memcpy(b.data(), "PK\3\4", 4); });
        QTest::newRow("text") << Damage([](std::vector<uint8_t>& b) {
            const char text[] = "12,12,12,12,12,12,12,12,12,12,12\n";
            b.assign(text, text + sizeof text - 1);
        });
        QTest::newRow("well formed, larger than any list") << Damage([](std::vector<uint8_t>& b) {
            ChannelMessage m;
            m.profiles.resize(4200);
            for (auto& p : m.profiles)
                p.exe.assign(4000, 'x');
            m.profiles[0].active = true;
            b = encodeChannel(m); // 17 MB
        });
        QTest::newRow("newer version") << Damage([](std::vector<uint8_t>& b) {
            b[8] = 2;
            const uint32_t crc = channelCrc32(b.data(), b.size() - 4);
            std::memcpy(b.data() + b.size() - 4, &crc, 4);
        });
    }

    // A damaged file keeps the profile read last; the next good file is read again.
    void damaged()
    {
        QFETCH(Damage, damage);
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(host);
        QVERIFY(ChannelWriter::write(gainLevels(4)));
        QVERIFY(probe.waitFor(levelToDb(4)));

        ChannelMessage m;
        m.writerProcessId = GetCurrentProcessId();
        m.writerStartTime = ChannelWriter::ownStartTime();
        m.profiles.resize(1);
        m.profiles[0].active = true;
        m.profiles[0].levels = gainLevels(20);
        std::vector<uint8_t> bytes = encodeChannel(m);
        damage(bytes);
        QVERIFY(ChannelWriter::writeBytes(bytes));
        QVERIFY(staysAt(probe, levelToDb(4), 3 * ChannelWatcher::kPollMilliseconds));

        QVERIFY(ChannelWriter::write(gainLevels(16)));
        QVERIFY(probe.waitFor(levelToDb(16)));
    }

    // The channel folder does not exist when the component starts (the engine has never run); once
    // the engine makes it and writes, the profile arrives.
    void folderCreatedLate()
    {
        const QString late = channel_.path() + "/not yet/channel";
        ChannelWriter::useFolder(late);
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(host);
        QVERIFY(passesUntouched(host));
        QThread::msleep(2 * ChannelWatcher::kPollMilliseconds);
        QVERIFY(QDir().mkpath(late));
        QVERIFY(ChannelWriter::write(gainLevels(2)));
        QVERIFY(probe.waitFor(levelToDb(2)));
    }

    void writerGone_data()
    {
        QTest::addColumn<bool>("shapesFirst");
        QTest::addColumn<Writer>("writeAndEnd");
        QTest::newRow("panel killed") << true << Writer([](ChildProcess& child) {
            QVERIFY(child.start());
            QVERIFY(ChannelWriter::write(gainLevels(0), child.info.dwProcessId,
                                         ChannelWriter::startTimeOf(child.info.hProcess)));
        });
        QTest::newRow("file removed at stop")
            << true << Writer([](ChildProcess&) { QVERIFY(ChannelWriter::write(gainLevels(0))); });
        QTest::newRow("panel ended before") << false << Writer([](ChildProcess& child) {
            QVERIFY(child.start());
            child.kill();
            QVERIFY(ChannelWriter::write(gainLevels(0), child.info.dwProcessId,
                                         ChannelWriter::startTimeOf(child.info.hProcess)));
        });
        QTest::newRow("its id taken by another process") << false << Writer([](ChildProcess&) {
            QVERIFY(ChannelWriter::write(gainLevels(0), GetCurrentProcessId(),
                                         ChannelWriter::ownStartTime() - 1));
        });
    }

    // When the panel is gone the sound passes untouched, bit for bit.
    void writerGone()
    {
        QFETCH(bool, shapesFirst);
        QFETCH(Writer, writeAndEnd);
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(host);
        ChildProcess child;
        writeAndEnd(child);
        if (!shapesFirst) {
            QVERIFY(staysAt(probe, 0, 3 * ChannelWatcher::kPollMilliseconds));
            QVERIFY(passesUntouched(host));
            return;
        }
        QVERIFY(probe.waitFor(levelToDb(0)));
        QElapsedTimer timer;
        timer.start();
        if (child.info.hProcess)
            child.kill();
        else
            QVERIFY(QFile::remove(ChannelWriter::file()));
        QTRY_VERIFY_WITH_TIMEOUT(passesUntouched(host), 3000);
        qInfo("untouched %lld ms after the panel went", timer.elapsed());
    }

    // One worker for all objects of the process; it ends with the last one.
    void noThreadLeft()
    {
        QVERIFY(ChannelWriter::write(gainLevels(10)));
        delete new HostedApo; // whatever the system starts once for the first object is there now
        const int before = threadCount();
        {
            HostedApo a, b(AUDIO_SIGNALPROCESSINGMODE_COMMUNICATIONS), c;
            QVERIFY(a.ok() && b.ok() && c.ok());
            QCOMPARE(threadCount(), before + 1);
        }
        QCOMPARE(threadCount(), before);
        using CanUnload = HRESULT(WINAPI*)();
        QCOMPARE(ApoModule::instance().entry<CanUnload>("DllCanUnloadNow")(), S_OK);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kWriterArgument) == 0) {
        Sleep(60000);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestApoChannel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_apo_channel.moc"
