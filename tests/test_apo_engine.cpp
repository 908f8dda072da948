// The whole way from the panel to the sound on Windows: the real engine.dll is handed profile lists
// through its exports, and a processing object of the real kvorapo.dll, driven as the audio service
// drives it, plays them; stop_engine lets the sound pass untouched.
#include "apo/apo_host.h"
#include "eq_design.h"
#include "test_engine_records.h"

#include <QtTest>

namespace
{

struct Engine {
    HMODULE module = nullptr;
    start_engine_fn start = nullptr;
    update_eq_fn update = nullptr;
    stop_engine_fn stop = nullptr;
};

Engine& engine()
{
    static Engine e = [] {
        Engine e;
        e.module =
            LoadLibraryW(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/engine.dll")
                             .toStdWString()
                             .c_str());
        auto resolve = [&](const char* name) {
            return reinterpret_cast<void*>(GetProcAddress(e.module, name));
        };
        e.start = reinterpret_cast<start_engine_fn>(resolve("start_engine"));
        e.update = reinterpret_cast<update_eq_fn>(resolve("update_eq"));
        e.stop = reinterpret_cast<stop_engine_fn>(resolve("stop_engine"));
        return e;
    }();
    return e;
}

// Hands the engine a list as the panel does: a standard profile, the applied one with these levels, and
// an application profile; the list is freed right after.
void handOver(const Levels& applied)
{
    ProfileRecord* list = makeList({{u"", false, levelsOf({20, 20})},
                                    {u"", true, applied},
                                    {u"C:\\Program Files\\Player\\player.exe", false, levelsOf({0})}});
    engine().update(list);
    freeList(list);
}

} // namespace

class TestApoEngine : public QObject
{
    Q_OBJECT
    QTemporaryDir channel_;

private slots:
    void initTestCase()
    {
        const QString failed = prepareComponent(channel_);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(engine().start && engine().update && engine().stop, "engine.dll is not beside the test");
    }

    void cleanupTestCase()
    {
        engine().stop();
        CoUninitialize();
    }

    // Each list handed to update_eq is heard from a playing object; the time it took goes to the log.
    void updatesArrive()
    {
        engine().start(nullptr);
        HostedApo host;
        QCOMPARE(host.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(host);
        for (uint8_t gain : {2, 20, 12, 7}) {
            QElapsedTimer timer;
            timer.start();
            Levels levels = kFlatLevels;
            levels[0] = gain;
            handOver(levels);
            QVERIFY2(probe.waitFor(levelToDb(gain)), qPrintable(QString("level %1 never arrived").arg(gain)));
            qInfo("level %d heard %lld ms after update_eq", gain, timer.elapsed());
        }
        engine().stop();
    }

    // Two hundred lists in a row, as fast as the panel could hand them over: the last one is heard and
    // stays; stop_engine then lets the sound through untouched.
    void burstThenStop()
    {
        engine().start(nullptr);
        HostedApo host;
        QCOMPARE(host.lock(6, 96000, 4096, true), S_OK);
        HostedApo stereo;
        QCOMPARE(stereo.lock(2, 48000, GainProbe::kPeriod, false), S_OK);
        GainProbe probe(stereo);
        for (int k = 0; k < 200; ++k)
            handOver(gainLevels(uint8_t(k % 24)));
        handOver(gainLevels(5));
        QVERIFY(probe.waitFor(levelToDb(5)));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500)
            QVERIFY(std::fabs(probe.next() - levelToDb(5)) < 0.05);
        QVERIFY(!passesUntouched(host));

        engine().stop();
        QTRY_VERIFY_WITH_TIMEOUT(passesUntouched(stereo), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(passesUntouched(host), 3000);
    }
};

QTEST_GUILESS_MAIN(TestApoEngine)
#include "test_apo_engine.moc"
