// The built engine library as the panel loads it: the five functions by name, and a run through
// them in the panel's order with lists freed right after each hand-over; the record layout and, on
// 32-bit Windows, the calling convention of the exports.
#include "test_engine_records.h"

#include <QtTest>

#include <cstddef>

namespace
{

#if defined(_WIN32) && defined(__i386__)
// Calls fn(arg) on a 16-byte aligned stack and returns how many bytes of arguments fn took off the stack
// itself: 0 under cdecl (the caller removes them), 4 under stdcall.
__attribute__((noinline)) int calleePopped(void* fn, const void* arg)
{
    int popped;
    asm volatile("movl %%esp, %%edi\n\t"
                 "andl $-16, %%esp\n\t"
                 "subl $12, %%esp\n\t"
                 "pushl %2\n\t"
                 "movl %%esp, %%esi\n\t"
                 "call *%1\n\t"
                 "movl %%esp, %0\n\t"
                 "subl %%esi, %0\n\t"
                 "movl %%edi, %%esp\n\t"
                 : "=a"(popped)
                 : "r"(fn), "r"(arg)
                 : "ecx", "edx", "esi", "edi", "memory", "cc");
    return popped;
}

// The measure itself, on a function known to be stdcall.
void __stdcall stdcallProbe(const void*) {}
#endif

QString enginePath()
{
    return qEnvironmentVariable("KVOR_BUILD_DIR") + "/run/engine";
}

} // namespace

class TestEngineLibrary : public QObject
{
    Q_OBJECT
private slots:
    void panelRun()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QLibrary lib(enginePath());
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
        const QString self = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
        setRun(("\"" + self.toUtf8() + "\" /min").constData());
        QCOMPARE(getRun(), 1);
        setRun(nullptr);
        QCOMPARE(getRun(), 0);
        stop();
        QVERIFY(lib.unload());
    }

    // The record as the panel lays it out: 2068 bytes on 32-bit builds (the Windows program), 2072 on
    // 64-bit ones, where the pointer is wider.
    void recordLayout()
    {
        const bool narrow = sizeof(void*) == 4;
        qInfo("ProfileRecord: %d bytes; active at %d, exe_path at %d, levels at %d, reserved at %d",
              int(sizeof(ProfileRecord)), int(offsetof(ProfileRecord, active)),
              int(offsetof(ProfileRecord, exe_path)), int(offsetof(ProfileRecord, levels)),
              int(offsetof(ProfileRecord, reserved)));
        QCOMPARE(sizeof(ProfileRecord), std::size_t(narrow ? 2068 : 2072));
        QCOMPARE(offsetof(ProfileRecord, next), std::size_t(0));
        QCOMPARE(offsetof(ProfileRecord, active), std::size_t(narrow ? 4 : 8));
        QCOMPARE(offsetof(ProfileRecord, exe_path), std::size_t(narrow ? 8 : 12));
        QCOMPARE(offsetof(ProfileRecord, levels), std::size_t(narrow ? 2056 : 2060));
        QCOMPARE(offsetof(ProfileRecord, reserved), std::size_t(narrow ? 2067 : 2071));
    }

    // 32-bit Windows: the exports carry their plain names (no stdcall decoration) and leave their
    // argument on the stack for the caller, as cdecl functions do.
    void cdeclExports()
    {
#if defined(_WIN32) && defined(__i386__)
        QLibrary lib(enginePath());
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        for (const char* decorated :
             {"start_engine@4", "_start_engine@4", "stop_engine@0", "update_eq@4", "get_run@0", "set_run@4"})
            QVERIFY2(!lib.resolve(decorated), decorated);
        auto get = lib.resolve("get_run");
        auto set = lib.resolve("set_run");
        auto start = lib.resolve("start_engine");
        auto update = lib.resolve("update_eq");
        auto stop = lib.resolve("stop_engine");
        QVERIFY(get && set && start && update && stop);

        QCOMPARE(calleePopped(reinterpret_cast<void*>(&stdcallProbe), nullptr), 4);
        ProfileRecord* list = makeList({{ u"", true, levelsOf({3}) }});
        QCOMPARE(calleePopped(reinterpret_cast<void*>(start), list), 0);
        QCOMPARE(calleePopped(reinterpret_cast<void*>(update), list), 0);
        freeList(list);
        QCOMPARE(calleePopped(reinterpret_cast<void*>(set), "\"C:\\KVOR\\kvorsound.exe\" /min"), 0);
        QCOMPARE(reinterpret_cast<get_run_fn>(get)(), 1);
        QCOMPARE(calleePopped(reinterpret_cast<void*>(set), nullptr), 0);
        QCOMPARE(reinterpret_cast<get_run_fn>(get)(), 0);
        reinterpret_cast<stop_engine_fn>(stop)();
#else
        QSKIP("Only 32-bit Windows has more than one calling convention");
#endif
    }
};

QTEST_GUILESS_MAIN(TestEngineLibrary)
#include "test_engine_library.moc"
