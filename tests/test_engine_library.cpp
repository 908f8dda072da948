// The built engine library as the panel loads it: the five functions by name, and a run through
// them in the panel's order with lists freed right after each hand-over.
#include "test_engine_records.h"

#include <QtTest>

class TestEngineLibrary : public QObject
{
    Q_OBJECT
private slots:
    void panelRun()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QLibrary lib(qEnvironmentVariable("KVOR_BUILD_DIR") + "/run/engine");
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto getRun = reinterpret_cast<get_run_fn>(lib.resolve("get_run"));
        auto setRun = reinterpret_cast<set_run_fn>(lib.resolve("set_run"));
        auto start = reinterpret_cast<start_engine_fn>(lib.resolve("start_engine"));
        auto update = reinterpret_cast<update_eq_fn>(lib.resolve("update_eq"));
        auto stop = reinterpret_cast<stop_engine_fn>(lib.resolve("stop_engine"));
        QVERIFY(getRun && setRun && start && update && stop);
        QVERIFY(!lib.resolve("engineState") && !lib.resolve("_Z11engineStatev")); // internals stay inside

        QCOMPARE(getRun(), 0);
        start(nullptr);
        for (int k = 0; k < 20; ++k) {
            ProfileRecord* list =
                makeList({{u"", k % 2 == 0, levelsOf({k})}, {u"vlc", false, levelsOf({24 - k})}});
            update(list);
            freeList(list);
        }
        update(nullptr);
        // The entry must start the program the library runs in: here this test program.
        setRun(("\"" + QFile::symLinkTarget("/proc/self/exe").toUtf8() + "\" /min").constData());
        QCOMPARE(getRun(), 1);
        setRun(nullptr);
        QCOMPARE(getRun(), 0);
        stop();
        QVERIFY(lib.unload());
    }
};

QTEST_APPLESS_MAIN(TestEngineLibrary)
#include "test_engine_library.moc"
