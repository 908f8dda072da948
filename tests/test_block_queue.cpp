// The hand-over of each cycle's sound to the playback stream: exactly the cycle before, whichever of
// the two nodes runs first in a cycle, and a block that comes too late is dropped, not played late.
#include "block_queue.h"

#include <QtTest>

#include <vector>

namespace
{

constexpr uint32_t kCycle = 256;
constexpr std::size_t kChannels = 2;

// A cycle's block whose samples tell the cycle: cycle + 1 in every sample.
std::vector<float> blockOf(int cycle, uint32_t frames = kCycle)
{
    return std::vector<float>(frames * kChannels, static_cast<float>(cycle + 1));
}

// What the playback stream plays in a cycle: the cycle each frame came from (-1 for silence).
std::vector<int> play(BlockQueue& queue, int cycle, uint32_t frames = kCycle)
{
    std::vector<float> out(frames * kChannels, 0.0f);
    const float gains[kChannels] = {1.0f, 1.0f};
    queue.mixInto(out.data(), frames, gains, uint64_t(cycle) * kCycle);
    std::vector<int> played;
    for (uint32_t i = 0; i < frames; ++i)
        played.push_back(static_cast<int>(out[i * kChannels]) - 1);
    return played;
}

void push(BlockQueue& queue, int cycle)
{
    const std::vector<float> block = blockOf(cycle);
    queue.push(block.data(), kCycle, uint64_t(cycle) * kCycle);
}

std::vector<int> all(int cycle, uint32_t frames = kCycle)
{
    return std::vector<int>(frames, cycle);
}

} // namespace

class TestBlockQueue : public QObject
{
    Q_OBJECT

private slots:
    void playsTheCycleBeforeWhicheverRunsFirst_data();
    void playsTheCycleBeforeWhicheverRunsFirst();
    void lateBlockCostsOneCycle();
    void longerCycleThanTheBlocks();
};

void TestBlockQueue::playsTheCycleBeforeWhicheverRunsFirst_data()
{
    QTest::addColumn<QVector<bool>>("nodeFirst"); // per cycle: the node pushes before the playback runs
    QTest::newRow("playback first") << QVector<bool>(40, false);
    QTest::newRow("node first, for many cycles") << QVector<bool>(40, true);
    QVector<bool> mixed;
    for (int cycle = 0; cycle < 40; ++cycle)
        mixed << (cycle % 3 == 0 || (cycle > 10 && cycle < 30));
    QTest::newRow("changing order") << mixed;
}

void TestBlockQueue::playsTheCycleBeforeWhicheverRunsFirst()
{
    QFETCH(QVector<bool>, nodeFirst);
    BlockQueue queue;
    queue.reset(kChannels);
    push(queue, 0);
    for (int cycle = 1; cycle < nodeFirst.size(); ++cycle) {
        if (nodeFirst[cycle])
            push(queue, cycle);
        QCOMPARE(play(queue, cycle), all(cycle - 1));
        if (!nodeFirst[cycle])
            push(queue, cycle);
    }
}

void TestBlockQueue::lateBlockCostsOneCycle()
{
    // The node's block of cycle 5 comes only after the playback stream of cycle 6 ran: cycle 6 plays
    // silence for it, and from cycle 7 on the delay is one cycle again.
    BlockQueue queue;
    queue.reset(kChannels);
    push(queue, 0);
    for (int cycle = 1; cycle < 20; ++cycle) {
        const std::vector<int> played = play(queue, cycle);
        QCOMPARE(played, all(cycle == 6 ? -1 : cycle - 1));
        if (cycle == 5)
            continue; // late
        if (cycle == 6)
            push(queue, 5);
        push(queue, cycle);
    }
}

void TestBlockQueue::longerCycleThanTheBlocks()
{
    // The graph's cycle grows from one block to four: the one block of the cycle before comes at the
    // end of the longer one, silence before it; then four blocks a cycle.
    BlockQueue queue;
    queue.reset(kChannels);
    push(queue, 0);
    std::vector<int> expected = all(-1, 3 * kCycle);
    const std::vector<int> last = all(0);
    expected.insert(expected.end(), last.begin(), last.end());
    QCOMPARE(play(queue, 1, 4 * kCycle), expected);
    for (int cycle = 1; cycle < 5; ++cycle)
        push(queue, cycle);
    std::vector<int> four;
    for (int cycle = 1; cycle < 5; ++cycle)
        for (uint32_t i = 0; i < kCycle; ++i)
            four.push_back(cycle);
    QCOMPARE(play(queue, 5, 4 * kCycle), four);
}

QTEST_APPLESS_MAIN(TestBlockQueue)
#include "test_block_queue.moc"
