// The engine's own copy of the profile list: it survives the panel freeing its list, and real-time
// readers see whole lists while the panel keeps handing over new ones. Also built under
// AddressSanitizer and ThreadSanitizer.
#include "engine_state.h"
#include "stream_processor.h"
#include "test_engine_exports.h"
#include "test_engine_records.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestEngineState : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        stop_engine();
        update_eq(nullptr);
    }

    void copyOutlivesList_data()
    {
        QTest::addColumn<bool>("throughExport");
        QTest::newRow("publish") << false;
        QTest::newRow("update_eq") << true;
    }

    // The list is freed (and scribbled over) right after the hand-over; the copy still reads right.
    void copyOutlivesList()
    {
        QFETCH(bool, throughExport);
        EngineState own;
        EngineState& state = throughExport ? engineState() : own;
        std::u16string longPath(kExePathUnits - 1, u'x');
        ProfileRecord* list = makeList({{u"", false, levelsOf({24, 0})},
                                        {u"/opt/плеер \U0001F3B5/vlc", true, levelsOf({1, 2, 3})},
                                        {longPath, false, levelsOf({})}});
        list->next->next->levels[5] = 200;                    // beyond the scale: the bottom
        list->next->next->exe_path[kExePathUnits - 1] = u'y'; // not terminated: 1024 units taken
        list->next->exe_path[3] = 0xD800;                     // a lone surrogate in the middle
        list->next->exe_path[4] = u'x';
        if (throughExport)
            update_eq(list);
        else
            state.publish(list);
        freeList(list);

        EngineState::Reader reader(state);
        const auto& p = reader.snapshot().profiles;
        QCOMPARE(p.size(), std::size_t(3));
        QCOMPARE(p[0].levels, levelsOf({24, 0}));
        QVERIFY(!p[0].active && p[0].exe.empty());
        QVERIFY(p[1].active);
        QCOMPARE(p[1].levels, levelsOf({1, 2, 3}));
        QCOMPARE(QString::fromStdString(p[1].exe), QString::fromUtf8("/op\uFFFDxплеер \U0001F3B5/vlc"));
        QCOMPARE(p[1].exeName, std::string("vlc"));
        QCOMPARE(p[2].exe, std::string(kExePathUnits - 1, 'x') + "y");
        QCOMPARE(p[2].levels[5], uint8_t(24));
    }

    // start_engine and update_eq take null for an empty list; stop_engine may come at any time.
    void emptyLists()
    {
        stop_engine();
        start_engine(nullptr);
        QVERIFY(EngineState::Reader(engineState()).snapshot().profiles.empty());
        ProfileRecord* list = makeList({{u"", true, levelsOf({3})}});
        update_eq(list);
        freeList(list);
        Levels levels;
        engineState().levelsFor("vlc", levels);
        QCOMPARE(levels, levelsOf({3}));
        update_eq(nullptr);
        engineState().levelsFor("vlc", levels);
        QCOMPARE(levels, kFlatLevels);
        start_engine(nullptr); // a second start keeps the one backend
        stop_engine();
        stop_engine();
    }

    // Audio threads process and look up profiles while the panel hands over and frees list after
    // list; every lookup sees one whole list (all of its bytes belong to the same hand-over).
    void readersDuringUpdates()
    {
        start_engine(nullptr);
        std::atomic<bool> done{false};
        std::atomic<int> torn{0}, lookups{0};
        auto reader = [&](const char* exe) {
            StreamProcessor p(engineState(), 48000, 2, exe);
            std::vector<float> buf(2 * 64, 0.01f);
            while (!done.load()) {
                p.process(buf.data(), 64);
                Levels l;
                engineState().levelsFor(exe, l);
                for (uint8_t b : l)
                    torn += b != l[0];
                ++lookups;
            }
        };
        std::thread a(reader, "vlc"), b(reader, "mpv");
        for (int k = 0; k < 400 || lookups.load() < 100; ++k) {
            const uint8_t v = uint8_t(k % 25), w = uint8_t((k + 7) % 25);
            std::array<uint8_t, kProfileLevels> lv, lw;
            lv.fill(v);
            lw.fill(w);
            ProfileRecord* list = makeList({{u"", true, lw}, {u"vlc", false, lv}});
            update_eq(list);
            freeList(list);
        }
        done = true;
        a.join();
        b.join();
        QCOMPARE(torn.load(), 0);
        stop_engine();
    }
};

QTEST_APPLESS_MAIN(TestEngineState)
#include "test_engine_state.moc"
