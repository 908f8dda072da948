// The Windows program as a whole process: the one-byte shared memory "eq_run_protect2" lets one copy run
// (a second start leaves with 0), and "/min" starts with the window hidden. The program runs on the
// Windows platform plugin, so its windows are real Windows windows, looked at through the Windows API.
#include "programrun.h"

#include <QSharedMemory>
#include <QtTest>

#include <windows.h>

namespace
{

struct ProcessWindows {
    DWORD processId;
    int all = 0;
    int visible = 0;
};

BOOL CALLBACK countWindow(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<ProcessWindows*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // Qt's own top-level windows ("Qt5158QWindowIcon"); not the helper windows every program has.
    if (owner == found->processId && wcsstr(className, L"QWindow")) {
        ++found->all;
        if (IsWindowVisible(window) && !IsIconic(window))
            ++found->visible;
    }
    return TRUE;
}

ProcessWindows windowsOf(const QProcess* process)
{
    ProcessWindows found{DWORD(process->processId())};
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

class TestAppWindows : public QObject
{
    Q_OBJECT
private slots:
    // The guard is the named one-byte segment: while the first copy runs, the name is taken.
    void secondStartExitsZero()
    {
        ProgramRun run;
        QProcess* first = run.start({"-platform", "offscreen"});
        QVERIFY(run.waitForStarts(1, 30000));
        {
            // A failed create keeps a handle to the segment until the object goes.
            QSharedMemory guard(QStringLiteral("eq_run_protect2"));
            QVERIFY(!guard.create(1));
            QCOMPARE(guard.error(), QSharedMemory::AlreadyExists);
        }

        QProcess* second = run.start({"-platform", "offscreen"});
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(run.engineCalls("start_engine"), 1);
        QCOMPARE(first->state(), QProcess::Running);

        // Once the first copy is gone, so is the segment: the next start runs.
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        QProcess* third = run.start({"-platform", "offscreen"});
        QVERIFY(run.waitForStarts(2, 30000));
        QCOMPARE(third->state(), QProcess::Running);
    }

    void minStartsHidden_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("visible");
        // The platform argument goes before the program's own: Qt takes it out of the list.
        QTest::newRow("plain start") << QStringList{"-platform", "windows"} << true;
        QTest::newRow("/min") << QStringList{"-platform", "windows", "/min"} << false;
    }

    void minStartsHidden()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, visible);
        ProgramRun run;
        QProcess* process = run.start(arguments);
        QVERIFY(run.waitForStarts(1, 30000));
        // The window is made before the engine starts and shown (or hidden) right after.
        QTRY_VERIFY_WITH_TIMEOUT(windowsOf(process).all > 0, 10000);
        QTest::qWait(500);
        QCOMPARE(process->state(), QProcess::Running);
        QCOMPARE(windowsOf(process).visible > 0, visible);
    }
};

QTEST_GUILESS_MAIN(TestAppWindows)
#include "test_app_windows.moc"
