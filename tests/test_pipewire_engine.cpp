// The engine library on a real PipeWire daemon of the test's own: what players sound like through
// "KVOR Sound Equalizer", per application, while the profiles change, and that stopping the engine
// leaves nothing of it behind. Each test gets a fresh daemon (see tests/pipewire/).
#include "engine_api.h"
#include "pipewire/private_pipewire.h"
#include "pipewire/tone.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QtTest>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <signal.h>

namespace
{

using Levels = std::array<uint8_t, kProfileLevels>;

const QString kSinkName = QStringLiteral("kvor_sound_eq");
constexpr double kToneLevel = -12.0412; // dBFS of the test tones' 0.25 peak
constexpr Levels kFlat = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
constexpr int kGain = 0, kBand1kHz = 5;
const int kQuantum = PrivatePipeWire::quantum();    // the test daemon's graph cycle while the players run
const QString kLatency = QString::number(kQuantum); // the players ask for that cycle

// Levels with one slider moved by the given decibels.
Levels moved(int slider, int decibels)
{
    Levels levels = kFlat;
    levels[slider] = static_cast<uint8_t>(12 - decibels);
    return levels;
}

// A record list built the way the panel builds it.
class Profiles
{
public:
    Profiles& add(const Levels& levels, const char* exe, bool active)
    {
        auto record = std::make_unique<ProfileRecord>();
        std::memset(record.get(), 0, sizeof(ProfileRecord));
        record->active = active ? 1 : 0;
        for (int i = 0; exe[i]; ++i)
            record->exe_path[i] = static_cast<char16_t>(exe[i]);
        std::copy(levels.begin(), levels.end(), record->levels);
        if (!records_.empty())
            records_.back()->next = record.get();
        records_.push_back(std::move(record));
        return *this;
    }
    ProfileRecord* head() { return records_.empty() ? nullptr : records_.front().get(); }

private:
    std::vector<std::unique_ptr<ProfileRecord>> records_;
};

// The tone's level at the output, and the window levels to show when it is not the expected one.
double levelOf(const Recording& recording, double frequency)
{
    return typicalLevel(soundingWindows(toneLevels(recording, frequency)));
}

QString windowsText(const Recording& recording, double frequency)
{
    QStringList texts;
    for (double level : toneLevels(recording, frequency))
        texts << QString::number(level, 'f', 2);
    return texts.join(' ');
}

bool near(double level, double expected, double tolerance)
{
    return std::abs(level - expected) <= tolerance;
}

struct Tone {
    QString player;
    double frequency;
};

} // namespace

Q_DECLARE_METATYPE(Levels)

class TestPipeWireEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void levels_data();
    void levels();
    void eachApplicationItsProfile();
    void newListDuringPlayback();
    void anotherOutputPicked_data();
    void anotherOutputPicked();
    void stopLeavesNothing_data();
    void stopLeavesNothing();
    void daemonLaterAndRestarted();
    void noAddedLatency_data();
    void noAddedLatency();
    void noGapsUnderChurn();
    void deviceVolume_data();
    void deviceVolume();
    void idleLetsTheOutputSuspend();
    void startedBeforeTheDaemon_data();
    void startedBeforeTheDaemon();
    void startAfterAKill();
    void stopFadesOut_data();
    void stopFadesOut();
    void recordersHearTheSound_data();
    void recordersHearTheSound();
    void startAndStopWithoutAGap();

private:
    bool engineIsDefault(int milliseconds = 5000) const;
    static bool nodeNamed(const QJsonArray& graph, const QString& prefix);
    // Whether a link goes from the node named from to the node named to.
    static bool linked(const QJsonArray& graph, const QString& from, const QString& to);
    // Plays a tone to the default output: true once the engine plays it on that output, its equalizer
    // being linked to that output and not to the other (within five seconds).
    bool playsOn(const QString& output);
    void setConfiguredOutput(const QString& name) const;
    // Plays the tones at once, each with its own player, while recording an output (the test output
    // unless named).
    Recording playAndRecord(const std::vector<Tone>& tones, double seconds,
                            const std::function<void()>& whilePlaying = {}, QString output = {});

    // Plays the samples (to the default output, or to target) and records, in one stream and so in
    // the same graph cycles, the player's own left channel (channel 0) and the left channel of the
    // test output's monitor (channel 1). The player asks for a graph cycle of the given frames.
    Recording meter(const std::vector<float>& samples, const QString& target = {},
                    const std::function<void()>& whilePlaying = {}, int quantum = kQuantum);
    // The id of the node with that name, -1 while there is none.
    static int nodeId(const QJsonArray& graph, const QString& node);
    // The id of a port of the node with that name, -1 while there is none.
    static int portId(const QJsonArray& graph, const QString& node, const QString& port);
    static QString nodeState(const QJsonArray& graph, const QString& node);
    void startEngine(const Levels& levels);
    // Meters the signal played (to the default output, or to target) while other programs come and go.
    Recording churn(const std::vector<float>& signal, const QString& target = {});

    QLibrary library_;
    start_engine_fn start_ = nullptr;
    stop_engine_fn stop_ = nullptr;
    update_eq_fn update_ = nullptr;
    std::unique_ptr<PrivatePipeWire> pipewire_;
    bool engineRunning_ = false;
};

void TestPipeWireEngine::initTestCase()
{
    library_.setFileName(qEnvironmentVariable("KVOR_BUILD_DIR") + "/run/libengine.so");
    QVERIFY2(library_.load(), qPrintable(library_.errorString()));
    start_ = reinterpret_cast<start_engine_fn>(library_.resolve("start_engine"));
    stop_ = reinterpret_cast<stop_engine_fn>(library_.resolve("stop_engine"));
    update_ = reinterpret_cast<update_eq_fn>(library_.resolve("update_eq"));
    QVERIFY(start_ && stop_ && update_);
}

void TestPipeWireEngine::init()
{
    pipewire_ = std::make_unique<PrivatePipeWire>(QString::fromLatin1(QTest::currentTestFunction()));
    const QByteArray test = QTest::currentTestFunction();
    if (test == "daemonLaterAndRestarted" || test == "startedBeforeTheDaemon")
        return;
    const QString why = pipewire_->start();
    if (!why.isEmpty())
        QSKIP(qPrintable("no PipeWire daemon can run here: " + why));
}

void TestPipeWireEngine::cleanup()
{
    // What the graph looked like when a test failed (most fail waiting for a default or a link).
    if (QTest::currentTestFailed() && pipewire_)
        qInfo("the graph at the failure:\n%s", qPrintable(PrivatePipeWire::describe(pipewire_->dump())));
    if (engineRunning_)
        stop_();
    engineRunning_ = false;
    pipewire_.reset();
}

bool TestPipeWireEngine::engineIsDefault(int milliseconds) const
{
    return PrivatePipeWire::waitFor(
        [&] { return PrivatePipeWire::defaultName(pipewire_->dump(), "default.audio.sink") == kSinkName; },
        milliseconds);
}

bool TestPipeWireEngine::linked(const QJsonArray& graph, const QString& from, const QString& to)
{
    int out = -1, in = -1;
    for (const QJsonObject& node : PrivatePipeWire::objects(graph, "Node")) {
        const QString name = PrivatePipeWire::props(node).value("node.name").toString();
        if (name == from)
            out = node.value("id").toInt();
        else if (name == to)
            in = node.value("id").toInt();
    }
    for (const QJsonObject& link : PrivatePipeWire::objects(graph, "Link")) {
        const QJsonObject info = link.value("info").toObject();
        if (info.value("output-node-id").toInt() == out && info.value("input-node-id").toInt() == in)
            return true;
    }
    return false;
}

bool TestPipeWireEngine::playsOn(const QString& output)
{
    const QString tone = pipewire_->path("probe.wav");
    writeTone(tone, 1000, 0.25, 5);
    QProcess* player =
        pipewire_->spawn({pipewire_->player("player-a"), "-p", "--latency", kLatency, tone}, 10);
    const QString other =
        output == pipewire_->outputName() ? pipewire_->secondOutputName() : pipewire_->outputName();
    const bool found = PrivatePipeWire::waitFor(
        [&] {
            const QJsonArray graph = pipewire_->dump();
            for (const QJsonObject& node : PrivatePipeWire::objects(graph, "Node")) {
                const QString name = PrivatePipeWire::props(node).value("node.name").toString();
                if (name.startsWith(kSinkName + ".player-a."))
                    return linked(graph, name, output) && !linked(graph, name, other);
            }
            return false;
        },
        5000);
    ::kill(static_cast<pid_t>(player->processId()), SIGINT); // timeout passes it on to the player
    player->waitForFinished(3000);
    return found;
}

void TestPipeWireEngine::setConfiguredOutput(const QString& name) const
{
    pipewire_->run({"pw-metadata", "0", "default.configured.audio.sink",
                    QStringLiteral("{ \"name\": \"%1\" }").arg(name), "Spa:String:JSON"});
}

bool TestPipeWireEngine::nodeNamed(const QJsonArray& graph, const QString& prefix)
{
    for (const QJsonObject& node : PrivatePipeWire::objects(graph, "Node"))
        if (PrivatePipeWire::props(node).value("node.name").toString().startsWith(prefix))
            return true;
    return false;
}

namespace
{

// Lets the recorder take the last cycles, ends it and reads what it wrote.
Recording endRecording(QProcess* recorder, const QString& file)
{
    QTest::qWait(200);
    ::kill(static_cast<pid_t>(recorder->processId()), SIGINT);
    recorder->waitForFinished(5000);
    Recording recording;
    readWav(file, recording);
    return recording;
}

} // namespace

Recording TestPipeWireEngine::playAndRecord(const std::vector<Tone>& tones, double seconds,
                                            const std::function<void()>& whilePlaying, QString output)
{
    if (output.isEmpty())
        output = pipewire_->outputName();
    const QString file = pipewire_->path("recording.wav");
    QProcess* recorder =
        pipewire_->spawn({"pw-record", "--target", output, "-P", "{ stream.capture.sink = true }", "--rate",
                          "48000", "--channels", "2", "--format", "f32", file},
                         30);
    // Start playing once the recorder listens to the output.
    PrivatePipeWire::waitFor(
        [&] {
            for (const QJsonObject& node : PrivatePipeWire::objects(pipewire_->dump(), "Node"))
                if (PrivatePipeWire::props(node).value("application.name").toString() == "pw-record" &&
                    node.value("info").toObject().value("state").toString() == "running")
                    return true;
            return false;
        },
        5000);
    std::vector<QProcess*> players;
    for (const Tone& tone : tones) {
        const QString toneFile = pipewire_->path(QStringLiteral("tone_%1.wav").arg(tone.frequency));
        writeTone(toneFile, tone.frequency, 0.25, seconds);
        players.push_back(
            pipewire_->spawn({pipewire_->player(tone.player), "-p", "--latency", kLatency, toneFile},
                             static_cast<int>(seconds) + 10));
    }
    if (whilePlaying)
        whilePlaying();
    for (QProcess* player : players)
        player->waitForFinished(static_cast<int>(seconds * 1000) + 8000);
    return endRecording(recorder, file);
}

void TestPipeWireEngine::levels_data()
{
    QTest::addColumn<Levels>("levels");
    QTest::addColumn<double>("expected"); // dBFS of the 1 kHz tone at the output
    QTest::addColumn<double>("tolerance");
    QTest::newRow("flat record gives the input back") << kFlat << kToneLevel << 0.05;
    QTest::newRow("+6 dB at 1 kHz") << moved(kBand1kHz, 6) << kToneLevel + 6 << 1.0;
    QTest::newRow("-6 dB gain") << moved(kGain, -6) << kToneLevel - 6 << 1.0;
}

void TestPipeWireEngine::levels()
{
    QFETCH(Levels, levels);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    Profiles profiles;
    profiles.add(levels, "", true);
    start_(profiles.head());
    engineRunning_ = true;
    QVERIFY(engineIsDefault());

    const Recording recording = playAndRecord({{"player-a", 1000}}, 1.5);
    const double level = levelOf(recording, 1000);
    QVERIFY2(near(level, expected, tolerance), qPrintable(QStringLiteral("%1 dBFS, expected %2; windows: %3")
                                                              .arg(level)
                                                              .arg(expected)
                                                              .arg(windowsText(recording, 1000))));
}

void TestPipeWireEngine::eachApplicationItsProfile()
{
    // player-a has a profile of its own (+6 dB); player-b gets the active one (-6 dB).
    Profiles profiles;
    profiles.add(moved(kGain, 6), "player-a", false).add(moved(kGain, -6), "", true);
    start_(profiles.head());
    engineRunning_ = true;
    QVERIFY(engineIsDefault());

    const Recording recording = playAndRecord({{"player-a", 1000}, {"player-b", 3000}}, 1.5);
    const double a = levelOf(recording, 1000), b = levelOf(recording, 3000);
    QVERIFY2(near(a, kToneLevel + 6, 1.0), qPrintable("player-a: " + windowsText(recording, 1000)));
    QVERIFY2(near(b, kToneLevel - 6, 1.0), qPrintable("player-b: " + windowsText(recording, 3000)));
}

void TestPipeWireEngine::newListDuringPlayback()
{
    Profiles flat, boosted;
    flat.add(kFlat, "", true);
    boosted.add(moved(kBand1kHz, 6), "", true);
    start_(flat.head());
    engineRunning_ = true;
    QVERIFY(engineIsDefault());

    const Recording recording = playAndRecord({{"player-a", 1000}}, 3.0, [&] {
        QTest::qWait(1500);
        update_(boosted.head());
    });
    const std::vector<double> windows = soundingWindows(toneLevels(recording, 1000));
    QVERIFY2(windows.size() >= 20, qPrintable(windowsText(recording, 1000)));
    const double before = typicalLevel({windows.begin(), windows.begin() + 8});
    const double after = typicalLevel({windows.end() - 8, windows.end()});
    QVERIFY2(near(before, kToneLevel, 0.05), qPrintable("before: " + windowsText(recording, 1000)));
    QVERIFY2(near(after, kToneLevel + 6, 1.0), qPrintable("after: " + windowsText(recording, 1000)));
}

void TestPipeWireEngine::stopLeavesNothing_data()
{
    QTest::addColumn<bool>("chosenBefore"); // the user had picked the output before the engine started
    QTest::newRow("default never chosen") << false;
    QTest::newRow("default chosen by the user") << true;
}

void TestPipeWireEngine::anotherOutputPicked_data()
{
    QTest::addColumn<bool>("atOnce"); // picked right after the start, while the engine takes the default
    QTest::newRow("once the engine is the default") << false;
    QTest::newRow("right after the start") << true;
}

void TestPipeWireEngine::anotherOutputPicked()
{
    QFETCH(bool, atOnce);
    Profiles profiles;
    profiles.add(moved(kBand1kHz, 6), "", true);
    start_(profiles.head());
    engineRunning_ = true;
    if (!atOnce)
        QVERIFY(engineIsDefault());

    // The user picks the second output: the engine plays there and stays the default, also when its own
    // claim of the default is answered after the user's pick.
    const QString second = pipewire_->secondOutputName();
    setConfiguredOutput(second);
    QVERIFY(PrivatePipeWire::waitFor(
        [&] {
            return PrivatePipeWire::defaultName(pipewire_->dump(), "default.configured.audio.sink") ==
                   kSinkName;
        },
        5000));
    QVERIFY2(playsOn(second), "the engine does not play on the picked output");
    const Recording recording = playAndRecord({{"player-a", 1000}}, 1.5, {}, second);
    QVERIFY2(near(levelOf(recording, 1000), kToneLevel + 6, 1.0), qPrintable(windowsText(recording, 1000)));

    // Stopping gives back the user's latest choice.
    stop_();
    engineRunning_ = false;
    QCOMPARE(PrivatePipeWire::defaultName(pipewire_->dump(), "default.configured.audio.sink"), second);
}

void TestPipeWireEngine::stopLeavesNothing()
{
    QFETCH(bool, chosenBefore);
    const QString output = pipewire_->outputName();
    if (chosenBefore)
        setConfiguredOutput(output);
    // A stream that plays before the engine starts is taken over, and given back on stop.
    writeTone(pipewire_->path("tone.wav"), 1000, 0.25, 6);
    pipewire_->spawn(
        {pipewire_->player("player-a"), "-p", "--latency", kLatency, pipewire_->path("tone.wav")}, 15);
    QVERIFY(PrivatePipeWire::waitFor([&] { return linked(pipewire_->dump(), "player-a", output); }, 5000));
    Profiles profiles;
    profiles.add(moved(kBand1kHz, 6), "", true);
    start_(profiles.head());
    engineRunning_ = true;
    QVERIFY(engineIsDefault());
    QVERIFY(PrivatePipeWire::waitFor([&] { return nodeNamed(pipewire_->dump(), kSinkName + ".player-a."); },
                                     5000));

    QElapsedTimer clock;
    clock.start();
    stop_();
    engineRunning_ = false;
    qInfo("stop_engine took %lld ms", static_cast<long long>(clock.elapsed()));
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("stop_engine took %1 ms").arg(clock.elapsed())));

    const QJsonArray graph = pipewire_->dump();
    QVERIFY(!nodeNamed(graph, kSinkName));
    for (const QJsonObject& client : PrivatePipeWire::objects(graph, "Client"))
        QVERIFY(PrivatePipeWire::props(client).value("application.name").toString() != "KVOR Sound");
    QCOMPARE(PrivatePipeWire::defaultName(graph, "default.configured.audio.sink"),
             chosenBefore ? output : QString());
    QVERIFY(PrivatePipeWire::waitFor([&] { return linked(pipewire_->dump(), "player-a", output); }, 3000));
}

void TestPipeWireEngine::daemonLaterAndRestarted()
{
    Profiles profiles;
    profiles.add(moved(kBand1kHz, 6), "", true);
    QElapsedTimer clock;
    clock.start();
    start_(profiles.head()); // no daemon yet
    engineRunning_ = true;
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("start_engine took %1 ms").arg(clock.elapsed())));
    QTest::qWait(700);

    for (const char* round : {"daemon started after the engine", "daemon restarted"}) {
        const QString why = pipewire_->start();
        if (!why.isEmpty())
            QSKIP(qPrintable("no PipeWire daemon can run here: " + why));
        QVERIFY2(engineIsDefault(10000), round);
        const Recording recording = playAndRecord({{"player-a", 1000}}, 1.5);
        QVERIFY2(near(levelOf(recording, 1000), kToneLevel + 6, 1.0),
                 qPrintable(QStringLiteral("%1: %2").arg(round, windowsText(recording, 1000))));
        pipewire_->stop();
        QTest::qWait(300);
    }

    clock.restart();
    stop_(); // the daemon is gone again
    engineRunning_ = false;
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("stop_engine took %1 ms").arg(clock.elapsed())));
}

void TestPipeWireEngine::startEngine(const Levels& levels)
{
    Profiles profiles; // the engine keeps a copy of its own
    profiles.add(levels, "", true);
    start_(profiles.head());
    engineRunning_ = true;
}

int TestPipeWireEngine::nodeId(const QJsonArray& graph, const QString& node)
{
    for (const QJsonObject& object : PrivatePipeWire::objects(graph, "Node"))
        if (PrivatePipeWire::props(object).value("node.name").toString() == node)
            return object.value("id").toInt();
    return -1;
}

int TestPipeWireEngine::portId(const QJsonArray& graph, const QString& node, const QString& port)
{
    const int owner = nodeId(graph, node);
    for (const QJsonObject& object : PrivatePipeWire::objects(graph, "Port")) {
        const QJsonObject props = PrivatePipeWire::props(object);
        if (owner >= 0 && props.value("node.id").toInt() == owner &&
            props.value("port.name").toString() == port)
            return object.value("id").toInt();
    }
    return -1;
}

QString TestPipeWireEngine::nodeState(const QJsonArray& graph, const QString& node)
{
    for (const QJsonObject& object : PrivatePipeWire::objects(graph, "Node"))
        if (PrivatePipeWire::props(object).value("node.name").toString() == node)
            return object.value("info").toObject().value("state").toString();
    return {};
}

Recording TestPipeWireEngine::meter(const std::vector<float>& samples, const QString& target,
                                    const std::function<void()>& whilePlaying, int quantum)
{
    const QString file = pipewire_->path("meter.wav"), signal = pipewire_->path("signal.wav");
    writeSamples(signal, samples);
    const int seconds = static_cast<int>(samples.size() / 48000) + 1;
    QProcess* recorder =
        pipewire_->spawn({"pw-record", "-P", "{ node.name = kvor_meter node.autoconnect = false }", "--rate",
                          "48000", "--channels", "2", "--format", "f32", file},
                         seconds + 20);
    QStringList player{pipewire_->player("player-a"), "-p", "--latency",
                       QString::number(quantum),      "-P", "{ node.name = kvor_source }"};
    if (!target.isEmpty())
        player << "--target" << target;
    QProcess* source = pipewire_->spawn(player << signal, seconds + 10);
    int ports[4] = {-1, -1, -1, -1};
    PrivatePipeWire::waitFor(
        [&] {
            const QJsonArray graph = pipewire_->dump();
            ports[0] = portId(graph, "kvor_source", "output_FL");
            ports[1] = portId(graph, "kvor_meter", "input_FL");
            ports[2] = portId(graph, pipewire_->outputName(), "monitor_FL");
            ports[3] = portId(graph, "kvor_meter", "input_FR");
            return std::all_of(std::begin(ports), std::end(ports), [](int id) { return id >= 0; });
        },
        5000);
    pipewire_->run({"pw-link", QString::number(ports[0]), QString::number(ports[1])});
    pipewire_->run({"pw-link", QString::number(ports[2]), QString::number(ports[3])});
    if (whilePlaying)
        whilePlaying();
    source->waitForFinished((seconds + 8) * 1000);
    return endRecording(recorder, file);
}

namespace
{

constexpr int kWindow = 1024;

// The delays found, without the windows before the engine has put its filter in (the first 0.5 s).
std::vector<int> settledDelays(const Recording& recording)
{
    std::vector<int> delays = windowDelays(recording, kWindow, 4 * kQuantum);
    const std::size_t skipped = std::min<std::size_t>(delays.size(), 48000 / 2 / kWindow);
    return std::vector<int>(delays.begin() + static_cast<std::ptrdiff_t>(skipped), delays.end());
}

QString delaysText(const std::vector<int>& delays)
{
    QStringList texts;
    for (int delay : delays)
        texts << QString::number(delay);
    return texts.join(' ');
}

// The delay most of the windows agree on (-1: none), and whether they do: at least half of the windows
// and nine in ten of those matched. A busy machine may lose or delay a cycle anywhere.
std::pair<int, bool> steadyDelay(const std::vector<int>& delays)
{
    std::map<int, std::ptrdiff_t> votes;
    for (int delay : delays)
        if (delay >= 0)
            ++votes[delay];
    if (votes.empty())
        return {-1, false};
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    std::ptrdiff_t matched = 0;
    for (const auto& [delay, count] : votes)
        matched += count;
    const auto windows = static_cast<std::ptrdiff_t>(delays.size());
    return {best->first, matched * 2 >= windows && best->second * 10 >= matched * 9};
}

} // namespace

void TestPipeWireEngine::noAddedLatency_data()
{
    QTest::addColumn<int>("quantum"); // the graph cycle the player asks for, in frames
    for (int quantum : {64, 256, 1024, 2048})
        QTest::newRow(qPrintable(QStringLiteral("%1 frames").arg(quantum))) << quantum;
}

void TestPipeWireEngine::noAddedLatency()
{
    // Impulses straight to the output and through the engine arrive at the same frame: the engine's
    // nodes run in the graph cycle of the player, before the output, whatever its length. The sink's
    // ports report no cycle of their own.
    QFETCH(int, quantum);
    const std::vector<float> signal = impulses(0.5, 2.0, 4801);
    // A busy machine may delay or lose a few of a short cycle's impulses, straight to the output as
    // well: a measurement whose windows do not agree is taken again, up to three times.
    const auto measure = [&](const QString& target, const char* what) {
        std::vector<int> delays;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            delays = impulseDelays(meter(signal, target, {}, quantum), 0.25, 3 * 2048);
            if (steadyDelay(delays).second)
                break;
            qInfo("%s, attempt %d, not steady: %s", what, attempt, qPrintable(delaysText(delays)));
        }
        return delays;
    };
    const std::vector<int> direct = measure(pipewire_->outputName(), "straight to the output");
    const auto [straight, straightSteady] = steadyDelay(direct);
    QVERIFY2(straightSteady, qPrintable("straight to the output: " + delaysText(direct)));

    startEngine(kFlat);
    QVERIFY(engineIsDefault());
    const std::vector<int> engine = measure({}, "through the engine");
    const auto [through, throughSteady] = steadyDelay(engine);
    qInfo("straight: %d frames; through the engine: %d frames", straight, through);
    QVERIFY2(throughSteady && through == straight,
             qPrintable(QStringLiteral("straight: %1 frames; through the engine: %2")
                            .arg(straight)
                            .arg(delaysText(engine))));

    const QJsonArray graph = pipewire_->dump();
    const int sinkPort = portId(graph, kSinkName, "playback_FL");
    QVERIFY(sinkPort >= 0);
    int reported = 0;
    for (const QJsonObject& port : PrivatePipeWire::objects(graph, "Port")) {
        if (port.value("id").toInt() != sinkPort)
            continue;
        for (const QJsonValue& latency :
             port.value("info").toObject().value("params").toObject().value("Latency").toArray()) {
            ++reported;
            QVERIFY2(latency.toObject().value("minQuantum").toDouble() == 0.0 &&
                         latency.toObject().value("maxQuantum").toDouble() == 0.0,
                     "the sink's ports report a cycle of latency");
        }
    }
    QVERIFY2(reported > 0, "the sink's ports report no latency");
}

namespace
{

// What the output lost: its gaps (exact silence) and other differences from the input, in frames.
struct Losses {
    std::vector<int> gaps, jumps;
    std::vector<int> starts; // where each loss starts, in frames of the recording
    std::size_t count() const { return gaps.size() + jumps.size(); }
    // When the losses happened, in seconds of the recording (to line them up with the churn's moments).
    QString times() const
    {
        QStringList seconds;
        for (int start : starts)
            seconds << QString::number(start / 48000.0, 'f', 2);
        return seconds.join(' ');
    }
    QString text() const
    {
        const auto longest = [](const std::vector<int>& runs) {
            return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
        };
        return QStringLiteral("%1 gaps (longest %2 frames), %3 jumps (longest %4 frames)")
            .arg(gaps.size())
            .arg(longest(gaps))
            .arg(jumps.size())
            .arg(longest(jumps));
    }
};

// What the output lost, delay frames after the input: differences from the input other than those the
// recorder made itself when it lost frames.
Losses lossesOf(const Recording& recording, const std::vector<float>& signal, int delay)
{
    const std::vector<int> drops = recorderDrops(recording, signal);
    Losses losses;
    for (const Difference& difference : differences(recording, delay, 48000 / 2)) {
        const bool recorder = std::any_of(drops.begin(), drops.end(), [&](int drop) {
            return difference.start >= drop - delay && difference.start + difference.frames <= drop;
        });
        if (recorder)
            continue;
        (difference.silent ? losses.gaps : losses.jumps).push_back(difference.frames);
        losses.starts.push_back(difference.start);
    }
    return losses;
}

} // namespace

Recording TestPipeWireEngine::churn(const std::vector<float>& signal, const QString& target)
{
    // Each round, for two seconds: a silent player joins for a second, then the other output is
    // recorded for 0.4 s; as many rounds as the signal lasts.
    const int rounds = static_cast<int>(signal.size() / 48000 / 2);
    const QString silence = pipewire_->path("silence.wav");
    writeSamples(silence, std::vector<float>(48000, 0.0f));
    return meter(signal, target, [&] {
        QTest::qWait(700);
        for (int round = 0; round < rounds; ++round) {
            pipewire_->launch({pipewire_->player("player-b"), "-p", "--latency", kLatency, silence}, 5);
            QTest::qWait(1000);
            pipewire_->awaitEnd(
                pipewire_->launch({"pw-record", "--target", pipewire_->secondOutputName(), "-P",
                                   "{ stream.capture.sink = true }", pipewire_->path("other.wav")},
                                  0.4));
            QTest::qWait(500);
        }
    });
}

void TestPipeWireEngine::noGapsUnderChurn()
{
    // While noise plays, other programs come and go. Straight to the output, and then through the
    // engine: what the engine plays is the input, in the same cycle, without a gap or a jump of its own.
    // KVOR_CHURN_ROUNDS asks for more rounds than the usual three, and KVOR_CHURN_ENGINE_FIRST=1 for
    // the run through the engine (then stopped) before the one straight to the output, so that runs
    // can alternate which comes first (tools/churn_gaps.sh).
    const int asked = qEnvironmentVariableIntValue("KVOR_CHURN_ROUNDS");
    const bool engineFirst = qEnvironmentVariableIntValue("KVOR_CHURN_ENGINE_FIRST") > 0;
    const std::vector<float> signal = noise(0.1, 2.0 * (asked > 0 ? asked : 3) + 1.5);
    Recording direct, through;
    if (engineFirst) {
        startEngine(kFlat);
        QVERIFY(engineIsDefault());
        through = churn(signal);
        stop_();
        engineRunning_ = false;
    }
    direct = churn(signal, pipewire_->outputName());
    const auto [straight, straightSteady] = steadyDelay(settledDelays(direct));
    QVERIFY2(straightSteady, qPrintable("straight to the output: " + delaysText(settledDelays(direct))));
    const Losses machine = lossesOf(direct, signal, straight);

    // A busy machine loses a cycle now and then without the engine too (a player or the output's clock
    // runs late); through the engine there are two real-time threads on the way, the player's and the
    // engine's, so it may lose twice that, give or take two. An engine that loses a cycle whenever a
    // program comes or goes loses one or two at each of the six moments. Such losses come in clusters
    // now and then (a few runs in ten of tools/churn_gaps.sh), so a run through the engine that lost
    // more is run once again: an engine that loses at every coming and going does so both times. Not
    // for tools/churn_gaps.sh, which counts every run as it comes.
    const std::size_t most = 2 * machine.count() + 2;
    if (!engineFirst) {
        startEngine(kFlat);
        QVERIFY(engineIsDefault());
        through = churn(signal);
    }
    Losses engine = lossesOf(through, signal, straight);
    if (engine.count() > most && asked <= 0 && engineRunning_) {
        qInfo("through the engine, first run: %s; once more", qPrintable(engine.text()));
        engine = lossesOf(churn(signal), signal, straight);
    }
    qInfo("under churn, straight to the output: %s; through the engine: %s", qPrintable(machine.text()),
          qPrintable(engine.text()));
    qInfo("losses at (s), straight to the output: [%s]; through the engine: [%s]",
          qPrintable(machine.times()), qPrintable(engine.times()));
    QVERIFY2(engine.count() <= most,
             qPrintable(QStringLiteral("straight to the output: %1; through the engine: %2")
                            .arg(machine.text(), engine.text())));
}

void TestPipeWireEngine::deviceVolume_data()
{
    QTest::addColumn<QStringList>("command"); // wpctl's, for the sink
    QTest::newRow("volume at a half") << QStringList{"set-volume", "0.5"};
    QTest::newRow("muted") << QStringList{"set-mute", "1"};
}

void TestPipeWireEngine::deviceVolume()
{
    // The desktop's volume and mute switch of "KVOR Sound Equalizer" apply to what plays through it.
    QFETCH(QStringList, command);
    startEngine(kFlat);
    QVERIFY(engineIsDefault());
    const QString sink = QString::number(nodeId(pipewire_->dump(), kSinkName));
    pipewire_->run({"wpctl", command[0], sink, command[1]});
    double gain = 1.0;
    QVERIFY(PrivatePipeWire::waitFor(
        [&] {
            for (const QJsonObject& node : PrivatePipeWire::objects(pipewire_->dump(), "Node")) {
                if (QString::number(node.value("id").toInt()) != sink)
                    continue;
                for (const QJsonValue& props :
                     node.value("info").toObject().value("params").toObject().value("Props").toArray()) {
                    const QJsonObject values = props.toObject();
                    const QJsonArray channels = values.value("channelVolumes").toArray();
                    if (channels.isEmpty())
                        continue;
                    gain = values.value("mute").toBool() ? 0.0 : channels[0].toDouble();
                    return gain != 1.0;
                }
            }
            return false;
        },
        3000));

    const Recording recording = playAndRecord({{"player-a", 1000}}, 1.5);
    if (gain == 0.0) {
        QVERIFY2(soundingWindows(toneLevels(recording, 1000)).empty(),
                 qPrintable(windowsText(recording, 1000)));
        return;
    }
    const double expected = kToneLevel + 20 * std::log10(gain);
    QVERIFY2(
        near(levelOf(recording, 1000), expected, 0.05),
        qPrintable(QStringLiteral("expected %1 dBFS: %2").arg(expected).arg(windowsText(recording, 1000))));
}

void TestPipeWireEngine::idleLetsTheOutputSuspend()
{
    // Nothing plays: the output idles and is suspended as it is without the engine.
    startEngine(kFlat);
    QVERIFY(engineIsDefault());
    QVERIFY2(PrivatePipeWire::waitFor(
                 [&] { return nodeState(pipewire_->dump(), pipewire_->outputName()) == "suspended"; }, 12000),
             qPrintable("the output stays " + nodeState(pipewire_->dump(), pipewire_->outputName())));
    const QJsonArray graph = pipewire_->dump();
    QVERIFY2(nodeState(graph, kSinkName) != "running", qPrintable(kSinkName + " keeps running"));
}

void TestPipeWireEngine::startedBeforeTheDaemon_data()
{
    QTest::addColumn<int>("delayMs"); // from the start of the engine to the start of the daemon
    QTest::newRow("daemon at once") << 0;
    QTest::newRow("daemon 2 s later") << 2000;
}

void TestPipeWireEngine::startedBeforeTheDaemon()
{
    // The user's choice is the second output, which WirePlumber restores from its state; by priority
    // alone it would choose the first.
    QFETCH(int, delayMs);
    const QString second = pipewire_->secondOutputName();
    QDir().mkpath(pipewire_->path("state/wireplumber"));
    QFile state(pipewire_->path("state/wireplumber/default-nodes"));
    QVERIFY(state.open(QIODevice::WriteOnly));
    state.write(QStringLiteral("[default-nodes]\ndefault.configured.audio.sink=%1\n").arg(second).toUtf8());
    state.close();
    startEngine(kFlat);
    QTest::qWait(delayMs);
    const QString why = pipewire_->start();
    if (!why.isEmpty())
        QSKIP(qPrintable("no PipeWire daemon can run here: " + why));
    QVERIFY(engineIsDefault(10000));
    QVERIFY2(playsOn(second), "the engine does not play on the user's output");
    stop_();
    engineRunning_ = false;
    QCOMPARE(PrivatePipeWire::defaultName(pipewire_->dump(), "default.configured.audio.sink"), second);
}

void TestPipeWireEngine::startAfterAKill()
{
    // An engine that was killed left its own device configured; the output in use is the one the user
    // gets back.
    const QString inUse = PrivatePipeWire::defaultName(pipewire_->dump(), "default.audio.sink");
    setConfiguredOutput(kSinkName);
    QVERIFY(PrivatePipeWire::waitFor(
        [&] {
            return PrivatePipeWire::defaultName(pipewire_->dump(), "default.configured.audio.sink") ==
                   kSinkName;
        },
        3000));
    startEngine(kFlat);
    QVERIFY(engineIsDefault());
    QVERIFY2(playsOn(inUse), "the engine does not play on the output in use");
    stop_();
    engineRunning_ = false;
    QCOMPARE(PrivatePipeWire::defaultName(pipewire_->dump(), "default.configured.audio.sink"), inUse);
}

void TestPipeWireEngine::stopFadesOut_data()
{
    stopLeavesNothing_data();
}

void TestPipeWireEngine::stopFadesOut()
{
    // Stopping while a tone plays through +6 dB: the tone goes on, straight on the output; where the
    // equalized sound fades out and the plain one comes in, there is no gap longer than a graph cycle.
    QFETCH(bool, chosenBefore);
    if (chosenBefore)
        setConfiguredOutput(pipewire_->outputName());
    startEngine(moved(kBand1kHz, 6));
    QVERIFY(engineIsDefault());
    const Recording recording = playAndRecord({{"player-a", 1000}}, 3.0, [&] {
        QTest::qWait(1500);
        stop_();
        engineRunning_ = false;
    });
    // The hand-over: the last frame louder than the plain tone's peak (0.25) can be.
    const int frames = static_cast<int>(recording.samples.size()) / recording.channels;
    int handOver = frames - 1;
    while (handOver > 0 &&
           std::abs(recording.samples[static_cast<std::size_t>(handOver * recording.channels)]) < 0.375f)
        --handOver;
    QVERIFY2(handOver > 0 && handOver < frames - kQuantum * 40,
             "the equalized tone was not heard, or it went on");
    // Silence where the equalized tone fades out while the plain one comes in (a busy machine may
    // lose a cycle anywhere, so only there).
    int gap = 0;
    for (const auto& [start, length] : silentRuns(recording, 0, 1))
        if (start + length >= handOver - 2 * kQuantum && start <= handOver + 4 * kQuantum)
            gap = std::max(gap, length);
    qInfo("on stop: the longest silence at the hand-over is %d frames", gap);
    // At most one cycle; a busy machine may lose one more while the players' ports get their new link.
    if (gap > 2 * kQuantum) {
        // What was heard around the hand-over, 64 frames a mark: # equalized, + plain, . fading, _ silent.
        QString heard;
        for (int block = std::max(0, handOver - 16 * kQuantum);
             block < std::min(frames, handOver + 16 * kQuantum); block += 64) {
            float peak = 0;
            for (int i = block; i < std::min(frames, block + 64); ++i)
                peak = std::max(
                    peak, std::abs(recording.samples[static_cast<std::size_t>(i * recording.channels)]));
            heard += peak > 0.375f ? '#' : peak > 0.2f ? '+' : peak > 0 ? '.' : '_';
        }
        QFAIL(qPrintable(QStringLiteral("%1 frames of silence on stop: %2").arg(gap).arg(heard)));
    }
    // The tone goes on, on the output, as it is.
    const std::vector<double> levels = soundingWindows(toneLevels(recording, 1000));
    QVERIFY2(levels.size() > 20 && near(typicalLevel({levels.end() - 8, levels.end()}), kToneLevel, 1.0),
             qPrintable(windowsText(recording, 1000)));
}

void TestPipeWireEngine::recordersHearTheSound_data()
{
    QTest::addColumn<bool>("recorderFirst"); // the recorder runs before the engine starts
    QTest::addColumn<QString>("target");     // the sink whose monitor it records; empty: the default's
    QTest::newRow("the default's monitor, recorder started first") << true << QString();
    QTest::newRow("the default's monitor, recorder started later") << false << QString();
    QTest::newRow("the equalizer device's monitor") << false << kSinkName;
}

void TestPipeWireEngine::recordersHearTheSound()
{
    // A screen recorder's desktop sound: it hears the equalized sound, whether it follows the default
    // output (and is moved to the engine's device when the engine starts) or records the device.
    QFETCH(bool, recorderFirst);
    QFETCH(QString, target);
    const QString file = pipewire_->path("monitor.wav");
    QProcess* recorder = nullptr;
    const auto startRecorder = [&] {
        QStringList command{"pw-record", "-P",       "{ stream.capture.sink = true }",
                            "--rate",    "48000",    "--channels",
                            "2",         "--format", "f32"};
        if (!target.isEmpty())
            command << "--target" << target;
        recorder = pipewire_->spawn(command << file, 30);
        QVERIFY(PrivatePipeWire::waitFor(
            [&] { return nodeState(pipewire_->dump(), "pw-record") == "running"; }, 5000));
    };
    if (recorderFirst)
        startRecorder();
    startEngine(moved(kBand1kHz, 6));
    QVERIFY(engineIsDefault());
    if (!recorderFirst)
        startRecorder();
    const Recording heard = playAndRecord({{"player-a", 1000}}, 1.5);
    QVERIFY2(near(levelOf(heard, 1000), kToneLevel + 6, 1.0), qPrintable(windowsText(heard, 1000)));
    const Recording recorded = endRecording(recorder, file);
    QVERIFY2(near(levelOf(recorded, 1000), kToneLevel + 6, 1.0), qPrintable(windowsText(recorded, 1000)));
}

void TestPipeWireEngine::startAndStopWithoutAGap()
{
    // A tone plays while the engine starts and, later, stops, with a flat profile: the output plays
    // the tone on, without a silence longer than one graph cycle (a busy machine may lose one more
    // while the session manager moves the player). The largest step from one sample to the next is
    // reported against the tone's own: where a link is replaced by another, the old one may stop a
    // cycle before the new one plays, or both may play for a moment. A busy machine also loses cycles
    // anywhere in the recording, before the start too: a run with a longer silence is run once again,
    // and an engine that leaves a gap at its start or stop does so both times.
    const double ownStep = 0.25 * 2 * M_PI * 1000 / 48000;
    const auto run = [&](int round) {
        const Recording recording = playAndRecord({{"player-a", 1000}}, 4.0, [&] {
            QTest::qWait(1200);
            startEngine(kFlat);
            QVERIFY(engineIsDefault());
            QTest::qWait(1200);
            stop_();
            engineRunning_ = false;
        });
        // Where it happened, in seconds of the recording: silences (frames) and steps beyond the
        // tone's own.
        QStringList where;
        int longest = 0;
        for (const auto& [start, length] : silentRuns(recording, 0, 1)) {
            longest = std::max(longest, length);
            where << QStringLiteral("silence %1 at %2").arg(length).arg(start / 48000.0, 0, 'f', 3);
        }
        const int frames = static_cast<int>(recording.samples.size()) / recording.channels;
        int first = 0, last = frames - 1;
        while (first < frames &&
               recording.samples[static_cast<std::size_t>(first * recording.channels)] == 0.0f)
            ++first;
        while (last > first && recording.samples[static_cast<std::size_t>(last * recording.channels)] == 0.0f)
            --last;
        double step = 0;
        int lastStep = -48000;
        for (int i = first + 1; i <= last; ++i) {
            const double here =
                std::abs(recording.samples[static_cast<std::size_t>(i * recording.channels)] -
                         recording.samples[static_cast<std::size_t>((i - 1) * recording.channels)]);
            step = std::max(step, here);
            if (here > 1.5 * ownStep && i - lastStep > 4800)
                where << QStringLiteral("step %1 at %2").arg(here, 0, 'f', 3).arg(i / 48000.0, 0, 'f', 3);
            if (here > 1.5 * ownStep)
                lastStep = i;
        }
        qInfo("run %d: longest silence %d frames, largest step %.4f (the tone's own %.4f); %s", round,
              longest, step, ownStep, qPrintable(where.join(", ")));
        return longest;
    };
    int longest = run(1);
    if (longest > 2 * kQuantum && !QTest::currentTestFailed())
        longest = run(2);
    QVERIFY2(longest <= 2 * kQuantum, qPrintable(QStringLiteral("%1 frames of silence").arg(longest)));
}

QTEST_GUILESS_MAIN(TestPipeWireEngine)
#include "test_pipewire_engine.moc"
