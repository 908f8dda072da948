// The profile dialog and the confirmation dialog on their own, run as the user meets them.
#include "modal.h"
#include "profiles/action.h"
#include "profiles/profile.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace
{

// edit is false for creation; otherwise the dialog edits name and exe.
std::unique_ptr<Profile> makeProfile(bool edit, const QString& name = {}, const QString& exe = {})
{
    return edit ? std::make_unique<Profile>(name, exe, nullptr) : std::make_unique<Profile>(nullptr);
}

const QString kLongName(150, QLatin1Char('n'));
const QString kLongExe(120, QLatin1Char('e'));

} // namespace

class TestProfileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { FileDialogs::setNextAnswers({}); }

    void opening_data();
    void opening();
    void completeness_data();
    void completeness();
    void result_data();
    void result();
    void chosenExecutable_data();
    void chosenExecutable();
    void actionResult_data();
    void actionResult();
    void actionNotice();
    void actionShowsMarkupLiterally();
    void dragByHeadingOnly_data();
    void dragByHeadingOnly();
};

void TestProfileDialogs::opening_data()
{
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
    QTest::newRow("edit, stored texts too long") << true << kLongName << kLongExe << "Edit profile" << 1
                                                 << true << kLongName.left(100) << kLongExe.left(100);
}

void TestProfileDialogs::opening()
{
    QFETCH(bool, edit);
    QFETCH(QString, name);
    QFETCH(QString, exe);
    auto dialog = makeProfile(edit, name, exe);
    dialog->show();

    QFETCH(QString, title);
    QCOMPARE(dialog->objectName(), QStringLiteral("ProfileDialog"));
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
    QCOMPARE(exeEdit->isVisible(), kind == 1);
    QCOMPARE(child<QPushButton>(dialog.get(), "button_exe")->isVisible(), kind == 1);
    QCOMPARE(child<QPushButton>(dialog.get(), "button_add")->isEnabled(), saveEnabled);
    QCOMPARE(nameEdit->text(), shownName);
    QCOMPARE(exeEdit->text(), shownExe);
    QCOMPARE(nameEdit->placeholderText(), QStringLiteral("Profile name"));
}

void TestProfileDialogs::completeness_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("nameColour");

    QTest::newRow("one character") << QStringList{"type text_profile R"} << true << "color: black";
    QTest::newRow("typed and erased")
        << QStringList{"type text_profile R", "erase text_profile"} << false << "color: gray";
    QTest::newRow("blanks count as a name") << QStringList{"type text_profile   "} << true << "color: black";
    QTest::newRow("software without a file")
        << QStringList{"type text_profile R", "kind 1"} << false << "color: black";
    QTest::newRow("software with a file")
        << QStringList{"type text_profile R", "kind 1", "answer /opt/game/game", "press button_exe"} << true
        << "color: black";
    QTest::newRow("file but no name")
        << QStringList{"kind 1", "type text_software game.exe"} << false << "color: gray";
    QTest::newRow("back to standard")
        << QStringList{"type text_profile R", "kind 1", "kind 0"} << true << "color: black";
}

void TestProfileDialogs::completeness()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, nameColour);
    Profile dialog(nullptr);
    dialog.show();
    modal::run(&dialog, steps);
    QCOMPARE(child<QPushButton>(&dialog, "button_add")->isEnabled(), saveEnabled);
    QCOMPARE(child<QLineEdit>(&dialog, "text_profile")->styleSheet(), nameColour);
}

void TestProfileDialogs::result_data()
{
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
    QTest::newRow("save application")
        << false << ""
        << ""
        << QStringList{"type text_profile Game", "kind 1", "answer C:\\Games\\bin\\game.exe",
                       "press button_exe", "press button_add"}
        << 1 << "Game"
        << "game.exe";
    QTest::newRow("blanks as typed") << false << ""
                                     << "" << QStringList{"type text_profile  a ", "press button_add"} << 1
                                     << " a "
                                     << "";
    QTest::newRow("typing stops at 100")
        << false << ""
        << "" << QStringList{"type text_profile " + kLongName, "press button_add"} << 1 << kLongName.left(100)
        << "";
    QTest::newRow("return when complete")
        << false << ""
        << "" << QStringList{"type text_profile Jazz", "key text_profile Return"} << 1 << "Jazz"
        << "";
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
    QTest::newRow("edit to standard drops exe")
        << true << "Game"
        << "game.exe" << QStringList{"kind 0", "press button_add"} << 1 << "Game"
        << "";
    QTest::newRow("edit cut to 100") << true << kLongName << kLongExe << QStringList{"press button_add"} << 1
                                     << kLongName.left(100) << kLongExe.left(100);
}

void TestProfileDialogs::result()
{
    QFETCH(bool, edit);
    QFETCH(QString, startName);
    QFETCH(QString, startExe);
    QFETCH(QStringList, steps);
    auto dialog = makeProfile(edit, startName, startExe);
    modal::Script script;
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
    Profile dialog(QStringLiteral("Game"), QStringLiteral("old.exe"), nullptr);
    dialog.show();
    modal::run(&dialog, {"answer " + answer, "press button_exe"});
    QCOMPARE(child<QLineEdit>(&dialog, "text_software")->text(), shown);

    const QList<FileDialogs::Question> asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Select software"));
#ifdef Q_OS_WIN
    QCOMPARE(asked[0].filter, QStringLiteral("exe (*.exe)"));
#else
    QCOMPARE(asked[0].filter, QStringLiteral("All files (*)"));
#endif
}

void TestProfileDialogs::actionResult_data()
{
    QTest::addColumn<int>("twoButtons");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("result");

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
    QCOMPARE(notice.size(), QSize(426, 220));
    QVERIFY(!child<QPushButton>(&notice, "button_save")->isVisible());
    QVERIFY(child<QPushButton>(&notice, "button_close")->isVisible());
    auto* ok = child<QPushButton>(&notice, "button_cancel");
    QVERIFY(ok->isVisible());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->pos(), QPoint(150, 150));
}

void TestProfileDialogs::actionShowsMarkupLiterally()
{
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
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QPoint start = dialog->pos();

    QWidget* target = child<QWidget>(dialog.get(), widget);
    const QPoint grab = target->mapToGlobal(QPoint(5, 5));
    const QPoint step(40, 30);
    sendMouse(target, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, grab + step, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, grab + step, Qt::NoButton);

    QTRY_COMPARE(dialog->pos(), moves ? start + step : start);
}

QTEST_MAIN(TestProfileDialogs)
#include "test_profile_dialogs.moc"
