// Which profile a playback device gets from the audio sessions playing on it.
#include "session_profile.h"
#include "test_engine_records.h"

#include <QtTest>

namespace
{

// Profiles of the list every case uses: 0 standard "Rock" (applied unless a case says otherwise),
// 1 bound to vlc.exe, 2 bound to game.exe, 3 a second profile bound to vlc.exe (never chosen: the
// first one bound to a name wins, as for a stream). Paths with forward slashes read alike on every system.
Snapshot snapshotWith(bool rockApplied)
{
    // Each profile's first slider position differs (1 to 4), so its first level is 23, 22, 21 or
    // 20, and its place in this list is the index that rule() expects.
    std::vector<RecordSpec> specs = {{u"", rockApplied, levelsOf({1})},
                                     {u"C:/Program Files/VideoLAN/VLC/vlc.exe", false, levelsOf({2})},
                                     {u"D:/Games/game.exe", false, levelsOf({3})},
                                     {u"C:/Other/vlc.exe", false, levelsOf({4})}};
    ProfileRecord* list = makeList(specs);
    EngineState state;
    // The records are freed and overwritten right after the hand-over, so the snapshot can rely
    // only on what publish took from them.
    state.publish(list);
    freeList(list);
    EngineState::Reader reader(state);
    return reader.snapshot();
}

AudioSession session(const char* exe, uint64_t start, bool active = true)
{
    AudioSession s;
    // The process id is derived from the start time (start 5 gives 105), so sessions with the same
    // start, as in the tie case, also share an id.
    s.processId = uint32_t(start + 100);
    s.exeName = exe;
    s.startTime = start;
    s.active = active;
    return s;
}

} // namespace

// QTest columns and QFETCH can carry only types known to the meta-type system, so the session
// vector has to be declared here.
Q_DECLARE_METATYPE(std::vector<AudioSession>)

class TestEngineSessions : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<bool>("rockApplied");
        QTest::addColumn<std::vector<AudioSession>>("sessions");
        QTest::addColumn<int>("expected"); // index into the list, -1: none (the sound passes)

        // With no sessions, the result depends only on whether profile 0 is marked as applied.
        QTest::newRow("no sessions: the applied profile") << true << std::vector<AudioSession>{} << 0;
        QTest::newRow("nothing applied, nothing bound playing") << false << std::vector<AudioSession>{} << -1;
        QTest::newRow("a program without a profile")
            << true << std::vector<AudioSession>{session("chrome.exe", 5)} << 0;
        QTest::newRow("a bound program playing")
            << true << std::vector<AudioSession>{session("chrome.exe", 9), session("vlc.exe", 5)} << 1;
        QTest::newRow("bound program, nothing applied")
            << false << std::vector<AudioSession>{session("game.exe", 1)} << 2;
        QTest::newRow("bound program's session only open, not playing")
            << true << std::vector<AudioSession>{session("vlc.exe", 5, false)} << 0;
        QTest::newRow("the program started last wins")
            << true << std::vector<AudioSession>{session("vlc.exe", 5), session("game.exe", 7)} << 2;
        QTest::newRow("... whatever the order of the list")
            << true << std::vector<AudioSession>{session("game.exe", 7), session("vlc.exe", 5)} << 2;
        QTest::newRow("a later program that stopped playing counts for nothing")
            << true << std::vector<AudioSession>{session("vlc.exe", 5), session("game.exe", 7, false)} << 1;
        // When two sessions started at the same time, the one later in the list wins, even though
        // game.exe is listed first here.
        QTest::newRow("same start: the later in the list")
            << true << std::vector<AudioSession>{session("game.exe", 7), session("vlc.exe", 7)} << 1;
        // Profile 0's path is empty, yet a session with an empty name does not pick it. Game.exe
        // wins even though the empty session started later.
        QTest::newRow("a session of an unknown program (system sounds)")
            << true << std::vector<AudioSession>{session("", 9), session("game.exe", 3)} << 2;
        // Neither "xvlc.exe" nor "vlc" matches the bound "vlc.exe", because only the whole file
        // name after the last slash is compared.
        QTest::newRow("a name is a whole file name")
            << true << std::vector<AudioSession>{session("xvlc.exe", 5), session("vlc", 6)} << 0;
#if defined(_WIN32)
        QTest::newRow("Windows file names match in any case")
            << true << std::vector<AudioSession>{session("VLC.EXE", 5)} << 1;
#else
        QTest::newRow("other systems' file names match in their case")
            << true << std::vector<AudioSession>{session("VLC.EXE", 5)} << 0;
#endif
    }

    void rule()
    {
        QFETCH(bool, rockApplied);
        QFETCH(std::vector<AudioSession>, sessions);
        QFETCH(int, expected);
        const Snapshot snapshot = snapshotWith(rockApplied);
        const ProfileEntry* chosen = profileForSessions(snapshot, sessions);
        // This relies on the chosen entry pointing into snapshot.profiles itself, so subtracting
        // data() gives its index; a pointer to the third entry gives 2.
        const int index = chosen ? int(chosen - snapshot.profiles.data()) : -1;
        QCOMPARE(index, expected);
    }
};

// These cases build no widgets, so no application object is created.
QTEST_APPLESS_MAIN(TestEngineSessions)
#include "test_engine_sessions.moc"
