// The profile dialog and the confirmation dialog on their own, run as the user meets them.
#include "contrast.h"
#include "modal.h"
#include "profiles/action.h"
#include "profiles/profile.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// edit is false for creation; otherwise the dialog edits name and exe.
std::unique_ptr<Profile> makeProfile(bool edit, const QString& name = {}, const QString& exe = {})
{
    // edit chooses between the Profile constructor that takes a starting name and exe and the one
    // that takes only a parent, which is used for creation.
    return edit ? std::make_unique<Profile>(name, exe, nullptr) : std::make_unique<Profile>(nullptr);
}

// These are 150 and 120 characters long. result_data shows that typing stops at 100, so kLongName
// can only arrive as a stored value.
const QString kLongName(150, QLatin1Char('n'));
const QString kLongExe(120, QLatin1Char('e'));

} // namespace

// Profile and Action open as real dialogs here. Step lists, queued chooser answers and onNext
// callbacks reach their child widgets by object name.
class TestProfileDialogs : public QObject
{
    Q_OBJECT

private slots:
    // This runs before each row of every test function. Clearing the queued chooser answers keeps
    // an unused answer from one row from reaching the next.
    void init() { FileDialogs::setNextAnswers({}); }

    void opening_data();
    void opening();
    void completeness_data();
    void completeness();
    void result_data();
    void result();
    void chosenExecutable_data();
    void chosenExecutable();
    void linkedExecutable();
    void fileDialogsReadable_data();
    void fileDialogsReadable();
    void saveDialogAddsSuffix_data();
    void saveDialogAddsSuffix();
    void actionResult_data();
    void actionResult();
    void actionNotice();
    void actionKeysStartAtNo_data();
    void actionKeysStartAtNo();
    void actionLongNotice_data();
    void actionLongNotice();
    void actionShowsMarkupLiterally();
    void dragByHeadingOnly_data();
    void dragByHeadingOnly();
};

void TestProfileDialogs::opening_data()
{
    // kind is the combo_type index: 0 for a standard profile and 1 for one tied to an executable.
    // An edit that starts with an exe opens at kind 1.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownExe");

    QTest::newRow("create") << false << ""
                            << ""
                            << "Create profile" << 0 << false << ""
                            << "";
    QTest::newRow("edit standard") << true << "Rock"
                                   << ""
                                   << "Edit profile" << 0 << true << "Rock"
                                   << "";
    QTest::newRow("edit application") << true << "Game"
                                      << "game.exe"
                                      << "Edit profile" << 1 << true << "Game"
                                      << "game.exe";
    // Stored texts beyond the typing limit are shown in full and still allow saving.
    QTest::newRow("edit, stored texts longer than can be typed")
        << true << kLongName << kLongExe << "Edit profile" << 1 << true << kLongName << kLongExe;
}

void TestProfileDialogs::opening()
{
    QFETCH(bool, edit);
    QFETCH(QString, name);
    QFETCH(QString, exe);
    auto dialog = makeProfile(edit, name, exe);
    // The dialog is shown first, because isVisible below is only true for widgets of a shown
    // window.
    dialog->show();

    QFETCH(QString, title);
    QCOMPARE(dialog->objectName(), QStringLiteral("ProfileDialog"));
    // The dialog opens as a frameless window of 543 by 270 with a translucent background, and its
    // title appears both as the window title and in label_title.
    QCOMPARE(dialog->size(), QSize(543, 270));
    QCOMPARE(dialog->windowFlags() & (Qt::Window | Qt::FramelessWindowHint),
             Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(child<QLabel>(dialog.get(), "label_title")->text(), title);

    QFETCH(int, kind);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, shownName);
    QFETCH(QString, shownExe);
    auto* nameEdit = child<QLineEdit>(dialog.get(), "text_profile");
    auto* exeEdit = child<QLineEdit>(dialog.get(), "text_software");
    QCOMPARE(child<QComboBox>(dialog.get(), "combo_type")->currentIndex(), kind);
    // The executable field and its chooser button appear only for kind 1.
    QCOMPARE(exeEdit->isVisible(), kind == 1);
    QCOMPARE(child<QPushButton>(dialog.get(), "button_exe")->isVisible(), kind == 1);
    QCOMPARE(child<QPushButton>(dialog.get(), "button_add")->isEnabled(), saveEnabled);
    QCOMPARE(nameEdit->text(), shownName);
    QCOMPARE(exeEdit->text(), shownExe);
    QCOMPARE(nameEdit->placeholderText(), QStringLiteral("Profile name"));
}

void TestProfileDialogs::completeness_data()
{
    // Each step is a text command spelled out by the rows: type or erase text in a named widget,
    // set the kind, queue a chooser answer, or press a button. Save is enabled only with a name
    // holding a non-blank character and, for kind 1, a chosen file. The name field is black with
    // such a name and gray otherwise.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("nameColour");

    QTest::newRow("one character") << QStringList{"type text_profile R"} << true << "color: black";
    QTest::newRow("typed and erased")
        << QStringList{"type text_profile R", "erase text_profile"} << false << "color: gray";
    QTest::newRow("blanks alone are no name")
        << QStringList{"type text_profile   "} << false << "color: gray";
    QTest::newRow("blanks around a name") << QStringList{"type text_profile  a "} << true << "color: black";
    // At kind 1 with no chosen executable, save stays disabled even though the name is set.
    QTest::newRow("software without a file")
        << QStringList{"type text_profile R", "kind 1"} << false << "color: black";
    QTest::newRow("software with a file")
        << QStringList{"type text_profile R", "kind 1", "answer /opt/game/game", "press button_exe"} << true
        << "color: black";
    // Text typed into text_software with no name leaves save disabled and the name field gray.
    QTest::newRow("file but no name")
        << QStringList{"kind 1", "type text_software game.exe"} << false << "color: gray";
    // Going back to kind 0 no longer needs a file.
    QTest::newRow("back to standard")
        << QStringList{"type text_profile R", "kind 1", "kind 0"} << true << "color: black";
}

void TestProfileDialogs::completeness()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, nameColour);
    // The dialog is shown and driven directly, without exec, since only its state after the steps
    // matters here.
    Profile dialog(nullptr);
    dialog.show();
    modal::run(&dialog, steps);
    QCOMPARE(child<QPushButton>(&dialog, "button_add")->isEnabled(), saveEnabled);
    QCOMPARE(child<QLineEdit>(&dialog, "text_profile")->styleSheet(), nameColour);
}

void TestProfileDialogs::result_data()
{
    // result is what exec returns: 1 for accepted, 0 for rejected. name and exe are the dialog's
    // fields afterwards.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("startName");
    QTest::addColumn<QString>("startExe");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");

    QTest::newRow("save standard") << false << ""
                                   << "" << QStringList{"type text_profile Rock", "press button_add"} << 1
                                   << "Rock"
                                   << "";
    // The chooser answer's full Windows path is reduced to the file name game.exe in exe.
    QTest::newRow("save application")
        << false << ""
        << ""
        << QStringList{"type text_profile Game", "kind 1", "answer C:\\Games\\bin\\game.exe",
                       "press button_exe", "press button_add"}
        << 1 << "Game"
        << "game.exe";
    QTest::newRow("blanks around trimmed")
        << false << ""
        << "" << QStringList{"type text_profile  a b\t", "press button_add"} << 1 << "a b"
        << "";
    // Return with only blanks does not accept, so the dialog stays open until the cancel. The
    // blanks typed are not kept, and name stays empty.
    QTest::newRow("blanks alone, return")
        << false << ""
        << "" << QStringList{"type text_profile    ", "key text_profile Return", "press button_cancel"} << 0
        << ""
        << "";
    // Typing the 150 characters stops at 100, so the name is their first 100.
    QTest::newRow("typing stops at 100")
        << false << ""
        << "" << QStringList{"type text_profile " + kLongName, "press button_add"} << 1 << kLongName.left(100)
        << "";
    QTest::newRow("return when complete")
        << false << ""
        << "" << QStringList{"type text_profile Jazz", "key text_profile Return"} << 1 << "Jazz"
        << "";
    // Return closes nothing while save is disabled: first with no name, then at kind 1 with no
    // chosen file. Only the cancel ends the dialog.
    QTest::newRow("return while incomplete")
        << false << ""
        << ""
        << QStringList{"key text_profile Return", "type text_profile X", "kind 1", "key text_software Return",
                       "press button_cancel"}
        << 0 << ""
        << "";
    QTest::newRow("cancel") << false << ""
                            << "" << QStringList{"type text_profile Rock", "press button_cancel"} << 0 << ""
                            << "";
    QTest::newRow("close button") << false << ""
                                  << "" << QStringList{"type text_profile Rock", "press button_close"} << 0
                                  << ""
                                  << "";
    QTest::newRow("escape") << false << ""
                            << "" << QStringList{"type text_profile Rock", "key text_profile Escape"} << 0
                            << ""
                            << "";
    QTest::newRow("edit unchanged") << true << "Game"
                                    << "game.exe" << QStringList{"press button_add"} << 1 << "Game"
                                    << "game.exe";
    // Switching to kind 0 before saving clears exe.
    QTest::newRow("edit to standard drops exe")
        << true << "Game"
        << "game.exe" << QStringList{"kind 0", "press button_add"} << 1 << "Game"
        << "";
    QTest::newRow("edit keeps long texts")
        << true << kLongName << kLongExe << QStringList{"press button_add"} << 1 << kLongName << kLongExe;
    // End puts the cursor after the stored 150 characters. The typed xyz is refused because the
    // text is already past the limit of 100, and the stored name is saved unchanged.
    QTest::newRow("edit of a long name, typing stops")
        << true << kLongName << ""
        << QStringList{"key text_profile End", "type text_profile xyz", "press button_add"} << 1 << kLongName
        << "";
}

void TestProfileDialogs::result()
{
    QFETCH(bool, edit);
    QFETCH(QString, startName);
    QFETCH(QString, startExe);
    QFETCH(QStringList, steps);
    auto dialog = makeProfile(edit, startName, startExe);
    modal::Script script;
    // script.on has to be set before exec, which blocks in its own event loop until the dialog
    // closes. The steps run when the dialog named ProfileDialog appears, and done() confirms that
    // they ran.
    script.on(QStringLiteral("ProfileDialog"), steps);
    const int returned = dialog->exec();
    QVERIFY(script.done());

    QFETCH(QString, name);
    QFETCH(QString, exe);
    QTEST(returned, "result");
    QCOMPARE(dialog->name, name);
    QCOMPARE(dialog->exe, exe);
}

void TestProfileDialogs::chosenExecutable_data()
{
    // The shown name is what follows the last separator of either kind, whichever comes later. An
    // empty answer stands for a cancelled chooser and leaves the old name.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("backslashes") << "C:\\Program Files\\Game\\game.exe"
                                 << "game.exe";
    QTest::newRow("slashes") << "/usr/bin/vlc"
                             << "vlc";
    QTest::newRow("backslash last") << "C:/Games\\sub/bin\\app.exe"
                                    << "app.exe";
    QTest::newRow("slash last") << "C:\\Games/sub\\bin/app.exe"
                                << "app.exe";
    QTest::newRow("bare name") << "player"
                               << "player";
    QTest::newRow("cancelled") << ""
                               << "old.exe";
}

void TestProfileDialogs::chosenExecutable()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    // An edit dialog starting at Game and old.exe, so the cancelled row has an earlier value to
    // keep.
    Profile dialog(QStringLiteral("Game"), QStringLiteral("old.exe"), nullptr);
    dialog.show();
    modal::run(&dialog, {"answer " + answer, "press button_exe"});
    QCOMPARE(child<QLineEdit>(&dialog, "text_software")->text(), shown);

    // FileDialogs records every opening of a chooser, and one press of button_exe must open
    // exactly one.
    const QList<FileDialogs::Question> asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Select software"));
    // The chooser opens where programs are, not where a profile file was chosen last.
#ifdef Q_OS_WIN
    QCOMPARE(asked[0].filter, QStringLiteral("exe (*.exe)"));
    // The comparison is made in native form, so the recorded start folder may use either
    // separator.
    QCOMPARE(QDir::toNativeSeparators(asked[0].path), qEnvironmentVariable("ProgramFiles"));
#else
    QCOMPARE(asked[0].filter, QStringLiteral("All files (*)"));
    QCOMPARE(asked[0].path, QStringLiteral("/usr/bin"));
#endif
}

// A program chosen through a link is bound to the file the link leads to, and the user is told so.
void TestProfileDialogs::linkedExecutable()
{
#ifndef Q_OS_UNIX
    QSKIP(
        "a program started through a link reports the link's target only where links are file system links");
#endif
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("python3.11"));
    QFile file(real);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // py links to python3, which links to python3.11, so there are two hops to resolve.
    QVERIFY(QFile::link(real, dir.filePath(QStringLiteral("python3"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("python3")), dir.filePath(QStringLiteral("py"))));

    // Choosing py must notify the user and bind python3.11. Choosing python3.11 itself binds the
    // same file and arms no notice handler.
    for (const QString& chosen : {QStringLiteral("py"), QStringLiteral("python3.11")}) {
        Profile dialog(nullptr);
        modal::Script script;
        QString notice;
        const QStringList steps{"type text_profile Py", "kind 1", "answer " + dir.filePath(chosen),
                                "press button_exe", "press button_add"};
        // The callback form of script.on receives the opened dialog, so the notice handler can be
        // armed before the steps run.
        script.on(QStringLiteral("ProfileDialog"), [&](QWidget* profile) {
            if (chosen == QLatin1String("py")) {
                // The notice opens inside the press on button_exe.
                modal::onNext([&notice](QWidget* action) {
                    notice = child<QLabel>(action, "label_text")->text();
                    // On a notice, button_cancel is the OK button (see actionNotice). Closing it
                    // lets the steps go on to button_add.
                    press(action, QStringLiteral("button_cancel"));
                });
            }
            modal::run(profile, steps);
        });
        // The result is 1 because the final press of button_add accepts.
        QCOMPARE(dialog.exec(), 1);
        QVERIFY(script.done());
        QCOMPARE(script.unexpected, QStringList());
        QCOMPARE(dialog.exe, QStringLiteral("python3.11"));
        if (chosen == QLatin1String("py"))
            QCOMPARE(notice, QStringLiteral("\"py\" is a link to \"python3.11\". The profile applies to "
                                            "\"python3.11\"."));
    }
}

// The real file choosers (Qt's own widgets here), opened from a dialog of the program, do not take on
// its style sheets: their labels stand out from their background.
void TestProfileDialogs::fileDialogsReadable_data()
{
    // 0, 1 and 2 select getOpenFileName, getSaveFileName and getOpenFileNames.
    QTest::addColumn<int>("chooser");
    QTest::newRow("one file") << 0;
    QTest::newRow("file to write") << 1;
    QTest::newRow("several files") << 2;
}

void TestProfileDialogs::fileDialogsReadable()
{
    QFETCH(int, chooser);
    if (QFontDatabase().families().isEmpty())
        QSKIP("this platform has no fonts to draw the labels with");
    // This attribute keeps a platform chooser, which has no QFileDialog widgets to find, from
    // opening. openRealDialogs makes FileDialogs open actual choosers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FileDialogs::openRealDialogs();
    Profile parent(nullptr); // white labels
    parent.show();

    QMap<QString, double> contrast;
    bool styled = true;
    // The callback is armed before the call, because the chooser's own modal loop runs it once the
    // chooser opens. It measures the chooser, then rejects it so that the call returns an empty
    // result.
    modal::onNext([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        // A style sheet of its own or a parent widget counts as styled, since a parent's style
        // sheets reach its children.
        styled = !files->styleSheet().isEmpty() || files->parentWidget();
        const QImage shot = files->grab().toImage();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* label = child<QLabel>(files, name);
            QVERIFY2(label && label->isVisible(), name);
            // Contrast is measured on the grabbed image, inside each label's rectangle mapped into
            // the chooser's coordinates.
            contrast[name] = textContrast(shot, QRect(label->mapTo(files, QPoint(0, 0)), label->size()));
        }
        files->reject();
    });
    const QString filter = QStringLiteral("eqp (*.eqp)");
    if (chooser == 0)
        QVERIFY(
            FileDialogs::getOpenFileName(&parent, QStringLiteral("Select software"), QDir::homePath(), filter)
                .isEmpty());
    else if (chooser == 1)
        QVERIFY(FileDialogs::getSaveFileName(&parent, QStringLiteral("Export"), QDir::home().filePath("Rock"),
                                             filter, QStringLiteral("eqp"))
                    .isEmpty());
    else
        QVERIFY(FileDialogs::getOpenFileNames(&parent, QStringLiteral("Import"), QDir::homePath(), filter)
                    .isEmpty());

    // styled is set only inside the callback, so it is checked after the chooser has closed.
    QVERIFY(!styled);
    QCOMPARE(contrast.size(), 3);
    for (auto it = contrast.cbegin(); it != contrast.cend(); ++it)
        QVERIFY2(it.value() >= 4.5, qPrintable(it.key() + QStringLiteral(": %1").arg(it.value())));
}

void TestProfileDialogs::saveDialogAddsSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("asked"); // whether the chooser asked before replacing a file

    QTest::newRow("no suffix") << "mine"
                               << "mine.eqp" << false;
    QTest::newRow("a dot in the name") << "Mix 2.0"
                                       << "Mix 2.0.eqp" << false;
    QTest::newRow("with the suffix") << "mine.eqp"
                                     << "mine.eqp" << false;
    QTest::newRow("a file of the name with the suffix") << "Old 1.5"
                                                        << "Old 1.5.eqp" << true;
}

// The real chooser gives a typed name the profile files' suffix, also when the name holds a dot, and
// asks before it replaces a file of the name it then has.
void TestProfileDialogs::saveDialogAddsSuffix()
{
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    // Qt's own chooser is needed to reach fileNameEdit. The existing "Old 1.5.eqp" is what the
    // last row's typed name collides with once the suffix is added.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FileDialogs::openRealDialogs();
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("Old 1.5.eqp")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QString question;
    // The chooser handler types the name and accepts. For the colliding row, it first arms a
    // second handler for the box that accepting opens, which answers Yes to replacing the file.
    modal::onNext([&](QWidget* dialog) {
        auto* name = child<QLineEdit>(dialog, "fileNameEdit");
        QVERIFY(name);
        name->setText(typed);
        if (asked) {
            modal::onNext([&question](QWidget* box) {
                question = box->windowTitle();
                auto* replace = qobject_cast<QMessageBox*>(box);
                QVERIFY(replace);
                replace->button(QMessageBox::Yes)->click();
            });
        }
        // accept is invoked by name through the meta-object, with the replace box's handler
        // already armed.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const QString path = FileDialogs::getSaveFileName(nullptr, QStringLiteral("Export"), dir.filePath("Rock"),
                                                      QStringLiteral("eqp (*.eqp)"), QStringLiteral("eqp"));
    QFETCH(QString, chosen);
    // "Mix 2.0" shows that a dot in a name does not stop the suffix from being added, and a name
    // already ending in .eqp gets no second one.
    QCOMPARE(path, dir.filePath(chosen));
    // The box's title is the chooser's caption, Export. Rows that never collide leave question
    // empty.
    QCOMPARE(question, asked ? QStringLiteral("Export") : QString());
}

void TestProfileDialogs::actionResult_data()
{
    // twoButtons 1 makes a question with Yes (button_save) and No (button_cancel); 0 makes a
    // notice whose button_cancel reads OK.
    QTest::addColumn<int>("twoButtons");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("result");

    // Only Yes returns 1. No, the close cross and Escape all return 0, as do both ways out of a
    // notice.
    QTest::newRow("yes") << 1 << "press button_save" << 1;
    QTest::newRow("no") << 1 << "press button_cancel" << 0;
    QTest::newRow("close button") << 1 << "press button_close" << 0;
    QTest::newRow("escape") << 1 << "key label_text Escape" << 0;
    QTest::newRow("notice ok") << 0 << "press button_cancel" << 0;
    QTest::newRow("notice close button") << 0 << "press button_close" << 0;
}

void TestProfileDialogs::actionResult()
{
    QFETCH(int, twoButtons);
    QFETCH(QString, step);
    // The arguments are the parent, the title, the message and twoButtons.
    Action action(nullptr, QStringLiteral("Confirm action!"), QStringLiteral("Reset profile?"), twoButtons);
    modal::Script script;
    script.on(QStringLiteral("ActionDialog"), QStringList{step});
    const int returned = action.exec();
    QVERIFY(script.done());
    QTEST(returned, "result");
}

void TestProfileDialogs::actionNotice()
{
    Action question(nullptr, QStringLiteral("Confirm action!"), QStringLiteral("Reset profile?"), 1);
    question.show();
    QVERIFY(child<QPushButton>(&question, "button_save")->isVisible());
    QCOMPARE(child<QPushButton>(&question, "button_cancel")->text(), QStringLiteral("No"));

    Action notice(nullptr, QStringLiteral("Ignore add operation"), QStringLiteral("Profile name exists!"), 0);
    notice.show();
    // A notice of one short line is 426 by 220, with OK at (150, 150), which is 70 above its
    // bottom edge. actionLongNotice checks the same rule for taller notices.
    QCOMPARE(notice.size(), QSize(426, 220));
    QVERIFY(!child<QPushButton>(&notice, "button_save")->isVisible());
    QVERIFY(child<QPushButton>(&notice, "button_close")->isVisible());
    auto* ok = child<QPushButton>(&notice, "button_cancel");
    QVERIFY(ok->isVisible());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->pos(), QPoint(150, 150));
}

void TestProfileDialogs::actionKeysStartAtNo_data()
{
    QTest::addColumn<int>("twoButtons");
    QTest::addColumn<int>("key");
    QTest::newRow("question, Return") << 1 << int(Qt::Key_Return);
    QTest::newRow("question, Space") << 1 << int(Qt::Key_Space);
    QTest::newRow("notice, Return") << 0 << int(Qt::Key_Return);
}

// A question opens with the focus on "No" and a notice on "OK", not on "Yes" or the close cross: a key
// pressed at once answers no.
void TestProfileDialogs::actionKeysStartAtNo()
{
    QFETCH(int, twoButtons);
    QFETCH(int, key);
    Action action(nullptr, QStringLiteral("Confirm action!"), QStringLiteral("Delete profile?"), twoButtons);
    QString focused;
    // This runs once the dialog is open inside exec. It records where focus starts and sends the
    // key there, or to the dialog itself when nothing has focus.
    modal::onNext([&](QWidget* dialog) {
        QWidget* focus = dialog->focusWidget();
        focused = focus ? focus->objectName() : QString();
        QTest::keyClick(focus ? focus : dialog, Qt::Key(key));
    });
    // Every row must return 0, the no answer.
    QCOMPARE(action.exec(), 0);
    QCOMPARE(focused, QStringLiteral("button_cancel"));
}

// A notice of many lines grows downwards, its button staying below the text; one of very many lines
// stops growing and scrolls.
void TestProfileDialogs::actionLongNotice_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("several lines") << 8 << false;
    QTest::newRow("very many lines") << 200 << true;
}

void TestProfileDialogs::actionLongNotice()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("file%1.eqp: not a profile file").arg(i);
    Action notice(nullptr, QStringLiteral("Files not imported"), text.join('\n'), 0);
    notice.show();
    auto* label = child<QLabel>(&notice, "label_text");
    auto* ok = child<QPushButton>(&notice, "button_cancel");
    // The height grows past 220 but by no more than 300. Eight lines stay within that, and 200
    // lines need the scroll area.
    QVERIFY(notice.height() > 220);
    QVERIFY(notice.height() <= 220 + 300);
    QVERIFY(ok->isVisible());
    QCOMPARE(ok->x(), 150);
    // OK stays 70 above the bottom; at the base height of 220 that is y 150, as actionNotice
    // checks.
    QCOMPARE(ok->y(), notice.height() - 70);
    // The widget holding the text is the label itself when it fits and the scroll area otherwise,
    // and either must end above OK.
    QWidget* area = scrolls ? child<QScrollArea>(&notice, "scroll_text") : static_cast<QWidget*>(label);
    QVERIFY(area);
    QVERIFY(area->geometry().bottom() < ok->y());
    if (!scrolls)
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    else
        QVERIFY(child<QScrollArea>(&notice, "scroll_text")->verticalScrollBar()->isVisible());
}

void TestProfileDialogs::actionShowsMarkupLiterally()
{
    // The title and message hold tags and an ampersand. Both labels are plain text, so they show
    // exactly the strings given.
    const QString title = QStringLiteral("<i>Heading</i>");
    const QString text = QStringLiteral("Delete profile '<b>Rock</b> & <br>Roll' ?");
    Action action(nullptr, title, text, 1);
    for (const char* name : {"label_title", "label_text"}) {
        auto* label = child<QLabel>(&action, name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(child<QLabel>(&action, "label_title")->text(), title);
    QCOMPARE(child<QLabel>(&action, "label_text")->text(), text);
}

void TestProfileDialogs::dragByHeadingOnly_data()
{
    // profile picks a Profile or a two-button Action; moves says whether dragging the named widget
    // moves the window.
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("moves");

    QTest::newRow("profile heading") << true << "label_title" << true;
    QTest::newRow("profile name field") << true << "text_profile" << false;
    QTest::newRow("profile kind") << true << "combo_type" << false;
    QTest::newRow("action heading") << false << "label_title" << true;
    QTest::newRow("action message") << false << "label_text" << false;
}

void TestProfileDialogs::dragByHeadingOnly()
{
    QFETCH(bool, profile);
    QFETCH(QString, widget);
    QFETCH(bool, moves);
    std::unique_ptr<QDialog> dialog;
    if (profile)
        dialog = std::make_unique<Profile>(nullptr);
    else
        dialog = std::make_unique<Action>(nullptr, QStringLiteral("Title"), QStringLiteral("Text"), 1);
    // The dialog is moved and then waited on until exposed, so pos() gives its settled place
    // before the drag.
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QPoint start = dialog->pos();

    QWidget* target = child<QWidget>(dialog.get(), widget);
    // The press lands 5 pixels into the widget, the move goes 40 right and 30 down with the button
    // held, and then the button is released.
    const QPoint grab = target->mapToGlobal(QPoint(5, 5));
    const QPoint step(40, 30);
    sendMouse(target, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, grab + step, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, grab + step, Qt::NoButton);

    // QTRY_COMPARE retries for a while, since the window system can apply the move after the
    // events return. A dragged heading moves the window by exactly the step.
    QTRY_COMPARE(dialog->pos(), moves ? start + step : start);
}

// QTEST_MAIN, unlike the preset tests, starts a full GUI application, which the dialogs need.
QTEST_MAIN(TestProfileDialogs)
#include "test_profile_dialogs.moc"
