// Creating, editing, deleting and resetting profiles from the selector, with the real dialogs.
#include "eqfixture.h"
#include "modal.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace
{

// The same eleven levels appear both as stored strings and as the slider positions they give.
const QString kFlat = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");
const QString kLoud = QStringLiteral("20,14,16,18,12,12,12,10,8,6,4");
const QList<int> kFlatPositions{12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
const QList<int> kLoudPositions{20, 14, 16, 18, 12, 12, 12, 10, 8, 6, 4};

// What a confirmation dialog showed before the script answered it.
struct Shown {
    // The labels are captured before the button is pressed.
    QString title;
    QString text;
};

// Answers the next confirmation dialog by pressing button, noting what it showed.
void answer(modal::Script& script, Shown* shown, const QString& button)
{
    // Registers a handler for the next ActionDialog. It copies the title and text labels into
    // shown, then presses the button. shown must outlive the script run.
    script.on(QStringLiteral("ActionDialog"), [shown, button](QWidget* dialog) {
        shown->title = child<QLabel>(dialog, QStringLiteral("label_title"))->text();
        shown->text = child<QLabel>(dialog, QStringLiteral("label_text"))->text();
        press(dialog, button);
    });
}

// Opens the edit dialog of the selector's row, takes the steps in it and answers the notice that
// should come up (none when notice is empty), checking that it came up with that title.
void editRow(EqFixture& window, int row, const QStringList& steps, const QString& notice)
{
    window.settle(); // the start-up tick is not what these tests are about
    modal::Script script;
    script.on(QStringLiteral("ProfileDialog"), steps);
    Shown shown;
    // Only an expected notice gets a handler. Any other dialog ends up in script.unexpected, which
    // is checked below.
    if (!notice.isEmpty())
        answer(script, &shown, QStringLiteral("button_cancel"));

    // Picking a row in the gear zone opens its edit dialog.
    window.pick(row, clickcode::kGearZone);
    QVERIFY(script.done());
    QCOMPARE(script.unexpected, QStringList());
    // An empty notice also checks that no notice was answered.
    QCOMPARE(shown.title, notice);
}

// Profiles as imports may leave them: several of one name, and a name longer than can be typed.
QStringList duplicatesSeed()
{
    // Each seed row is name|exe|active|levels, and only the first is active. The third Rock is
    // bound to an application, and the last name is 130 characters long.
    return {"Rock||1|" + kLoud, "Rock||0|" + kFlat, "Rock|r.exe|0|" + kFlat, "Jazz||0|" + kFlat,
            QString(130, QLatin1Char('L')) + "||0|" + kFlat};
}

} // namespace

class TestProfileManage : public QObject
{
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void firstProfileCreatesTable();
    void edit_data();
    void edit();
    void editAmongDuplicates_data();
    void editAmongDuplicates();
    void del_data();
    void del();
    void deleteQuestionText_data();
    void deleteQuestionText();
    void reset_data();
    void reset();
    void pendingTickRunsBeforeEveryDialog_data();
    void pendingTickRunsBeforeEveryDialog();
    void profileDialogTakesTypingAtOnce();
};

// The steps are modal::Script commands run in the profile dialog. rows are the stored rows
// expected afterwards, and current is the selector text expected afterwards.
void TestProfileManage::add_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("current");

    const QString save = QStringLiteral("press button_add");
    // A new profile becomes the active one with flat levels, and Jazz becomes inactive.
    QTest::newRow("standard") << QStringList{"type text_profile Rock", save} << ""
                              << QStringList{"Jazz||0|" + kLoud, "Rock||1|" + kFlat} << "Rock";
    // Kind 1 makes an application profile. The file chooser's answer is stored as "game", the base
    // name without its folder.
    QTest::newRow("application") << QStringList{"type text_profile Game", "kind 1", "answer /usr/games/game",
                                                "press button_exe", save}
                                 << "" << QStringList{"Jazz||0|" + kLoud, "Game|game|1|" + kFlat} << "Game";
    QTest::newRow("cancelled") << QStringList{"type text_profile Rock", "press button_cancel"} << ""
                               << QStringList{"Jazz||1|" + kLoud} << "Jazz";
    // A taken name is refused in the dialog, which stays open with what was typed.
    QTest::newRow("same name, then another")
        << QStringList{"type text_profile Jazz", save, "type text_profile 2", save} << "Ignore add operation"
        << QStringList{"Jazz||0|" + kLoud, "Jazz2||1|" + kFlat} << "Jazz2";
    // Names are compared case-sensitively, so "jazz" is not taken.
    QTest::newRow("other letter case") << QStringList{"type text_profile jazz", save} << ""
                                       << QStringList{"Jazz||0|" + kLoud, "jazz||1|" + kFlat} << "jazz";
    // The "Add profile" entry's text is refused like a taken name.
    QTest::newRow("the Add profile entry")
        << QStringList{"type text_profile Add profile", save, "press button_cancel"} << "Ignore add operation"
        << QStringList{"Jazz||1|" + kLoud} << "Jazz";
    // Blanks are trimmed before the name is saved, and before the taken check in the next row.
    QTest::newRow("blanks around the name") << QStringList{"type text_profile  Pop  ", save} << ""
                                            << QStringList{"Jazz||0|" + kLoud, "Pop||1|" + kFlat} << "Pop";
    QTest::newRow("same name with blanks around")
        << QStringList{"type text_profile  Jazz ", save, "press button_cancel"} << "Ignore add operation"
        << QStringList{"Jazz||1|" + kLoud} << "Jazz";
    // The name is stored as typed, with no escaping.
    QTest::newRow("apostrophe and markup")
        << QStringList{"type text_profile It's <b>mine</b>", save} << ""
        << QStringList{"Jazz||0|" + kLoud, "It's <b>mine</b>||1|" + kFlat} << "It's <b>mine</b>";
}

void TestProfileManage::add()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, notice);
    QFETCH(QStringList, rows);
    QFETCH(QString, current);
    EqFixture window;
    EqFixture::seedProfiles({"Jazz||1|" + kLoud});
    window.create();
    modal::Script script;
    Shown shown;
    // The notice opens over the profile dialog while its steps are still running, so its handler
    // must be set with onNext before run starts them.
    script.on(QStringLiteral("ProfileDialog"), [&](QWidget* dialog) {
        // The notice comes up over the profile dialog, while its steps run.
        if (!notice.isEmpty())
            modal::onNext([&shown](QWidget* up) {
                shown.title = child<QLabel>(up, QStringLiteral("label_title"))->text();
                shown.text = child<QLabel>(up, QStringLiteral("label_text"))->text();
                press(up, QStringLiteral("button_cancel"));
            });
        modal::run(dialog, steps);
    });

    // Row 0 is the "Add profile" entry.
    window.pick(0);
    QVERIFY(script.done());
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(shown.title, notice);
    if (!notice.isEmpty())
        QCOMPARE(shown.text, QStringLiteral("Profile name exists!"));
    QCOMPARE(window.combo()->currentText(), current);
    // The marked row in the list must match the selector's current index.
    QCOMPARE(window.markedRow(), window.combo()->currentIndex());
    QCOMPARE(window.positions(), current == QLatin1String("Jazz") ? kLoudPositions : kFlatPositions);
    // A new profile's levels are stored by the debounce tick.
    QTRY_COMPARE(EqFixture::profileRows(), rows);
}

// With no profiles seeded, the first add must create the storage itself.
void TestProfileManage::firstProfileCreatesTable()
{
    EqFixture window;
    window.create();
    modal::Script script;
    script.on(QStringLiteral("ProfileDialog"), QStringList{"type text_profile Rock", "press button_add"});
    window.pick(0);
    QVERIFY(script.done());

    // A first profile is no failure: nothing is written to the log.
    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("insert")), QStringList());
    QCOMPARE(window.names(), QStringList{"Rock"});
    // Profiles start at selector index 2, after index 0, "Add profile", and index 1.
    QCOMPARE(window.combo()->currentIndex(), 2);
    QCOMPARE(window.positions(), kFlatPositions);
    QTRY_COMPARE(EqFixture::profileRows(), QStringList{"Rock||1|" + kFlat});
}

void TestProfileManage::edit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("rows");

    // In the selector: Game (2), Jazz (3, current), Rock (4).
    const QString save = QStringLiteral("press button_add");
    // The stored rows after a refused or cancelled edit.
    const QStringList unchanged{"Jazz||1|" + kLoud, "Rock||0|" + kFlat, "Game|game.exe|0|" + kFlat};
    QTest::newRow("rename another profile")
        << 4 << QStringList{"clear text_profile", "type text_profile Pop", save} << ""
        << QStringList{"Jazz||1|" + kLoud, "Pop||0|" + kFlat, "Game|game.exe|0|" + kFlat};
    QTest::newRow("rename the current profile")
        << 3 << QStringList{"clear text_profile", "type text_profile Jazz2", save} << ""
        << QStringList{"Jazz2||1|" + kLoud, "Rock||0|" + kFlat, "Game|game.exe|0|" + kFlat};
    // Saving under its own name is allowed. A Windows-style path also keeps only "rock.exe".
    QTest::newRow("own name, bound to an application")
        << 4 << QStringList{"kind 1", "answer C:\\Apps\\rock.exe", "press button_exe", save} << ""
        << QStringList{"Jazz||1|" + kLoud, "Rock|rock.exe|0|" + kFlat, "Game|game.exe|0|" + kFlat};
    // Kind 0 clears the stored exe.
    QTest::newRow("made standard") << 2 << QStringList{"kind 0", save} << ""
                                   << QStringList{"Jazz||1|" + kLoud, "Rock||0|" + kFlat, "Game||0|" + kFlat};
    QTest::newRow("name of another profile")
        << 4 << QStringList{"clear text_profile", "type text_profile Game", save} << "Ignore edit operation"
        << unchanged;
    QTest::newRow("name of the Add profile entry")
        << 4 << QStringList{"clear text_profile", "type text_profile Add profile", save}
        << "Ignore edit operation" << unchanged;
    // Cancel drops the typed text.
    QTest::newRow("cancelled") << 4 << QStringList{"type text_profile X", "press button_cancel"} << ""
                               << unchanged;
}

void TestProfileManage::edit()
{
    QFETCH(int, row);
    QFETCH(QStringList, steps);
    QFETCH(QString, notice);
    QFETCH(QStringList, rows);
    EqFixture window;
    EqFixture::seedProfiles({"Jazz||1|" + kLoud, "Rock||0|" + kFlat, "Game|game.exe|0|" + kFlat});
    window.create();
    // The id follows the current profile through a rename and re-sorting, where the text and index
    // would not.
    const int currentId = window.combo()->currentData(ProfileIdRole).toInt();
    editRow(window, row, steps, notice);
    QCOMPARE(EqFixture::profileRows(), rows);
    // Whatever was edited, the profile that was current stays current and shown.
    QCOMPARE(window.combo()->currentData(ProfileIdRole).toInt(), currentId);
    QCOMPARE(window.markedRow(), window.combo()->currentIndex());
    QCOMPARE(window.positions(), kLoudPositions);
}

// id is the seeded profile's id, following seed order from 1. The rows copy the seed with the one
// changed entry.
void TestProfileManage::editAmongDuplicates_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("rows");

    const QString save = QStringLiteral("press button_add");
    const QStringList seed = duplicatesSeed();
    QStringList rows = seed;
    rows[0] = "Rock|first.exe|1|" + kLoud;
    QTest::newRow("first of three, bound to an application")
        << 1 << QStringList{"kind 1", "answer /opt/first.exe", "press button_exe", save} << "" << rows;
    rows = seed;
    rows[1] = "Pop||0|" + kFlat;
    QTest::newRow("second of three, renamed")
        << 2 << QStringList{"clear text_profile", "type text_profile Pop", save} << "" << rows;
    rows = seed;
    rows[2] = "Rock||0|" + kFlat;
    QTest::newRow("last of three, made standard") << 3 << QStringList{"kind 0", save} << "" << rows;
    // The name held by ids 1 to 3 is still refused for id 4.
    QTest::newRow("another profile given the name held three times")
        << 4 << QStringList{"clear text_profile", "type text_profile Rock", save} << "Ignore edit operation"
        << seed;
    // Saving with no changes keeps all 130 characters of the imported name.
    QTest::newRow("long imported name saved untouched") << 5 << QStringList{save} << "" << seed;
}

void TestProfileManage::editAmongDuplicates()
{
    QFETCH(int, id);
    QFETCH(QStringList, steps);
    QFETCH(QString, notice);
    QFETCH(QStringList, rows);
    EqFixture window;
    EqFixture::seedProfiles(duplicatesSeed());
    window.create();
    // Duplicate texts cannot tell rows apart, so the row is found by its id, scanning from index
    // 2.
    int row = -1;
    for (int i = 2; i < window.combo()->count(); ++i)
        if (window.combo()->itemData(i, ProfileIdRole).toInt() == id)
            row = i;
    QVERIFY(row >= 2);
    editRow(window, row, steps, notice);
    QCOMPARE(EqFixture::profileRows(), rows);
}

// current and row are selector indexes. button_save answers yes.
void TestProfileManage::del_data()
{
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("shown");

    const QStringList abc{"A", "B", "C"};
    const QString yes = QStringLiteral("button_save");
    // After deleting the current profile, the one above it becomes current, or the one below if it
    // was first. For example, deleting B at index 3 leaves A current.
    QTest::newRow("current at the top") << abc << 2 << 2 << yes << QStringList{"B", "C"} << "B";
    QTest::newRow("current lower down") << abc << 4 << 4 << yes << QStringList{"A", "B"} << "B";
    QTest::newRow("current in the middle") << abc << 3 << 3 << yes << QStringList{"A", "C"} << "A";
    // Deleting the only profile leaves "Add profile" at index 0 and flat sliders.
    QTest::newRow("the only one") << QStringList{"A"} << 2 << 2 << yes << QStringList() << "Add profile";
    QTest::newRow("not the current one") << abc << 2 << 4 << yes << QStringList{"A", "B"} << "A";
    QTest::newRow("answered No") << abc << 2 << 3 << "button_cancel" << abc << "A";
    // Closing the dialog, like answering No, keeps every profile.
    QTest::newRow("closed") << abc << 4 << 3 << "button_close" << abc << "C";
    // The name appears in the question as stored, apostrophe and markup included.
    QTest::newRow("apostrophe and markup")
        << QStringList{"It's <b>mine</b>", "Z"} << 3 << 2 << yes << QStringList{"Z"} << "Z";
}

void TestProfileManage::del()
{
    QFETCH(QStringList, profiles);
    QFETCH(int, current);
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, remaining);
    QFETCH(QString, shown);
    QStringList seed;
    for (int i = 0; i < profiles.size(); ++i)
        seed << profiles[i] + "||" + (i + 2 == current ? "1" : "0") + "|" + kLoud;
    EqFixture window;
    EqFixture::seedProfiles(seed);
    window.create();
    QCOMPARE(window.combo()->currentIndex(), current);
    const QString name = window.combo()->itemText(row);
    modal::Script script;
    Shown asked;
    answer(script, &asked, button);

    window.pick(row, clickcode::kBinZone);
    QVERIFY(script.done());
    QCOMPARE(asked.title, QStringLiteral("Confirm action!"));
    QCOMPARE(asked.text, "Delete profile \"" + name + "\"?");
    QCOMPARE(window.names(), remaining);
    QCOMPARE(window.combo()->currentText(), shown);
    if (remaining.isEmpty()) {
        QCOMPARE(window.combo()->currentIndex(), 0);
        QCOMPARE(window.positions(), kFlatPositions);
    } else {
        QCOMPARE(window.markedRow(), window.combo()->currentIndex());
        // The stored row marked active must be the profile now shown.
        QCOMPARE(EqFixture::profileRows().filter(QStringLiteral("|1|")).value(0).section('|', 0, 0), shown);
    }
}

void TestProfileManage::deleteQuestionText_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::newRow("Russian") << "rus" << QStringLiteral("Удалить профиль «Rock»?");
    QTest::newRow("English") << "eng" << QStringLiteral("Delete profile \"Rock\"?");
}

// The delete question quotes the name as each language does, with the question mark right after it.
void TestProfileManage::deleteQuestionText()
{
    QFETCH(QString, lang);
    // The translation file for lang is loaded, and the options row sets that language.
    EqFixture window({QStringLiteral("eq_") + lang + QStringLiteral(".qm")});
    EqFixture::seed(EqFixture::optionsTable(lang, 2));
    EqFixture::seedProfiles({"Rock||1|" + kLoud});
    window.create();
    modal::Script script;
    Shown asked;
    answer(script, &asked, QStringLiteral("button_cancel"));
    window.pick(2, clickcode::kBinZone);
    QVERIFY(script.done());
    QTEST(asked.text, "text");
    QCOMPARE(window.names(), QStringList{"Rock"});
}

void TestProfileManage::reset_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("eq");

    QTest::newRow("yes") << "button_save" << kFlat;
    QTest::newRow("no") << "button_cancel" << kLoud;
}

void TestProfileManage::reset()
{
    QFETCH(QString, button);
    QFETCH(QString, eq);
    EqFixture window;
    EqFixture::seedProfiles({"Rock||0|" + kFlat, "Jazz||1|" + kLoud});
    window.create();
    // Lets the start-up tick pass, so the engine spy below sees only what the reset causes.
    window.settle();
    modal::Script script;
    Shown asked;
    answer(script, &asked, button);

    press(window.eq.get(), QStringLiteral("button_reset"));
    QVERIFY(script.done());
    QCOMPARE(asked.title, QStringLiteral("Confirm action!"));
    QCOMPARE(asked.text, QStringLiteral("Reset profile?"));
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Jazz"));
    // Reset acts on the active Jazz: yes makes it flat, and no keeps kLoud.
    QCOMPARE(window.combo()->currentData(ProfileEqRole).toString(), eq);
    QCOMPARE(window.positions(), eq == kFlat ? kFlatPositions : kLoudPositions);
    QCOMPARE(EqFixture::profileRows(), QStringList({"Rock||0|" + kFlat, "Jazz||1|" + eq}));
    if (eq != kFlat)
        return;

    // The flat levels reach the engine with the next debounce tick, not before.
    QCOMPARE(window.spy.lists().size(), 0);
    // Exactly one list reaches the engine after the tick. In it, one record is active and every
    // one of its levels is 12.
    QTRY_COMPARE(window.spy.lists().size(), 1);
    const QVector<ProfileRecord> list = window.spy.lists().first();
    int active = 0;
    for (const ProfileRecord& record : list) {
        if (record.active != 1)
            continue;
        ++active;
        for (uint8_t level : record.levels)
            QCOMPARE(int(level), 12);
    }
    QCOMPARE(active, 1);
}

void TestProfileManage::pendingTickRunsBeforeEveryDialog_data()
{
    // code packs a selector row with a zone flag, and kRowMask splits them again below.
    QTest::addColumn<QString>("dialog"); // the modal dialog that comes up, or none for a file chooser
    QTest::addColumn<int>("code");       // a press in the open list, or -1 for the button
    QTest::addColumn<QString>("button");

    QTest::newRow("add") << "ProfileDialog" << 0 << "";
    QTest::newRow("edit another profile") << "ProfileDialog" << (3 | clickcode::kGearZone) << "";
    QTest::newRow("delete another profile") << "ActionDialog" << (3 | clickcode::kBinZone) << "";
    QTest::newRow("reset") << "ActionDialog" << -1 << "button_reset";
    QTest::newRow("settings") << "SettingsDialog" << -1 << "button_settings";
    QTest::newRow("import") << "" << -1 << "button_import";
    QTest::newRow("export") << "" << -1 << "button_export";
}

void TestProfileManage::pendingTickRunsBeforeEveryDialog()
{
    // A slider moved just before a dialog opens belongs to the profile applied, Jazz: it is stored
    // before the dialog is up (export writes it), and never into the profile the dialog is about.
    QFETCH(QString, dialog);
    QFETCH(int, code);
    QFETCH(QString, button);
    EqFixture window;
    EqFixture::seedProfiles({"Jazz||1|" + kLoud, "Rock||0|" + kFlat});
    window.create();
    window.settle();
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("Jazz.eqp"));
    // Export's chooser is answered with a path, and every other chooser gets an empty answer.
    FileDialogs::setNextAnswers(
        {button == QLatin1String("button_export") ? QStringList{exported} : QStringList()});

    // moved is kLoud with its first level 20 replaced by 3, because mid(2) drops "20".
    const QString moved = QStringLiteral("3") + kLoud.mid(2);
    const QString jazzEq = QStringLiteral("SELECT eq FROM profiles WHERE name='Jazz'");
    // Moving the slider leaves a debounce tick pending for Jazz.
    window.child<QSlider>(QStringLiteral("slider_main"))->setValue(3);
    modal::Script script;
    QString storedWhenUp;
    if (!dialog.isEmpty())
        script.on(dialog, [&](QWidget* up) {
            storedWhenUp = EqFixture::scalar(jazzEq).toString();
            QMetaObject::invokeMethod(up, "reject");
        });
    if (code >= 0)
        window.pick(code & clickcode::kRowMask, code & ~clickcode::kRowMask);
    else
        press(window.eq.get(), button);
    // A file chooser has no dialog handler, so the stored levels are read once the press returns.
    if (dialog.isEmpty())
        storedWhenUp = EqFixture::scalar(jazzEq).toString();

    QVERIFY(script.done());
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(storedWhenUp, moved);
    if (button == QLatin1String("button_export")) {
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains(moved.toLatin1()), "the export holds the levels just set");
    }
    QTest::qWait(300); // no tick left to store anything elsewhere
    QCOMPARE(EqFixture::profileRows(), QStringList({"Jazz||1|" + moved, "Rock||0|" + kFlat}));
    // Index 2 holds Jazz, the first profile in the selector, and it must carry the moved levels
    // too.
    QCOMPARE(window.combo()->itemData(2, ProfileEqRole).toString(), moved);
}

void TestProfileManage::profileDialogTakesTypingAtOnce()
{
    // Typing right after "Add profile" goes into the name; Down there does not switch the kind.
    EqFixture window;
    window.create();
    modal::Script script;
    QString focused;
    int kind = -1;
    script.on(QStringLiteral("ProfileDialog"), [&](QWidget* dialog) {
        // The focused widget is noted before typing, to check that the name field has focus at
        // once.
        QWidget* focus = dialog->focusWidget();
        focused = focus ? focus->objectName() : QString();
        if (focus) {
            QTest::keyClicks(focus, QStringLiteral("Rock"));
            // Down must not switch combo_type, which is checked as kind 0 below.
            QTest::keyClick(focus, Qt::Key_Down);
        }
        kind = child<QComboBox>(dialog, QStringLiteral("combo_type"))->currentIndex();
        press(dialog, QStringLiteral("button_add"));
    });
    window.pick(0);
    QVERIFY(script.done());
    QCOMPARE(focused, QStringLiteral("text_profile"));
    QCOMPARE(kind, 0);
    QCOMPARE(window.names(), QStringList{"Rock"});
}

QTEST_MAIN(TestProfileManage)
#include "test_profile_manage.moc"
