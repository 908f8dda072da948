// The settings dialog as the user drives it from the main window: the interface language at start-up
// and after saving, cancelling, the start-with-desktop choice handed to the engine, and the notice
// about the system's audio component with the offer to run its setup.
#include "contrast.h"
#include "eqfixture.h"
#include "modal.h"
#include "prefs/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QStyleOptionButton>
#include <QtTest>

namespace
{

// Fixture constructor argument for the cases that need both the Russian and the English file in
// lang/.
const QStringList kBothFiles = {QStringLiteral("eq_rus.qm"), QStringLiteral("eq_eng.qm")};

// Tests read the dialog's widgets through this even before the user has ever opened it.
Settings* settingsOf(Eq* eq)
{
    return eq->settings(); // built when first needed
}

// The texts that show which language is in force and that the two check boxes name their states.
QStringList shownTexts(Eq* eq)
{
    Settings* settings = settingsOf(eq);
    // The order must match russian() and english(), since QCOMPARE checks the lists element by
    // element: three texts from the main window first, then four from the settings dialog.
    return {
        child<QPushButton>(eq, "button_settings")->text(),    child<QCheckBox>(eq, "check_enable")->text(),
        child<QComboBox>(eq, "combo_profile")->itemText(0),   child<QLabel>(settings, "label_title")->text(),
        child<QPushButton>(settings, "button_save")->text(),  child<QLabel>(settings, "label_id2")->text(),
        child<QCheckBox>(settings, "check_autostart")->text()};
}

// Expected shownTexts() in the same order. switchOn picks the text of the enable box and
// autostartOn the text of the autostart box. The first entry keeps the trailing blank the button
// text carries.
QStringList russian(bool switchOn, bool autostartOn)
{
    return {QStringLiteral("Настройки "),
            switchOn ? QStringLiteral("Эквалайзер вкл.") : QStringLiteral("Эквалайзер выкл."),
            QStringLiteral("Добавить профиль"),
            QStringLiteral("Настройки"),
            QStringLiteral("Сохранить"),
            QStringLiteral("Язык:"),
            autostartOn ? QStringLiteral("Включён") : QStringLiteral("Выключен")};
}

// English counterpart of russian(), with the same order and the same two switches.
QStringList english(bool switchOn, bool autostartOn)
{
    return {QStringLiteral("Settings "),
            switchOn ? QStringLiteral("Equalizer enabled") : QStringLiteral("Equalizer disabled"),
            QStringLiteral("Add profile"),
            QStringLiteral("Settings"),
            QStringLiteral("Save"),
            QStringLiteral("Language:"),
            autostartOn ? QStringLiteral("Enabled") : QStringLiteral("Disabled")};
}

QStringList trayTexts(Eq* eq)
{
    QStringList texts;
    // Only actions parented directly to the window are taken, so the comparisons depend on the
    // order findChildren returns them in.
    for (QAction* action : eq->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        texts << action->text();
    return texts;
}

// Every options row as "lang|en"; "no table" when there is none.
QString storedOptions()
{
    // Reads through the default connection, the one the program under test opens. A config folder
    // that nothing was saved to has no options table, so first starts and cancels expect "no
    // table".
    if (!QSqlDatabase::database().tables().contains(QStringLiteral("options")))
        return QStringLiteral("no table");
    QStringList rows;
    QSqlQuery query(QStringLiteral("SELECT lang,en FROM options"));
    while (query.next())
        rows << query.value(0).toString() + '|' + query.value(1).toString();
    return rows.join(';');
}

// -1 means no blur effect at all, so an expected 0.0 after the dialog closes also shows that the
// effect is still there, at radius zero.
double blurRadius(Eq* eq)
{
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(eq->graphicsEffect());
    return blur ? blur->blurRadius() : -1;
}

// Opens the settings from the main window, sets the language and the autostart box, and saves.
void saveSettings(Eq* eq, int languageIndex, bool autostart, double* blurWhileOpen = nullptr)
{
    // The handler is registered before the press that opens the dialog. It captures by value, so
    // it holds its own copies of the index and the flag; only blurWhileOpen points back into the
    // caller.
    modal::onNext([=](QWidget* dialog) {
        // The radius is read while the dialog is still up, before the save closes it.
        if (blurWhileOpen)
            *blurWhileOpen = blurRadius(eq);
        child<QComboBox>(dialog, "combo_language")->setCurrentIndex(languageIndex);
        child<QCheckBox>(dialog, "check_autostart")->setChecked(autostart);
        // The handler closes the dialog itself by saving.
        press(dialog, "button_save");
    });
    press(eq, "button_settings");
}

// The argument a save is expected to hand the engine when autostart is on. For example,
// C:/app/eq.exe becomes "C:\app\eq.exe" /min on Windows, with the quotes.
QString autostartCommandLine()
{
    QString path = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    // applicationFilePath uses forward slashes on every platform, so they are turned into native
    // ones here.
    path.replace('/', '\\');
#endif
    return '"' + path + QStringLiteral("\" /min");
}

} // namespace

// Catches what the dialog asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs in the order the dialog asked for them.
    QList<QUrl> opened;
public slots:
    // The slot must be named open, because that name is what setUrlHandler is given, and
    // QDesktopServices invokes it with the QUrl.
    void open(const QUrl& url) { opened << url; }
};

class TestPrefsSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<EqFixture> f;

private slots:
    // A failing initTestCase stops QtTest before any test function runs, so nothing runs against
    // an engine that did not load.
    void initTestCase() { QVERIFY(SpyEngine().loaded()); }

    void autostartTextReadable_data()
    {
        // The value handed to init_values as the autostart state: 0 for off, 1 for on.
        QTest::addColumn<int>("autostart");
        QTest::newRow("disabled") << 0;
        QTest::newRow("enabled") << 1;
    }

    // The autostart switch names its state readably on the dialog's panel, off as well as on.
    void autostartTextReadable()
    {
        if (QFontDatabase().families().isEmpty())
            QSKIP("this platform has no fonts to draw the text with");
        QFETCH(int, autostart);
        f = std::make_unique<EqFixture>();
        Eq* eq = f->create();
        Settings* settings = eq->settings();
        // Sets the language and the autostart state on the dialog directly, without going through
        // the main window.
        settings->init_values(QStringLiteral("eng"), autostart);
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto* box = child<QCheckBox>(settings, "check_autostart");
        QStyleOptionButton option;
        option.initFrom(box);
        // The contents rect is where the style draws the box's label, in the box's own
        // coordinates.
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const QImage shot = settings->grab().toImage();
        // The grab covers the whole dialog, so the rect is mapped from the box into the dialog's
        // coordinates first.
        const double contrast = textContrast(shot, QRect(box->mapTo(settings, text.topLeft()), text.size()));
        // Hidden before the check, because a failing QVERIFY2 returns at once and would leave the
        // dialog on screen.
        settings->hide();
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }
    // QtTest runs this after every test function and data row, so each one starts with a fresh
    // fixture.
    void cleanup() { f.reset(); }

    void startLanguage_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("inRussian");
        QTest::addColumn<int>("comboIndex");
        // comboIndex is the expected index of the language box (0 Russian, 1 English). An unknown
        // code shows English at index 1, while a stored Russian whose file is missing shows
        // English texts but keeps index 0.
        QTest::newRow("first start") << kBothFiles << QString() << true << 0;
        QTest::newRow("first start without translations") << QStringList() << QString() << false << 0;
        QTest::newRow("stored English") << kBothFiles << "eng" << false << 1;
        QTest::newRow("stored Russian, its file missing") << QStringList{"eq_eng.qm"} << "rus" << false << 0;
        QTest::newRow("stored unknown code") << kBothFiles << "deu" << false << 1;
    }
    void startLanguage()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, stored);
        QFETCH(bool, inRussian);
        QFETCH(int, comboIndex);
        f = std::make_unique<EqFixture>(files);
        // Without a stored language no options table is seeded, which is why the final check then
        // expects "no table".
        if (!stored.isEmpty())
            EqFixture::seed(EqFixture::optionsTable(stored, 1));
        Eq* eq = f->create();

        QCOMPARE(shownTexts(eq), inRussian ? russian(true, false) : english(true, false));
        // QTRY_COMPARE retries the comparison until it matches or times out.
        QTRY_COMPARE(trayTexts(eq), // the tray comes with the first frame
                     inRussian ? QStringList({"&Развернуть", "&Выход"}) : QStringList({"&Restore", "&Quit"}));
        QCOMPARE(child<QComboBox>(settingsOf(eq), "combo_language")->currentIndex(), comboIndex);
        // Start-up writes nothing back: even an unknown code, or one whose file is missing, stays
        // stored as it was.
        QCOMPARE(storedOptions(), stored.isEmpty() ? QStringLiteral("no table") : stored + "|1");
    }

    // Saving switches every text at once, the tray menu's too, the check boxes keep naming their
    // states, and the choice survives a restart.
    void saveLanguage_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("both translations") << kBothFiles;
        // Without eq_eng.qm a save of English still shows English texts, since the expected
        // English texts are the untranslated source texts.
        QTest::newRow("no English file") << QStringList{"eq_rus.qm"};
    }
    void saveLanguage()
    {
        QFETCH(QStringList, files);
        f = std::make_unique<EqFixture>(files);
        Eq* eq = f->create();
        // With no stored language and the Russian file present, the program starts in Russian.
        QCOMPARE(shownTexts(eq), russian(true, false));

        double blurWhileOpen = -1;
        // Index 1 picks English, and the autostart box is ticked.
        saveSettings(eq, 1, true, &blurWhileOpen);
        QCOMPARE(blurWhileOpen, 5.0);
        QCOMPARE(blurRadius(eq), 0.0);
        QCOMPARE(shownTexts(eq), english(true, true));
        QCOMPARE(trayTexts(eq), QStringList({"&Restore", "&Quit"}));
        // en is 1 because the enable box was left on.
        QCOMPARE(storedOptions(), QStringLiteral("eng|1"));

        // Destroying and creating again keeps the config folder, which amounts to a restart.
        f->destroy();
        eq = f->create();
        // The autostart box reads off again: the options table holds only lang and en, and setRun
        // shows that the box follows the engine's answer.
        QCOMPARE(shownTexts(eq), english(true, false));
        QTRY_COMPARE(trayTexts(eq), QStringList({"&Restore", "&Quit"}));

        // Switching the equalizer off before saving makes the stored en 0, so the row reads
        // "rus|0".
        child<QCheckBox>(eq, "check_enable")->setChecked(false);
        saveSettings(eq, 0, true);
        QCOMPARE(shownTexts(eq), russian(false, true));
        QCOMPARE(storedOptions(), QStringLiteral("rus|0"));
    }

    // Cancel, the close button and Escape store nothing, keep the language and put the dialog back as
    // it was saved: the next opening shows the saved choices, and a save then stores those.
    void cancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "button_cancel";
        QTest::newRow("close button") << "button_close";
        QTest::newRow("Escape") << "escape";
    }
    void cancel()
    {
        QFETCH(QString, how);
        f = std::make_unique<EqFixture>(kBothFiles);
        Eq* eq = f->create();

        // Read while the dialog is open, to show the box renames itself as soon as it is ticked.
        QString textBeforeSaving;
        // Captures by reference, since the locals it writes to stay alive until the press returns.
        modal::onNext([&](QWidget* dialog) {
            child<QComboBox>(dialog, "combo_language")->setCurrentIndex(1);
            child<QCheckBox>(dialog, "check_autostart")->setChecked(true);
            textBeforeSaving = child<QCheckBox>(dialog, "check_autostart")->text();
            if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                press(dialog, how);
        });
        press(eq, "button_settings");

        QCOMPARE(textBeforeSaving, QStringLiteral("Включён"));
        QCOMPARE(blurRadius(eq), 0.0);
        QCOMPARE(shownTexts(eq), russian(true, false));
        QCOMPARE(storedOptions(), QStringLiteral("no table"));
        // Cancelling never passes the autostart choice to the engine.
        QCOMPARE(f->spy.callCount("set_run"), 0);

        // Both start out opposite to the expected values, so the assertions also prove that the
        // handler ran.
        int comboIndex = -1;
        bool autostart = true;
        modal::onNext([&](QWidget* dialog) {
            comboIndex = child<QComboBox>(dialog, "combo_language")->currentIndex();
            autostart = child<QCheckBox>(dialog, "check_autostart")->isChecked();
            press(dialog, "button_save");
        });
        press(eq, "button_settings");
        // The dialog reopens as it was at start-up: Russian, autostart off.
        QCOMPARE(comboIndex, 0);
        QVERIFY(!autostart);
        QCOMPARE(shownTexts(eq), russian(true, false));
        QCOMPARE(storedOptions(), QStringLiteral("rus|1"));
        // One call, with the off choice recorded as "<null>".
        QCOMPARE(f->spy.setRunArgs(), QStringList{"<null>"});
    }

    // A cancel after a save goes back to what was saved, not to the start-up values.
    void cancelAfterSave()
    {
        f = std::make_unique<EqFixture>(kBothFiles);
        Eq* eq = f->create();
        // Saves English with autostart on before the cancelled edit.
        saveSettings(eq, 1, true);
        modal::onNext([&](QWidget* dialog) {
            child<QComboBox>(dialog, "combo_language")->setCurrentIndex(0);
            child<QCheckBox>(dialog, "check_autostart")->setChecked(false);
            press(dialog, "button_cancel");
        });
        press(eq, "button_settings");
        // Texts and the language box show the saved English state, not the start-up Russian.
        QCOMPARE(shownTexts(eq), english(true, true));
        QCOMPARE(child<QComboBox>(settingsOf(eq), "combo_language")->currentIndex(), 1);
    }

    // The engine learns the choice on every save, also when nothing changed.
    void setRun_data()
    {
        // getRun is the engine's answer at start-up. Any non-zero value counts as on, so 7 in
        // "turned off" ticks the box.
        QTest::addColumn<int>("getRun");
        QTest::addColumn<bool>("checked");
        QTest::newRow("on, kept") << 1 << true;
        QTest::newRow("off, kept") << 0 << false;
        QTest::newRow("turned on") << 0 << true;
        QTest::newRow("turned off") << 7 << false;
    }
    void setRun()
    {
        QFETCH(int, getRun);
        QFETCH(bool, checked);
        f = std::make_unique<EqFixture>();
        // Set before create, because the box takes its state from this answer when the program
        // starts.
        f->spy.setGetRun(getRun);
        Eq* eq = f->create();
        QCOMPARE(child<QCheckBox>(settingsOf(eq), "check_autostart")->isChecked(), getRun != 0);

        saveSettings(eq, 0, checked);
        // Saved twice with the same choice, so two identical calls show that a save reports even
        // when nothing changed.
        saveSettings(eq, 0, checked);
        const QString expected = checked ? autostartCommandLine() : QStringLiteral("<null>");
        QCOMPARE(f->spy.setRunArgs(), QStringList({expected, expected}));
        // Index 0 and the untouched enable box always give "rus|1".
        QCOMPARE(storedOptions(), QStringLiteral("rus|1"));
    }

    // Asked at every opening; a notice only when the component needs installing or repairing, and the
    // button only when the audio setup program lies beside the program.
    void audioComponent_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("setupThere");
        QTest::addColumn<QString>("notice"); // empty: none shown
        QTest::addColumn<QString>("button"); // empty: none shown
        QTest::newRow("an engine without a component (Linux)")
            << kAudioComponentNotApplicable << true << QString() << QString();
        QTest::newRow("installed") << kAudioComponentInstalled << true << QString() << QString();
        QTest::newRow("not installed")
            << kAudioComponentNotInstalled << true << "Звуковой компонент не установлен."
            << "Установить...";
        QTest::newRow("a device lost it")
            << kAudioComponentDeviceMissing << true << "Звуковой компонент пропал с устройства вывода."
            << "Исправить...";
        QTest::newRow("not installed, no setup program beside")
            << kAudioComponentNotInstalled << false << "Звуковой компонент не установлен." << QString();
        // A state outside the known constants shows neither the notice nor the button.
        QTest::newRow("an answer of a later engine") << 9 << true << QString() << QString();
    }
    void audioComponent()
    {
        QFETCH(int, state);
        QFETCH(bool, setupThere);
        QFETCH(QString, notice);
        QFETCH(QString, button);
        // Removed first, so a file left by an earlier row cannot decide this row's result.
        const QString setup = EqFixture::appDir() + "/kvorsound-audio-setup.exe";
        QFile::remove(setup);
        if (setupThere) {
            QFile file(setup);
            // An empty file is created; the QFile closes it when the block ends.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f = std::make_unique<EqFixture>(kBothFiles);
        Eq* eq = f->create();
        UrlCatcher catcher;
        // file: URLs go to catcher.open instead of the desktop, so the setup is only recorded,
        // never run.
        QDesktopServices::setUrlHandler("file", &catcher, "open");

        // First opened with the component in place; the user then hears nothing change and looks again.
        f->spy.setAudioComponentState(kAudioComponentInstalled);
        bool shownBefore = true;
        modal::onNext([&](QWidget* dialog) {
            shownBefore = child<QLabel>(dialog, "label_audio")->isVisible();
            press(dialog, "button_cancel");
        });
        press(eq, "button_settings");
        QVERIFY(!shownBefore);

        f->spy.setAudioComponentState(state);
        QString shownNotice, shownButton;
        modal::onNext([&](QWidget* dialog) {
            auto* label = child<QLabel>(dialog, "label_audio");
            auto* setupButton = child<QPushButton>(dialog, "button_audio_setup");
            shownNotice = label->isVisible() ? label->text() : QString();
            shownButton = setupButton->isVisible() ? setupButton->text() : QString();
            // The setup button is pressed before cancelling, so the catcher records the URL while
            // the dialog is still open.
            if (setupButton->isVisible())
                press(dialog, "button_audio_setup"); // opens the setup; the dialog stays
            press(dialog, "button_cancel");
        });
        press(eq, "button_settings");
        // The handler and the file are cleaned up before the comparisons, because a failing
        // QCOMPARE returns at once.
        QDesktopServices::unsetUrlHandler("file");
        QFile::remove(setup);
        QCOMPARE(shownNotice, notice);
        QCOMPARE(shownButton, button);
        // At most one URL is expected: the setup file, and only when its button was shown.
        QCOMPARE(catcher.opened, button.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(setup)});
    }
};

// QTEST_MAIN provides the QApplication that the widgets need, then runs the slots.
QTEST_MAIN(TestPrefsSettings)
#include "test_prefs_settings.moc"
