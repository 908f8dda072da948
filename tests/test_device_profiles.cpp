// Profiles that follow the output the engine plays on: binding them in the profile dialog, the switch
// when the spy engine reports another output, the profile that comes back on an output no profile
// follows, the user's own pick, and a database an earlier program made and keeps using.
#include "eqfixture.h"
#include "modal.h"
#include "store/profilestore.h"

#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>

namespace
{

const QString kFlat = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");
const QString kLoud = QStringLiteral("20,14,16,18,12,12,12,10,8,6,4");
const QString kRock = QStringLiteral("16,16,14,12,10,10,12,14,16,16,16");
const QString kTv = QStringLiteral("12,8,10,12,14,16,14,12,12,12,12");

const QString kSpeakers = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo#analog-output-speaker");
const QString kPhones = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo#analog-output-headphones");
const QString kTvOut = QStringLiteral("alsa_output.pci-0000_01_00.1.hdmi-stereo");
const QString kUsb = QStringLiteral("alsa_output.usb-Generic_USB_Audio-00.analog-stereo");

// The outputs the spy engine reports, and the one it plays on.
struct Outputs {
    QMap<QString, QString> known{{kSpeakers, QStringLiteral("Built-in Audio — Speakers")},
                                 {kPhones, QStringLiteral("Built-in Audio — Headphones")},
                                 {kTvOut, QStringLiteral("HDMI — LG TV")}};
    QString current = kSpeakers;

    QStringList lines() const
    {
        QStringList out;
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            out << it.key() + '|' + it.value() + '|' + (it.key() == current ? '1' : '0') + "|1";
        return out;
    }
};

// Flat is applied; Phones follows the headphones and Tv the television; Rock follows nothing.
void seedBound()
{
    EqFixture::seedProfiles({"Flat||1|" + kFlat, "Phones||0|" + kLoud, "Rock||0|" + kRock, "Tv||0|" + kTv});
    EqFixture::seed(
        {QStringLiteral("ALTER TABLE profiles ADD COLUMN output TEXT"),
         QStringLiteral("ALTER TABLE profiles ADD COLUMN output_name TEXT"),
         "UPDATE profiles SET output='" + kPhones +
             "',output_name='Built-in Audio — Headphones' WHERE name='Phones'",
         "UPDATE profiles SET output='" + kTvOut + "',output_name='HDMI — LG TV' WHERE name='Tv'"});
}

// Tells the program that the outputs changed and waits until it has looked at them.
void report(EqFixture& window, const Outputs& outputs)
{
    window.spy.setOutputs(outputs.lines());
    const int asked = window.spy.listOutputsCalls();
    QVERIFY(window.spy.fireOutputs());
    QTRY_VERIFY(window.spy.listOutputsCalls() > asked);
}

QList<int> positionsOf(const QString& eq)
{
    QList<int> out;
    for (const QString& part : eq.split(','))
        out << part.toInt();
    return out;
}

// The profile applied in every place a user's pick shows: the selector, its mark, the sliders, the
// database and, when handedOver, the engine's list.
void verifyApplied(EqFixture& window, const QString& name, const QString& eq, bool handedOver = true)
{
    QTRY_COMPARE(window.combo()->currentText(), name);
    QCOMPARE(window.combo()->itemText(window.markedRow()), name);
    QCOMPARE(window.positions(), positionsOf(eq));
    QCOMPARE(
        EqFixture::scalar(QStringLiteral("SELECT group_concat(name) FROM profiles WHERE type=1")).toString(),
        name);
    const QList<int> positions = positionsOf(eq);
    QCOMPARE(positions.size(), kProfileLevels);
    if (!handedOver)
        return;
    QTRY_VERIFY(!window.spy.lists().isEmpty());
    QTRY_VERIFY([&] {
        const QVector<ProfileRecord> last = window.spy.lists().last();
        for (const ProfileRecord& record : last) {
            if (!record.active)
                continue;
            for (int i = 0; i < kProfileLevels; ++i)
                if (record.levels[i] != 24 - positions[i])
                    return false;
            return true;
        }
        return false;
    }());
}

// Opens the window over the seeded database with the spy reporting outputs, past the start-up tick.
void open(EqFixture& window, const Outputs& outputs)
{
    window.spy.setOutputs(outputs.lines());
    window.create();
    window.settle(); // which makes the spy forget the outputs
    QTRY_VERIFY(window.spy.outputsWatched());
    report(window, outputs);
}

} // namespace

class TestDeviceProfiles : public QObject
{
    Q_OBJECT

private slots:
    void bindInDialog_data();
    void bindInDialog();
    void devicesListed();
    void followsOutput_data();
    void followsOutput();
    void burstLastOneWins();
    void survivesRestart_data();
    void survivesRestart();
    void equalizerOffStaysOff();
    void unknownOutputsChangeNothing();
    void stopsListeningOnClose();
    void olderDatabase();
    void refusedBindingLosesNothing();
    void fileCarriesNoBinding();
};

void TestDeviceProfiles::bindInDialog_data()
{
    QTest::addColumn<int>("row"); // 0: add a profile, else edit the profile of that name
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("bindings"); // "name|output|output_name" of every bound profile

    const QString save = QStringLiteral("press button_add");
    const QString phones = "Phones|" + kPhones + "|Built-in Audio — Headphones";
    const QString tv = "Tv|" + kTvOut + "|HDMI — LG TV";
    QTest::newRow("new profile for the speakers")
        << 0 << "" << QStringList{"type text_profile Desk", "kind 2", "output " + kSpeakers, save} << ""
        << QStringList{phones, tv, "Desk|" + kSpeakers + "|Built-in Audio — Speakers"};
    // A second profile for one output is refused like a taken name; the dialog stays open.
    QTest::newRow("second profile for the headphones, then the speakers")
        << 0 << "" << QStringList{"type text_profile Desk", "kind 2", "output " + kPhones, save,
                                  "output " + kSpeakers,    save}
        << "Ignore add operation"
        << QStringList{phones, tv, "Desk|" + kSpeakers + "|Built-in Audio — Speakers"};
    QTest::newRow("second profile for the headphones, cancelled")
        << 0 << ""
        << QStringList{"type text_profile Desk", "kind 2", "output " + kPhones, save, "press button_cancel"}
        << "Ignore add operation" << QStringList{phones, tv};
    QTest::newRow("renamed, still follows the headphones")
        << 1 << "Phones" << QStringList{"key text_profile End", "type text_profile 2", save} << ""
        << QStringList{"Phones2" + phones.mid(6), tv};
    QTest::newRow("made a standard profile")
        << 1 << "Phones" << QStringList{"kind 0", save} << "" << QStringList{tv};
    QTest::newRow("moved to another output")
        << 1 << "Phones" << QStringList{"output " + kSpeakers, save} << ""
        << QStringList{"Phones|" + kSpeakers + "|Built-in Audio — Speakers", tv};
    QTest::newRow("edited to the television's output")
        << 1 << "Phones" << QStringList{"output " + kTvOut, save, "press button_cancel"}
        << "Ignore edit operation" << QStringList{phones, tv};
    QTest::newRow("a standard profile made to follow the speakers")
        << 1 << "Rock" << QStringList{"kind 2", "output " + kSpeakers, save} << ""
        << QStringList{phones, "Rock|" + kSpeakers + "|Built-in Audio — Speakers", tv};
}

void TestDeviceProfiles::bindInDialog()
{
    QFETCH(int, row);
    QFETCH(QString, edited);
    QFETCH(QStringList, steps);
    QFETCH(QString, notice);
    QFETCH(QStringList, bindings);
    EqFixture window;
    seedBound();
    open(window, Outputs());

    modal::Script script;
    QString shown;
    QString kindShown;
    script.on(QStringLiteral("ProfileDialog"), [&](QWidget* dialog) {
        kindShown = child<QComboBox>(dialog, QStringLiteral("combo_type"))->currentText();
        if (!notice.isEmpty())
            modal::onNext([&shown](QWidget* up) {
                shown = child<QLabel>(up, QStringLiteral("label_title"))->text() + ": " +
                        child<QLabel>(up, QStringLiteral("label_text"))->text();
                press(up, QStringLiteral("button_cancel"));
            });
        modal::run(dialog, steps);
    });
    if (row == 0)
        window.pick(0);
    else
        window.pick(window.combo()->findText(edited), clickcode::kGearZone);
    QVERIFY(script.done());
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(shown, notice.isEmpty() ? QString() : notice + ": Profile for this device exists!");
    // A profile that follows an output opens on that kind.
    QCOMPARE(kindShown,
             edited == QLatin1String("Phones") ? QStringLiteral("Device") : QStringLiteral("Standard"));

    QStringList stored;
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("SELECT name,output,output_name FROM profiles WHERE output IS NOT NULL "
                                      "ORDER BY id")));
    while (query.next())
        stored << query.value(0).toString() + '|' + query.value(1).toString() + '|' +
                      query.value(2).toString();
    QCOMPARE(stored, bindings);
    // Following an output makes no application profile.
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT count(*) FROM profiles WHERE exe<>''")).toInt(), 0);
}

void TestDeviceProfiles::devicesListed()
{
    // The outputs the engine knows now, then those bound before that are not there, each said so.
    EqFixture window;
    seedBound();
    Outputs outputs;
    outputs.known.remove(kTvOut);
    outputs.known.insert(kUsb, QString()); // no description: its id stands for it
    open(window, outputs);

    QStringList listed;
    QStringList kinds;
    modal::Script script;
    script.on(QStringLiteral("ProfileDialog"), [&](QWidget* dialog) {
        auto* types = child<QComboBox>(dialog, QStringLiteral("combo_type"));
        for (int i = 0; i < types->count(); ++i)
            kinds << types->itemText(i);
        auto* list = child<QComboBox>(dialog, QStringLiteral("combo_output"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->itemText(i);
        press(dialog, QStringLiteral("button_cancel"));
    });
    window.pick(0);
    QVERIFY(script.done());
    QCOMPARE(kinds, (QStringList{"Standard", "Software", "Device"}));
    QCOMPARE(listed, (QStringList{"Built-in Audio — Headphones", "Built-in Audio — Speakers", kUsb,
                                  "HDMI — LG TV (not connected)"}));
}

void TestDeviceProfiles::followsOutput_data()
{
    // Steps: "out <output>" makes it the one the engine plays on, "pick <name>" is the user's pick,
    // "add <output>" makes one more known, "unplug <output>" takes one away and plays on the speakers,
    // "delete <name>" deletes a profile and "add <name>" makes a new one (the user then picks back the
    // profile applied before); each followed by "=" and the profile applied afterwards.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("headphones in and out") << QStringList{"out phones=Phones", "out speakers=Flat"};
    // A profile deleted meanwhile does not come back, nor the next one made, which takes its id.
    QTest::newRow("the speakers' profile deleted on the headphones") << QStringList{
        "pick Tv=Tv", "out phones=Phones", "delete Tv=Phones", "add Tv=Phones", "out speakers=Phones"};
    QTest::newRow("from one bound output to another")
        << QStringList{"out phones=Phones", "out tv=Tv", "out speakers=Flat"};
    QTest::newRow("the user's pick stands until the output changes") << QStringList{
        "out phones=Phones", "pick Rock=Rock", "add usb=Rock", "out speakers=Flat", "out phones=Phones"};
    QTest::newRow("a pick on the speakers is what comes back")
        << QStringList{"pick Rock=Rock", "out phones=Phones", "out speakers=Rock"};
    QTest::newRow("between outputs no profile follows")
        << QStringList{"pick Rock=Rock", "add usb=Rock", "out usb=Rock", "out tv=Tv", "out speakers=Rock"};
    QTest::newRow("headphones gone while their profile is applied")
        << QStringList{"out phones=Phones", "unplug phones=Flat", "out tv=Tv"};
}

void TestDeviceProfiles::followsOutput()
{
    QFETCH(QStringList, steps);
    const QMap<QString, QString> outputIds{
        {"speakers", kSpeakers}, {"phones", kPhones}, {"tv", kTvOut}, {"usb", kUsb}};
    const QMap<QString, QString> levels{{"Flat", kFlat}, {"Phones", kLoud}, {"Rock", kRock}, {"Tv", kTv}};
    EqFixture window;
    seedBound();
    Outputs outputs;
    open(window, outputs);
    verifyApplied(window, QStringLiteral("Flat"), kFlat, false);

    for (const QString& step : steps) {
        const QString verb = step.section(' ', 0, 0);
        const QString what = step.section(' ', 1).section('=', 0, 0);
        const QString expected = step.section('=', 1);
        if (verb == QLatin1String("pick")) {
            window.pick(window.combo()->findText(what));
        } else if (verb == QLatin1String("delete")) {
            modal::Script script;
            script.on(QStringLiteral("ActionDialog"), {"press button_save"});
            window.pick(window.combo()->findText(what), clickcode::kBinZone);
            QVERIFY(script.done());
        } else if (verb == QLatin1String("add") && levels.contains(what)) { // a new profile of that name
            modal::Script script;
            script.on(QStringLiteral("ProfileDialog"), {"type text_profile " + what, "press button_add"});
            window.pick(0);
            QVERIFY(script.done());
            const QString applied = window.combo()->currentText();
            window.pick(window.combo()->findText(expected)); // the user goes back to what was applied
            QVERIFY(applied != expected);
        } else {
            const QString id = outputIds.value(what);
            if (verb == QLatin1String("out")) {
                outputs.current = id;
            } else if (verb == QLatin1String("add")) {
                outputs.known.insert(id, "Output " + what);
            } else if (verb == QLatin1String("unplug")) {
                outputs.known.remove(id);
                outputs.current = kSpeakers;
            }
            report(window, outputs);
        }
        verifyApplied(window, expected, levels.value(expected));
        if (QTest::currentTestFailed()) {
            qWarning("after %s", qPrintable(step));
            return;
        }
    }
}

void TestDeviceProfiles::burstLastOneWins()
{
    EqFixture window;
    seedBound();
    Outputs outputs;
    open(window, outputs);
    // A move on the speakers' profile just before the burst belongs to it.
    window.child<QSlider>(QStringLiteral("slider_main"))->setValue(3);
    const QString moved = "3" + kFlat.mid(2);

    // Fifty changes, reported as they come: some one by one, some before the panel could look.
    const QStringList order{kSpeakers, kPhones, kTvOut};
    for (int i = 0; i < 50; ++i) {
        outputs.current = order[(i + 1) % 3];
        window.spy.setOutputs(outputs.lines());
        QVERIFY(window.spy.fireOutputs(1 + i % 3));
        if (i % 4 == 0)
            QCoreApplication::processEvents();
    }
    QCOMPARE(outputs.current, kTvOut);
    report(window, outputs); // one more look at where it ended
    verifyApplied(window, QStringLiteral("Tv"), kTv);

    // Nothing lost: every profile keeps its levels, one mark, and the speakers' profile comes back.
    QCOMPARE(EqFixture::profileRows(),
             (QStringList{"Flat||0|" + moved, "Phones||0|" + kLoud, "Rock||0|" + kRock, "Tv||1|" + kTv}));
    outputs.current = kSpeakers;
    report(window, outputs);
    verifyApplied(window, QStringLiteral("Flat"), moved);
    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("failed")), QStringList());
}

void TestDeviceProfiles::survivesRestart_data()
{
    QTest::addColumn<QString>("before");  // the output in use during the first run
    QTest::addColumn<QString>("after");   // and at the next start
    QTest::addColumn<QString>("applied"); // the profile applied at the next start
    QTest::newRow("closed on the headphones, started on the speakers") << kPhones << kSpeakers << "Rock";
    QTest::newRow("closed on the speakers, started on the headphones") << kSpeakers << kPhones << "Phones";
    QTest::newRow("started on the output it was closed on") << kPhones << kPhones << "Phones";
}

void TestDeviceProfiles::survivesRestart()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, applied);
    const QMap<QString, QString> levels{{"Flat", kFlat}, {"Phones", kLoud}, {"Rock", kRock}, {"Tv", kTv}};
    EqFixture window;
    seedBound();
    Outputs outputs;
    open(window, outputs);
    window.pick(window.combo()->findText(QStringLiteral("Rock"))); // the speakers' profile now
    verifyApplied(window, QStringLiteral("Rock"), kRock);
    outputs.current = before;
    report(window, outputs);
    verifyApplied(window, before == kPhones ? QStringLiteral("Phones") : QStringLiteral("Rock"),
                  before == kPhones ? kLoud : kRock);
    window.destroy();

    outputs.current = after;
    window.spy.reset();
    open(window, outputs);
    verifyApplied(window, applied, levels.value(applied), false);
}

void TestDeviceProfiles::equalizerOffStaysOff()
{
    // The switch applies the profile as a pick would: selector, sliders, mark; the sound stays flat.
    EqFixture window;
    seedBound();
    EqFixture::seed(EqFixture::optionsTable(QStringLiteral("eng"), 0));
    Outputs outputs;
    open(window, outputs);
    QVERIFY(!window.child<QCheckBox>(QStringLiteral("check_enable"))->isChecked());
    outputs.current = kPhones;
    report(window, outputs);
    QTRY_COMPARE(window.combo()->currentText(), QStringLiteral("Phones"));
    QCOMPARE(window.positions(), positionsOf(kLoud));
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT name FROM profiles WHERE type=1")).toString(),
             QStringLiteral("Phones"));
    QTRY_VERIFY(!window.spy.lists().isEmpty());
    const QVector<ProfileRecord> last = window.spy.lists().last();
    QCOMPARE(last.size(), 1); // the flat record alone
    QCOMPARE(last[0].levels[0], uint8_t(12));
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT eq FROM profiles WHERE name='Phones'")).toString(),
             kLoud);
}

void TestDeviceProfiles::unknownOutputsChangeNothing()
{
    // An engine that has not reached the sound system yet, or plays on nothing, changes no profile.
    EqFixture window;
    seedBound();
    window.spy.setOutputsUnknown();
    window.create();
    window.settle();
    QTRY_VERIFY(window.spy.outputsWatched());
    const int asked = window.spy.listOutputsCalls();
    QVERIFY(window.spy.fireOutputs());
    QTRY_VERIFY(window.spy.listOutputsCalls() > asked);
    Outputs nothing;
    nothing.current.clear();
    report(window, nothing);
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Flat"));

    Outputs outputs;
    outputs.current = kPhones;
    report(window, outputs);
    verifyApplied(window, QStringLiteral("Phones"), kLoud);
}

void TestDeviceProfiles::stopsListeningOnClose()
{
    EqFixture window;
    seedBound();
    open(window, Outputs());
    QVERIFY(window.spy.outputsWatched());
    window.destroy();
    QVERIFY(!window.spy.outputsWatched());
    QVERIFY(!window.spy.fireOutputs()); // nothing left to call
}

void TestDeviceProfiles::olderDatabase()
{
    // A database as an earlier program makes it, bound to by this one, then used by the earlier one.
    EqFixture window;
    EqFixture::seed(
        EqFixture::optionsTable(QStringLiteral("eng"), 2) +
        EqFixture::profilesTable({"1,'Flat','',1,'" + kFlat + "'", "2,'Game','game.exe',0,'" + kRock + "'"}));
    open(window, Outputs());
    {
        modal::Script script;
        script.on(QStringLiteral("ProfileDialog"),
                  {"type text_profile Phones", "kind 2", "output " + kPhones, "press button_add"});
        window.pick(0);
        QVERIFY(script.done());
    }
    QTRY_COMPARE(window.combo()->currentText(), QStringLiteral("Phones"));
    window.destroy();

    // Every statement of the earlier program still works, and it sees a standard profile.
    const QStringList earlier{
        "SELECT id,type,name,exe,eq FROM profiles ORDER BY name COLLATE NOCASE ASC",
        "SELECT type,exe,eq FROM profiles",
        "INSERT INTO profiles(name,exe,type) VALUES('Old','',0)",
        "INSERT INTO profiles(name,exe,type,eq) VALUES('Imported','',0,'" + kFlat + "')",
        "UPDATE profiles SET name='Headphones' WHERE id=3",
        "UPDATE profiles SET exe='' WHERE id=3",
        "UPDATE profiles SET eq='" + kLoud + "' WHERE id=3",
        "UPDATE profiles SET type=0 WHERE type=1",
        "UPDATE profiles SET type=1 WHERE id=3",
        "DELETE FROM profiles WHERE id=4",
        "UPDATE options set en=2",
    };
    EqFixture::seed(earlier);
    EqFixture::withDatabaseFile([](QSqlDatabase& db) {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT name,exe,output FROM profiles WHERE id=3")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Headphones"));
        QCOMPARE(query.value(1).toString(), QString()); // a standard profile to the earlier program
        QCOMPARE(query.value(2).toString(), kPhones);
    });

    // Back in this program: the binding is there, and binding again adds no column twice.
    open(window, Outputs());
    modal::Script again;
    again.on(QStringLiteral("ProfileDialog"), {"kind 2", "output " + kTvOut, "press button_add"});
    window.pick(window.combo()->findText(QStringLiteral("Game")), clickcode::kGearZone);
    QCOMPARE(again.unexpected, QStringList());
    QVERIFY(again.done());
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('profiles')")).toInt(),
             7);
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT output FROM profiles WHERE name='Game'")).toString(),
             kTvOut);
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT exe FROM profiles WHERE name='Game'")).toString(),
             QString());
    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("failed")), QStringList());
    Outputs outputs;
    outputs.current = kPhones;
    report(window, outputs);
    verifyApplied(window, QStringLiteral("Headphones"), kLoud);
}

void TestDeviceProfiles::refusedBindingLosesNothing()
{
    // Whatever reaches the store, one output keeps one profile and nothing stored changes.
    EqFixture window;
    seedBound();
    open(window, Outputs());
    const QStringList rows = EqFixture::profileRows();
    const int rock = EqFixture::scalar(QStringLiteral("SELECT id FROM profiles WHERE name='Rock'")).toInt();
    QVERIFY(!store::bindOutput(rock, kPhones, QStringLiteral("Headphones")));
    QVERIFY(store::bindOutput(rock, QString(), QString())); // it follows nothing: nothing to undo
    QVERIFY(!store::bindOutput(rock, kTvOut, QString()));
    QCOMPARE(EqFixture::profileRows(), rows);
    QCOMPARE(store::outputBindings().size(), 2);
}

void TestDeviceProfiles::fileCarriesNoBinding()
{
    // A binding belongs to one machine: the file of a device profile is that of a standard one, and
    // its import makes a standard profile.
    EqFixture window;
    seedBound();
    Outputs outputs;
    outputs.current = kPhones;
    open(window, outputs);
    verifyApplied(window, QStringLiteral("Phones"), kLoud, false);
    QCOMPARE(window.combo()->toolTip(), QStringLiteral("Profile for device 'Built-in Audio — Headphones'"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("phones.eqp"));
    FileDialogs::setNextAnswers({{path}});
    press(window.eq.get(), QStringLiteral("button_export"));
    QFile exported(path);
    QVERIFY(exported.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(exported.readAll(), ("Phones\n\n" + kLoud + "\n").toUtf8());

    modal::Script script; // no notice is expected
    FileDialogs::setNextAnswers({{path}});
    press(window.eq.get(), QStringLiteral("button_import"));
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT count(*) FROM profiles")).toInt(), 5);
    QCOMPARE(store::outputBindings().size(), 2);
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT output FROM profiles WHERE name='Phones'")).toString(),
             kPhones);
}

QTEST_MAIN(TestDeviceProfiles)
#include "test_device_profiles.moc"
