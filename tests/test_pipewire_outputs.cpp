// The outputs the engine reports through list_outputs and watch_outputs, on a PipeWire daemon of the
// test's own: two plain outputs (null sinks, no routes) and a sound card with speakers, headphones and
// a microphone (tests/pipewire/route_device.cpp), whose routes are switched and plugged here.
#include "engine_api.h"
#include "pipewire/private_pipewire.h"
#include "pipewire/test_card.h"

#include <QJsonDocument>
#include <QLibrary>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const QString kCard = QStringLiteral("KVOR Test Card");
const QString kSpeakers = QStringLiteral("#analog-output-speaker");
const QString kHeadphones = QStringLiteral("#analog-output-headphones");

int64_t now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the panel's callback would do: note the call, return at once.
struct Calls {
    std::atomic<int> count{0};
    std::atomic<int64_t> last{0}; // microseconds, steady clock
};

void ENGINE_CALL noteCall(void* context)
{
    auto* calls = static_cast<Calls*>(context);
    calls->last = now();
    ++calls->count;
}

struct Output {
    QString id;
    QString description;
    bool current;
    bool available;
};

} // namespace

class TestPipeWireOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsEveryOutputRoute();
    void currentFollowsTheChosenOutput();
    void routeSwitchAndPlug();
    void cardThatGoes();
    void burstReportsTheLastState();
    void silentOnceUnregistered();
    void daemonGone();

private:
    std::vector<Output> outputs() const;
    // The one current output's id, empty when none (or the list is not known).
    QString current() const;
    const Output* find(const QString& id) const;
    bool waitForCurrent(const QString& id, int milliseconds = 5000) const;
    // Starts the engine and waits until it has made its device the default.
    bool startEngine();
    // Starts the sound card and waits until it is there.
    bool startCard();
    void command(const QByteArray& line);
    void setConfiguredOutput(const QString& name) const;
    QString cardName() const { return pipewire_->outputName() + "_card"; }
    int cardDeviceId() const;

    QLibrary library_;
    start_engine_fn start_ = nullptr;
    stop_engine_fn stop_ = nullptr;
    list_outputs_fn list_ = nullptr;
    watch_outputs_fn watch_ = nullptr;
    std::unique_ptr<PrivatePipeWire> pipewire_;
    TestCard card_;
    bool engineRunning_ = false;
    Calls calls_;
    mutable std::vector<Output> last_;
};

void TestPipeWireOutputs::initTestCase()
{
    library_.setFileName(qEnvironmentVariable("KVOR_BUILD_DIR") + "/run/libengine.so");
    QVERIFY2(library_.load(), qPrintable(library_.errorString()));
    start_ = reinterpret_cast<start_engine_fn>(library_.resolve("start_engine"));
    stop_ = reinterpret_cast<stop_engine_fn>(library_.resolve("stop_engine"));
    list_ = reinterpret_cast<list_outputs_fn>(library_.resolve("list_outputs"));
    watch_ = reinterpret_cast<watch_outputs_fn>(library_.resolve("watch_outputs"));
    QVERIFY(start_ && stop_ && list_ && watch_);
    QCOMPARE(list_(nullptr, 0), -1); // not started
}

void TestPipeWireOutputs::init()
{
    pipewire_ = std::make_unique<PrivatePipeWire>(QString::fromLatin1(QTest::currentTestFunction()));
    const QString why = pipewire_->start();
    if (!why.isEmpty())
        QSKIP(qPrintable("no PipeWire daemon can run here: " + why));
    calls_.count = 0;
    calls_.last = 0;
    watch_(&noteCall, &calls_);
    QVERIFY(startCard());
}

void TestPipeWireOutputs::cleanup()
{
    if (QTest::currentTestFailed() && pipewire_) {
        QString list;
        for (const Output& output : last_)
            list += QStringLiteral("  %1 \"%2\" current %3 available %4\n")
                        .arg(output.id, output.description)
                        .arg(output.current)
                        .arg(output.available);
        const QJsonArray graph = pipewire_->dump();
        QString devices;
        for (const QJsonObject& device : PrivatePipeWire::objects(graph, "Device"))
            devices += QString::fromUtf8(
                           QJsonDocument(device.value("info").toObject()).toJson(QJsonDocument::Compact)) +
                       '\n';
        qInfo("the outputs last listed:\n%s\nthe graph:\n%s\ndevices:\n%s", qPrintable(list),
              qPrintable(PrivatePipeWire::describe(graph)), qPrintable(devices));
    }
    watch_(nullptr, nullptr);
    if (engineRunning_)
        stop_();
    engineRunning_ = false;
    card_.end(3000);
    pipewire_.reset();
}

std::vector<Output> TestPipeWireOutputs::outputs() const
{
    std::vector<OutputRecord> records;
    int count = list_(nullptr, 0);
    while (count > static_cast<int>(records.size())) {
        records.resize(static_cast<std::size_t>(count));
        count = list_(records.data(), count);
    }
    last_.clear();
    for (int i = 0; i < count; ++i) {
        const OutputRecord& record = records[static_cast<std::size_t>(i)];
        last_.push_back({QString::fromUtf8(record.id), QString::fromUtf8(record.description),
                         record.current != 0, record.available != 0});
    }
    return last_;
}

QString TestPipeWireOutputs::current() const
{
    QStringList ids;
    for (const Output& output : outputs())
        if (output.current)
            ids << output.id;
    return ids.size() == 1 ? ids.front() : QString();
}

const Output* TestPipeWireOutputs::find(const QString& id) const
{
    for (const Output& output : last_)
        if (output.id == id)
            return &output;
    return nullptr;
}

bool TestPipeWireOutputs::waitForCurrent(const QString& id, int milliseconds) const
{
    return PrivatePipeWire::waitFor([&] { return current() == id; }, milliseconds);
}

bool TestPipeWireOutputs::startEngine()
{
    ProfileRecord record;
    std::memset(&record, 0, sizeof record);
    record.active = 1;
    std::memset(record.levels, 12, sizeof record.levels);
    start_(&record);
    engineRunning_ = true;
    // Its device made the default: from now on it follows the user's picks.
    return PrivatePipeWire::waitFor(
        [&] {
            return PrivatePipeWire::defaultName(pipewire_->dump(), "default.audio.sink") == "kvor_sound_eq";
        },
        10000);
}

bool TestPipeWireOutputs::startCard()
{
    return card_.start(QCoreApplication::applicationDirPath() + "/kvor_test_route_device", cardName(), kCard);
}

void TestPipeWireOutputs::command(const QByteArray& line)
{
    card_.command(line);
}

void TestPipeWireOutputs::setConfiguredOutput(const QString& name) const
{
    pipewire_->run({"pw-metadata", "0", "default.configured.audio.sink",
                    QStringLiteral("{ \"name\": \"%1\" }").arg(name), "Spa:String:JSON"});
}

int TestPipeWireOutputs::cardDeviceId() const
{
    for (const QJsonObject& device : PrivatePipeWire::objects(pipewire_->dump(), "Device"))
        if (PrivatePipeWire::props(device).value("device.name").toString() == "kvor_test_card")
            return device.value("id").toInt();
    return -1;
}

void TestPipeWireOutputs::listsEveryOutputRoute()
{
    QVERIFY(startEngine());
    QVERIFY(PrivatePipeWire::waitFor([&] { return !current().isEmpty() && find(cardName() + kSpeakers); },
                                     10000));

    // Each output route of the card (plugged in or not), each plain output; not the microphone, not
    // the engine's own device.
    const QString output = pipewire_->outputName(), second = pipewire_->secondOutputName();
    const std::vector<Output> expected = {
        {output, "Test Output", true, true},
        {second, "Second Test Output", false, true},
        {cardName() + kSpeakers, kCard + " \u2014 Speakers", false, true},
        {cardName() + kHeadphones, kCard + " \u2014 Headphones", false, false},
    };
    const std::vector<Output> listed = outputs();
    QCOMPARE(listed.size(), expected.size());
    for (const Output& want : expected) {
        const Output* got = find(want.id);
        QVERIFY2(got, qPrintable(want.id));
        QCOMPARE(got->description, want.description);
        QCOMPARE(got->current, want.current);
        QCOMPARE(got->available, want.available);
    }

    // Room for fewer: the count of all, the first ones filled, nothing written beyond.
    std::vector<OutputRecord> records(2);
    std::memset(records.data(), 0x55, sizeof(OutputRecord) * records.size());
    QCOMPARE(list_(records.data(), 1), static_cast<int>(expected.size()));
    QVERIFY(find(QString::fromUtf8(records[0].id)));
    QCOMPARE(static_cast<unsigned char>(records[1].id[0]), 0x55u);
    QCOMPARE(list_(nullptr, 0), static_cast<int>(expected.size()));
}

void TestPipeWireOutputs::currentFollowsTheChosenOutput()
{
    QVERIFY(startEngine());
    QVERIFY(waitForCurrent(pipewire_->outputName(), 10000));
    // The user's choice, to another plain output, to the card and back: the card's active route.
    for (const QString& choice : {pipewire_->secondOutputName(), cardName(), pipewire_->outputName()}) {
        const int before = calls_.count;
        const int64_t picked = now();
        setConfiguredOutput(choice);
        const QString expected = choice == cardName() ? choice + kSpeakers : choice;
        QVERIFY2(waitForCurrent(expected), qPrintable("current: " + current() + ", expected " + expected));
        QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.count > before; }, 2000));
        qInfo("output picked (pw-metadata) to the engine's call: %.0f ms, pw-metadata's own start included",
              (calls_.last - picked) / 1000.0);
    }
}

void TestPipeWireOutputs::routeSwitchAndPlug()
{
    QVERIFY(startEngine());
    setConfiguredOutput(cardName());
    QVERIFY(waitForCurrent(cardName() + kSpeakers, 10000));

    // Headphones plugged in: available, not current until the card switches to them.
    int before = calls_.count;
    command("available 1 yes");
    QVERIFY(PrivatePipeWire::waitFor(
        [&] {
            outputs();
            const Output* headphones = find(cardName() + kHeadphones);
            return headphones && headphones->available && !headphones->current;
        },
        5000));
    QVERIFY(calls_.count > before);

    // The route switched as the desktop's sound settings switch it: same sink, other route.
    const int device = cardDeviceId();
    QVERIFY(device >= 0);
    before = calls_.count;
    const int64_t asked = now();
    pipewire_->run({"pw-cli", "set-param", QString::number(device), "Route", "{ index: 1, device: 0 }"});
    QVERIFY2(waitForCurrent(cardName() + kHeadphones), qPrintable("current: " + current()));
    QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.count > before; }, 2000));
    qInfo("route switch (pw-cli) to the engine's call: %.0f ms, pw-cli's own start included",
          (calls_.last - asked) / 1000.0);

    // And back, by the card itself (as a card does when headphones are unplugged).
    before = calls_.count;
    const int64_t switched = now();
    command("route 0");
    QVERIFY(waitForCurrent(cardName() + kSpeakers));
    QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.count > before; }, 2000));
    qInfo("route switch by the card to the engine's call: %.0f ms", (calls_.last - switched) / 1000.0);
}

void TestPipeWireOutputs::cardThatGoes()
{
    QVERIFY(startEngine());
    setConfiguredOutput(cardName());
    QVERIFY(waitForCurrent(cardName() + kSpeakers, 10000));

    // The card goes: its outputs with it; the engine plays on the output ranked first, and says so.
    const int before = calls_.count;
    QVERIFY(card_.end(5000));
    QVERIFY2(waitForCurrent(pipewire_->outputName()), qPrintable("current: " + current()));
    QVERIFY(!find(cardName() + kSpeakers) && !find(cardName() + kHeadphones));
    QCOMPARE(outputs().size(), std::size_t(2));
    QVERIFY(calls_.count > before);

    // It comes back: its speakers are listed again (the engine does not go back to it by itself).
    QVERIFY(startCard());
    QVERIFY(PrivatePipeWire::waitFor([&] { return outputs().size() == 4; }, 5000));
    QVERIFY(find(cardName() + kSpeakers));
}

void TestPipeWireOutputs::burstReportsTheLastState()
{
    QVERIFY(startEngine());
    setConfiguredOutput(cardName());
    QVERIFY(waitForCurrent(cardName() + kSpeakers, 10000));

    // 50 changes in 5 s: the route back and forth, the headphones plugged in last.
    const int before = calls_.count;
    int64_t lastChange = 0;
    for (int change = 0; change < 50; ++change) {
        lastChange = now();
        command(change == 49 ? QByteArray("available 1 yes")
                             : QByteArray("route ") + (change % 2 ? "0" : "1"));
        QThread::msleep(100);
    }
    QVERIFY2(PrivatePipeWire::waitFor(
                 [&] {
                     outputs();
                     const Output* headphones = find(cardName() + kHeadphones);
                     return headphones && headphones->current && headphones->available;
                 },
                 5000),
             qPrintable("current: " + current()));
    // Reported as it went, and once more after the last change.
    QVERIFY(calls_.count > before);
    QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.last > lastChange; }, 2000));
}

void TestPipeWireOutputs::silentOnceUnregistered()
{
    QVERIFY(startEngine());
    QVERIFY(waitForCurrent(pipewire_->outputName(), 10000));
    const auto headphonesAvailable = [&](bool available) {
        return PrivatePipeWire::waitFor(
            [&] {
                outputs();
                const Output* headphones = find(cardName() + kHeadphones);
                return headphones && headphones->available == available;
            },
            5000);
    };
    watch_(nullptr, nullptr);
    const int before = calls_.count;
    command("available 1 yes");
    QVERIFY(headphonesAvailable(true));
    QTest::qWait(500); // more than the engine gathers changes for
    QCOMPARE(calls_.count.load(), before);

    // Registered again: told again.
    watch_(&noteCall, &calls_);
    command("available 1 no");
    QVERIFY(headphonesAvailable(false));
    QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.count > before; }, 2000));
}

void TestPipeWireOutputs::daemonGone()
{
    QVERIFY(startEngine());
    QVERIFY(waitForCurrent(pipewire_->outputName(), 10000));
    // Not known any more (until the daemon is back), and said so.
    const int before = calls_.count;
    pipewire_->stop();
    QVERIFY(PrivatePipeWire::waitFor([&] { return list_(nullptr, 0) == -1; }, 5000));
    QVERIFY(PrivatePipeWire::waitFor([&] { return calls_.count > before; }, 2000));
}

QTEST_GUILESS_MAIN(TestPipeWireOutputs)
#include "test_pipewire_outputs.moc"
