// The outputs as the panel reads them: records cut to size at a character boundary, the watcher told
// of real changes only and never after it unregistered, and an engine without system audio that knows
// none.
#include "known_outputs.h"
#include "test_engine_exports.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

// The watcher callback counts each notification in the atomic integer passed as context. The test
// thread reads it, whichever thread made the call.
void ENGINE_CALL count(void* context)
{
    ++*static_cast<std::atomic<int>*>(context);
}

} // namespace

class TestEngineOutputs : public QObject
{
    Q_OBJECT

private slots:
    void boundedText_data();
    void boundedText();
    void records();
    void watcherToldOfChangesOnly();
    void unregisteringWaitsForACallUnderWay();
    void engineWithoutSystemAudio();
};

void TestEngineOutputs::boundedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    // A size counts the terminator: "ab" plus the dash is 5 bytes, so it fits in 6 but not in 5.
    const QByteArray dash = "\xE2\x80\x94";     // U+2014, three bytes
    const QByteArray note = "\xF0\x9D\x84\x9E"; // U+1D11E, four bytes
    QTest::newRow("fits") << "Built-in Audio " + dash + " Headphones" << 64
                          << "Built-in Audio " + dash + " Headphones";
    QTest::newRow("exactly fits") << "ab" + dash << 6 << "ab" + dash;
    QTest::newRow("cut before a three-byte character") << "ab" + dash << 5 << QByteArray("ab");
    // The 4-byte note does not fit after "a" in 5 bytes, and copying stops there, so the "b" after
    // it is dropped even though it would fit.
    QTest::newRow("cut before a four-byte character") << "a" + note + "b" << 5 << QByteArray("a");
    // The literal is split so the hex escape ends at \xFF and does not take in the "b". Each
    // invalid byte, including a lead byte cut off at the end, becomes a '?'.
    QTest::newRow("not UTF-8") << QByteArray("a\xFF"
                                             "b\xC3")
                               << 16 << QByteArray("a?b?");
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << 16 << QByteArray("??");
    // A size of 1 leaves room for the terminator only, giving an empty string.
    QTest::newRow("room for the terminator only") << QByteArray("abc") << 1 << QByteArray();
}

void TestEngineOutputs::boundedText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    // The buffer is one byte longer than the size the copy is told, with every byte set to 'X', so
    // a write past the limit would show. Reading it as a C string also checks that a terminator
    // was written.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 'X');
    copyBoundedUtf8(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), buffer.data(),
                    static_cast<std::size_t>(size));
    QCOMPARE(QByteArray(buffer.data()), expected);
    QCOMPARE(buffer[static_cast<std::size_t>(size)], 'X'); // nothing written beyond
}

void TestEngineOutputs::records()
{
    const std::vector<OutputInfo> outputs = {
        {"speakers", "Speakers", true, true},
        {std::string(600, 'x'), std::string(300, 'y'), false, false},
    };
    OutputRecord records[3];
    // The 0x55 fill shows which records the call left untouched.
    std::memset(records, 0x55, sizeof records);
    QCOMPARE(fillOutputRecords(outputs, records, 3), 2);
    QCOMPARE(QByteArray(records[0].id), QByteArray("speakers"));
    QCOMPARE(records[0].current, 1);
    QCOMPARE(records[0].available, 1);
    // The 600- and 300-character strings are cut to one byte less than each field, leaving room
    // for the terminator.
    QCOMPARE(std::strlen(records[1].id), std::size_t(kOutputIdBytes - 1));
    QCOMPARE(std::strlen(records[1].description), std::size_t(kOutputDescriptionBytes - 1));
    QCOMPARE(records[1].current, 0);
    QCOMPARE(static_cast<unsigned char>(records[2].id[0]), 0x55u);
    // Less room, or none: the count all the same.
    QCOMPARE(fillOutputRecords(outputs, records, 1), 2);
    QCOMPARE(fillOutputRecords(outputs, nullptr, 0), 2);
}

void TestEngineOutputs::watcherToldOfChangesOnly()
{
    OutputWatch watch;
    // Publishing hands each change to the watch through this callback.
    KnownOutputs known([&] { watch.notify(); });
    std::atomic<int> calls{0};
    watch.set(&count, &calls);

    QVERIFY(!known.get());
    known.publish(std::vector<OutputInfo>{{"a", "A", true, true}});
    QCOMPARE(calls.load(), 1);
    known.publish(std::vector<OutputInfo>{{"a", "A", true, true}}); // the same again
    QCOMPARE(calls.load(), 1);
    // Changing a known output's current flag counts as a change, just as adding an output does.
    known.publish(std::vector<OutputInfo>{{"a", "A", false, true}, {"b", "B", true, true}});
    QCOMPARE(calls.load(), 2);
    QCOMPARE(known.get()->size(), std::size_t(2));
    known.publish(std::nullopt); // no longer known
    QCOMPARE(calls.load(), 3);

    watch.set(nullptr, nullptr);
    // Whatever this publish triggers, no callback is registered any more.
    known.publish(std::vector<OutputInfo>{});
    QCOMPARE(calls.load(), 3);
    known.clear(); // quietly
    QVERIFY(!known.get());
    QCOMPARE(calls.load(), 3);
}

namespace
{

struct Blocking {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> left{false};
};

// Holds the notifying thread inside the callback until the test sets release, marking when it
// entered and just before it returns.
void ENGINE_CALL block(void* context)
{
    auto* blocking = static_cast<Blocking*>(context);
    blocking->entered = true;
    while (!blocking->release)
        std::this_thread::yield();
    blocking->left = true;
}

} // namespace

void TestEngineOutputs::unregisteringWaitsForACallUnderWay()
{
    OutputWatch watch;
    Blocking blocking;
    watch.set(&block, &blocking);
    // This thread plays the engine: its notify runs block and stays inside until released.
    std::thread engine([&] { watch.notify(); });
    QVERIFY(QTest::qWaitFor([&] { return blocking.entered.load(); }, 5000));

    // Unregistering returns only once the call under way has returned.
    std::atomic<bool> unregistered{false};
    bool leftFirst = false;
    std::thread panel([&] {
        watch.set(nullptr, nullptr);
        leftFirst = blocking.left;
        unregistered = true;
    });
    // After 100 ms, an unregister that did not wait for the running call would already have
    // finished.
    QTest::qWait(100);
    QVERIFY(!unregistered);
    blocking.release = true;
    panel.join();
    engine.join();
    // leftFirst is read once set has returned, so it proves the callback had finished first. The
    // joins make the plain bool safe to read here.
    QVERIFY(leftFirst);
}

void TestEngineOutputs::engineWithoutSystemAudio()
{
    // This engine has no audio system to ask: it never knows, and never calls.
    std::atomic<int> calls{0};
    watch_outputs(&count, &calls);
    // -1 means that no outputs are known. Here it holds before start, while running, and after
    // stop.
    QCOMPARE(list_outputs(nullptr, 0), -1);
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    start_engine(&record);
    OutputRecord output;
    QCOMPARE(list_outputs(&output, 1), -1);
    stop_engine();
    QCOMPARE(list_outputs(nullptr, 0), -1);
    // The callback is unregistered before the count is checked, so no later call can change it.
    watch_outputs(nullptr, nullptr);
    QCOMPARE(calls.load(), 0);
}

QTEST_GUILESS_MAIN(TestEngineOutputs)
#include "test_engine_outputs.moc"
