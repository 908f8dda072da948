// Profiles that follow the output, heard: the built program with the real engine on a PipeWire daemon
// of the test's own, a tone playing through the equalizer, and recordings of the outputs' monitors.
// The outputs are the daemon's two plain outputs and a sound card of the test's own whose route goes
// from the speakers to the headphones and back (tests/pipewire/route_device.cpp).
//
// One recorder takes the left channel of each output's monitor into a channel of its own, so that all
// outputs are heard in the same graph cycles. Each change is marked in the recording (how far it had
// got when the change was made); the level is checked over the last windows before the next change,
// and the time from the change to the first window at the new level is printed
// (tools/device_switch_delay.sh gathers these figures).
#include "pipewire/private_pipewire.h"
#include "pipewire/test_card.h"
#include "pipewire/tone.h"
#include "programrun.h"
#include "store/profilestore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

namespace
{

constexpr double kToneLevel = -12.0412; // dBFS of the tone's 0.25 peak
constexpr double kFrequency = 1000;
constexpr int kRate = 48000;
constexpr int kWindow = kRate / 10;  // the frames of one window of toneLevels
constexpr int kStep = kRate / 200;   // 5 ms: how far apart the windows looked at for the delay lie
constexpr int kHoldMs = 2000;        // how long each state is recorded once the program has applied it
constexpr double kTonesSeconds = 80; // longer than any test plays
const QString kCard = QStringLiteral("KVOR Test Card");
const QString kHeadphones = QStringLiteral("#analog-output-headphones");

// The profiles: name, gain in dB (the slider's stored position is 12 + dB).
struct TestProfile {
    const char* name;
    int gain;
};
const TestProfile kEveryday{"Everyday", 0}; // applied at the start, follows no output
const TestProfile kHeadphonesProfile{"Headphones", 6};
const TestProfile kSecondProfile{"Second output", -6};
const TestProfile kPicked{"Picked", -3}; // what the user picks

double levelOf(const TestProfile& profile)
{
    return kToneLevel + profile.gain;
}

// The tone's level in the window of the recording's channel that starts at frame.
double windowLevel(const Recording& recording, int channel, int frame)
{
    Recording window;
    window.rate = recording.rate;
    window.channels = recording.channels;
    const auto from = recording.samples.begin() + static_cast<std::ptrdiff_t>(frame) * recording.channels;
    window.samples.assign(from, from + static_cast<std::ptrdiff_t>(kWindow) * recording.channels);
    const std::vector<double> levels = toneLevels(window, kFrequency, channel);
    return levels.empty() ? -200 : levels.front();
}

// The recorder: channel i is the left channel of outputs[i]'s monitor.
struct Meter {
    QStringList outputs;
    QString file;
    QProcess* process = nullptr;
    Recording recording;
    qint64 dataOffset = 0; // where the samples start in the file
    QElapsedTimer clock;   // from the recorder's start
    qint64 endedMs = 0;    // when it was told to end

    qint64 bytesNow() const { return QFileInfo(file).size(); }
    int frameAt(qint64 bytes) const
    {
        const qint64 frameBytes = static_cast<qint64>(sizeof(float)) * 2;
        return static_cast<int>(std::max<qint64>(0, bytes - dataOffset) / frameBytes);
    }
    int frames() const
    {
        return static_cast<int>(recording.samples.size()) / std::max(1, recording.channels);
    }
};

// One change and what should be heard after it.
struct Step {
    QString what;       // how the change was made, for the figures and the failures
    int output;         // the channel of the output where the sound should be heard after it
    double expected;    // its level
    bool levelChanges;  // the level should change: the time until it is heard is printed
    qint64 bytesAt = 0; // how far the recording had got when the change was made
    qint64 atMs = 0;    // and when, by the recorder's clock
};

} // namespace

class TestPipeWireDeviceProfiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routeSwitchOnTheCard();
    void anotherOutputPicked();

private:
    // A database with the four profiles, Everyday applied, the headphones route and the second output
    // each followed by its profile, written with the program's own store.
    void writeDatabase();
    // Starts the program with the engine and waits until the engine's device is the default.
    bool startProgram();
    bool startCard();
    void command(const QByteArray& line);
    int cardDeviceId() const;
    void setConfiguredOutput(const QString& name) const;
    void switchRoute(int index) const;
    // The name of the profile the running program has applied ("--status --json").
    QString applied();
    // Starts the recorder, one channel for each output (two at most).
    bool startMeter(const QStringList& outputs);
    // Starts the tone; followsDefault: the player goes wherever the default output goes, as a player
    // normally does; else it stays on the output it was first linked to (the equalizer's device).
    void startTone(bool followsDefault);
    // Marks the change, makes it, waits until the program has applied the profile heard and records the
    // new state for a while. False, with a warning, when the program did not apply it.
    bool change(const QString& what, const std::function<void()>& make, const TestProfile& heard, int output,
                bool levelChanges = true);
    // Ends the recorder and checks every state recorded: the level before the first change on the
    // output given, then after each change.
    void checkLevels(int firstOutput, const TestProfile& first);

    std::unique_ptr<PrivatePipeWire> pipewire_;
    std::unique_ptr<ProgramRun> run_;
    QProcess* program_ = nullptr;
    TestCard card_;
    Meter meter_;
    std::vector<Step> steps_;
    QString cardName() const { return pipewire_->outputName() + "_card"; }
};

void TestPipeWireDeviceProfiles::init()
{
    pipewire_ = std::make_unique<PrivatePipeWire>(QString::fromLatin1(QTest::currentTestFunction()));
    const QString why = pipewire_->start();
    if (!why.isEmpty())
        QSKIP(qPrintable("no PipeWire daemon can run here: " + why));
    QVERIFY(startCard());
    run_ = std::make_unique<ProgramRun>(ProgramRun::Engine::None);
    run_->setEnvironment("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false"); // the program's own lines
    const QString engine = qEnvironmentVariable("KVOR_BUILD_DIR") + "/run/" + kEngineFile;
    QVERIFY2(QFile::copy(engine, run_->path(kEngineFile)), qPrintable(engine));
    writeDatabase();
    meter_ = Meter();
    steps_.clear();
}

void TestPipeWireDeviceProfiles::cleanup()
{
    if (QTest::currentTestFailed() && pipewire_) {
        qInfo("the graph:\n%s", qPrintable(PrivatePipeWire::describe(pipewire_->dump())));
        if (program_)
            program_->waitForReadyRead(500);
        if (program_)
            qInfo("the program (%s, exit code %d) logged, at the end:\n%s",
                  program_->state() == QProcess::Running ? "running" : "ended", program_->exitCode(),
                  program_->readAllStandardError().right(4000).constData());
    }
    if (program_)
        ProgramRun::quit(program_);
    program_ = nullptr;
    run_.reset();
    card_.end(3000);
    pipewire_.reset();
}

void TestPipeWireDeviceProfiles::writeDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
        QVERIFY(store::open(db, run_->path("config/db.sqlite")));
        const auto add = [](const TestProfile& profile) {
            const int id = store::addProfile(QString::fromUtf8(profile.name), QString());
            store::storeLevels(id, QStringLiteral("%1,12,12,12,12,12,12,12,12,12,12").arg(12 + profile.gain));
            return id;
        };
        const int everyday = add(kEveryday);
        const int headphones = add(kHeadphonesProfile);
        const int second = add(kSecondProfile);
        QVERIFY(add(kPicked) > 0);
        QVERIFY(store::activateProfile(everyday));
        QVERIFY(store::bindOutput(headphones, cardName() + kHeadphones, kCard + " \u2014 Headphones"));
        QVERIFY(store::bindOutput(second, pipewire_->secondOutputName(), "Second Test Output"));
        QCOMPARE(store::outputBindings().size(), 2);
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

bool TestPipeWireDeviceProfiles::startProgram()
{
    program_ = run_->start({"/min"});
    return PrivatePipeWire::waitFor(
        [&] {
            return PrivatePipeWire::defaultName(pipewire_->dump(), "default.audio.sink") == "kvor_sound_eq";
        },
        15000);
}

bool TestPipeWireDeviceProfiles::startCard()
{
    return card_.start(qEnvironmentVariable("KVOR_BUILD_DIR") +
                           "/tests/test_pipewire_outputs/kvor_test_route_device",
                       cardName(), kCard);
}

void TestPipeWireDeviceProfiles::command(const QByteArray& line)
{
    card_.command(line);
}

int TestPipeWireDeviceProfiles::cardDeviceId() const
{
    for (const QJsonObject& device : PrivatePipeWire::objects(pipewire_->dump(), "Device"))
        if (PrivatePipeWire::props(device).value("device.name").toString() == "kvor_test_card")
            return device.value("id").toInt();
    return -1;
}

void TestPipeWireDeviceProfiles::setConfiguredOutput(const QString& name) const
{
    pipewire_->run({"pw-metadata", "0", "default.configured.audio.sink",
                    QStringLiteral("{ \"name\": \"%1\" }").arg(name), "Spa:String:JSON"});
}

void TestPipeWireDeviceProfiles::switchRoute(int index) const
{
    // As the desktop's sound settings switch it: same sink, other route.
    pipewire_->run({"pw-cli", "set-param", QString::number(cardDeviceId()), "Route",
                    QStringLiteral("{ index: %1, device: 0 }").arg(index)});
}

QString TestPipeWireDeviceProfiles::applied()
{
    QProcess* status = run_->start({"--status", "--json"});
    if (!status->waitForFinished(10000) || status->exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(status->readAllStandardOutput()).object().value("profile").toString();
}

bool TestPipeWireDeviceProfiles::startMeter(const QStringList& outputs)
{
    meter_.outputs = outputs;
    meter_.file = pipewire_->path("meter.wav");
    meter_.clock.start();
    meter_.process =
        pipewire_->spawn({"pw-record", "-P", "{ node.name = kvor_meter node.autoconnect = false }", "--rate",
                          QString::number(kRate), "--channels", "2", "--format", "f32", meter_.file},
                         100);
    const auto portOf = [](const QJsonArray& graph, const QString& node, const QString& port) {
        int owner = -1;
        for (const QJsonObject& object : PrivatePipeWire::objects(graph, "Node"))
            if (PrivatePipeWire::props(object).value("node.name").toString() == node)
                owner = object.value("id").toInt();
        for (const QJsonObject& object : PrivatePipeWire::objects(graph, "Port")) {
            const QJsonObject props = PrivatePipeWire::props(object);
            if (owner >= 0 && props.value("node.id").toInt() == owner &&
                props.value("port.name").toString() == port)
                return object.value("id").toInt();
        }
        return -1;
    };
    // Two outputs at most: the recorder's left and right inputs.
    std::vector<int> inputs, monitors;
    const bool found = PrivatePipeWire::waitFor(
        [&] {
            const QJsonArray graph = pipewire_->dump();
            inputs.clear();
            monitors.clear();
            for (int channel = 0; channel < outputs.size(); ++channel) {
                inputs.push_back(portOf(graph, "kvor_meter", channel == 0 ? "input_FL" : "input_FR"));
                monitors.push_back(portOf(graph, outputs[channel], "monitor_FL"));
            }
            return std::all_of(inputs.begin(), inputs.end(), [](int id) { return id >= 0; }) &&
                   std::all_of(monitors.begin(), monitors.end(), [](int id) { return id >= 0; });
        },
        5000);
    if (!found)
        return false;
    for (std::size_t channel = 0; channel < inputs.size(); ++channel)
        pipewire_->run({"pw-link", QString::number(monitors[channel]), QString::number(inputs[channel])});
    return PrivatePipeWire::waitFor(
        [&] {
            for (const QJsonObject& node : PrivatePipeWire::objects(pipewire_->dump(), "Node"))
                if (PrivatePipeWire::props(node).value("node.name").toString() == "kvor_meter")
                    return node.value("info").toObject().value("state").toString() == "running";
            return false;
        },
        5000);
}

void TestPipeWireDeviceProfiles::startTone(bool followsDefault)
{
    const QString file = pipewire_->path("tone.wav");
    writeTone(file, kFrequency, 0.25, kTonesSeconds);
    const QString latency = QString::number(PrivatePipeWire::quantum());
    QStringList player{pipewire_->player("player-a"), "-p", "--latency", latency, file};
    if (!followsDefault)
        player << "-P"
               << "{ node.dont-reconnect = true }";
    pipewire_->spawn(player, static_cast<int>(kTonesSeconds) + 10);
    PrivatePipeWire::waitFor(
        [&] {
            for (const QJsonObject& node : PrivatePipeWire::objects(pipewire_->dump(), "Node"))
                if (PrivatePipeWire::props(node).value("application.process.binary").toString() ==
                        "player-a" &&
                    node.value("info").toObject().value("state").toString() == "running")
                    return true;
            return false;
        },
        5000);
    QTest::qWait(kHoldMs);
}

bool TestPipeWireDeviceProfiles::change(const QString& what, const std::function<void()>& make,
                                        const TestProfile& heard, int output, bool levelChanges)
{
    steps_.push_back({what, output, levelOf(heard), levelChanges, meter_.bytesNow(), meter_.clock.elapsed()});
    make();
    const QString name = QString::fromUtf8(heard.name);
    QString now;
    if (!PrivatePipeWire::waitFor([&] { return (now = applied()) == name; }, 10000)) {
        qWarning("%s: the program applied \"%s\", not \"%s\"", qPrintable(what), qPrintable(now),
                 qPrintable(name));
        return false;
    }
    QTest::qWait(kHoldMs);
    return true;
}

void TestPipeWireDeviceProfiles::checkLevels(int firstOutput, const TestProfile& first)
{
    QTest::qWait(200); // the last cycles
    meter_.endedMs = meter_.clock.elapsed();
    ::kill(static_cast<pid_t>(meter_.process->processId()), SIGINT);
    QVERIFY(meter_.process->waitForFinished(5000));
    const Recording& recording = meter_.recording;
    QVERIFY2(readWav(meter_.file, meter_.recording) && recording.channels == 2, qPrintable(meter_.file));
    QFile file(meter_.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int data = file.read(4096).indexOf("data");
    QVERIFY(data > 0);
    meter_.dataOffset = data + 8;

    // The states in order: the one before the first change, then one after each.
    for (std::size_t state = 0; state <= steps_.size(); ++state) {
        const Step* step = state == 0 ? nullptr : &steps_[state - 1];
        const int channel = step ? step->output : firstOutput;
        const double expected = step ? step->expected : levelOf(first);
        const QString what = step ? step->what : QStringLiteral("at the start");
        const int from = step ? meter_.frameAt(step->bytesAt) : 0;
        const int to = state == steps_.size() ? meter_.frames() : meter_.frameAt(steps_[state].bytesAt);

        // The last windows before the next change (one left out for where the marks may be off).
        std::vector<double> windows;
        for (int frame = to - 9 * kWindow; frame < to - kWindow; frame += kWindow)
            if (frame >= from)
                windows.push_back(windowLevel(recording, channel, frame));
        const double level = typicalLevel(windows);
        QStringList texts; // what was heard from the change on
        for (int frame = from; frame + kWindow <= to; frame += kWindow)
            texts << QString::number(windowLevel(recording, channel, frame), 'f', 1);
        QVERIFY2(windows.size() >= 6 && std::abs(level - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1: %2 dBFS on %3, expected %4; from the change on: %5")
                                .arg(what)
                                .arg(level)
                                .arg(meter_.outputs.value(channel))
                                .arg(expected)
                                .arg(texts.join(' '))));

        // The first window at that level after the change.
        if (!step || !step->levelChanges)
            continue;
        // A busy machine may keep the recorder from taking every cycle: what it lost until the next
        // change (or its end) is said, as the time would come out short by that much.
        const qint64 untilMs = state == steps_.size() ? meter_.endedMs : steps_[state].atMs;
        const qint64 lostMs = (untilMs - step->atMs) - qint64(to - from) * 1000 / kRate;
        for (int frame = from; frame + kWindow <= to; frame += kStep) {
            if (std::abs(windowLevel(recording, channel, frame) - level) <= 0.25) {
                qInfo("%s: the new profile heard %d ms after the change (%.2f dBFS then, %.2f dBFS before)%s",
                      qPrintable(what), (frame - from) * 1000 / kRate, level,
                      from >= kWindow ? windowLevel(recording, channel, from - kWindow) : -200.0,
                      lostMs > 25 ? qPrintable(QStringLiteral("; the recorder lost %1 ms").arg(lostMs)) : "");
                break;
            }
        }
    }
}

void TestPipeWireDeviceProfiles::routeSwitchOnTheCard()
{
    // The engine plays on the card's speakers, which no profile follows.
    setConfiguredOutput(cardName());
    QVERIFY(PrivatePipeWire::waitFor(
        [&] { return PrivatePipeWire::defaultName(pipewire_->dump(), "default.audio.sink") == cardName(); },
        10000));
    command("available 1 yes"); // headphones plugged in
    QVERIFY(startProgram());
    QVERIFY(startMeter({cardName(), pipewire_->outputName()}));
    startTone(true);

    const QString pwcli = QStringLiteral("route switched (pw-cli)");
    QVERIFY(change(
        pwcli + " to the headphones", [&] { switchRoute(1); }, kHeadphonesProfile, 0));
    // The user's own pick stands while the output stays: a change of the card that leaves the route
    // as it is (the speakers unplugged, then plugged in again) does not undo it.
    const auto pick = [&] {
        run_->start({"--profile", QString::fromUtf8(kPicked.name)})->waitForFinished(10000);
    };
    QVERIFY(change("picked by the user", pick, kPicked, 0));
    QVERIFY(change(
        "the speakers unplugged", [&] { command("available 0 no"); }, kPicked, 0, false));
    QVERIFY(change(
        "the speakers plugged in", [&] { command("available 0 yes"); }, kPicked, 0, false));
    // Back to the speakers, which no profile follows: the profile applied there before comes back;
    // to the headphones again: theirs.
    QVERIFY(change(
        pwcli + " to the speakers", [&] { switchRoute(0); }, kEveryday, 0));
    QVERIFY(change(
        pwcli + " to the headphones", [&] { switchRoute(1); }, kHeadphonesProfile, 0));
    // The card goes while its headphones play: the engine plays on the first output, which no profile
    // follows.
    const auto cardGoes = [&] { card_.end(5000); };
    QVERIFY(change("the card gone", cardGoes, kEveryday, 1));
    checkLevels(0, kEveryday);
}

void TestPipeWireDeviceProfiles::anotherOutputPicked()
{
    // The engine plays on the first output, which no profile follows. The player follows the default
    // output, as most do: the session manager moves it to the output picked for as long as that output
    // is the default, and back to the equalizer's device once that is the default again; it is heard
    // through its equalizer after every pick.
    QVERIFY(startProgram());
    QVERIFY(startMeter({pipewire_->outputName(), pipewire_->secondOutputName()}));
    startTone(true);

    const QString picked = QStringLiteral("output picked (pw-metadata)");
    const auto pickOutput = [&](const QString& output) {
        return [this, output] { setConfiguredOutput(output); };
    };
    QVERIFY(change(picked + " to the second output", pickOutput(pipewire_->secondOutputName()),
                   kSecondProfile, 1));
    QVERIFY(change(picked + " to the first output", pickOutput(pipewire_->outputName()), kEveryday, 0));
    // The user's pick on the first output is what comes back there.
    const auto pick = [&] {
        run_->start({"--profile", QString::fromUtf8(kPicked.name)})->waitForFinished(10000);
    };
    QVERIFY(change("picked by the user", pick, kPicked, 0));
    QVERIFY(change(picked + " to the second output", pickOutput(pipewire_->secondOutputName()),
                   kSecondProfile, 1));
    QVERIFY(change(picked + " to the first output", pickOutput(pipewire_->outputName()), kPicked, 0));
    checkLevels(0, kEveryday);
}

QTEST_GUILESS_MAIN(TestPipeWireDeviceProfiles)
#include "test_pipewire_device_profiles.moc"
