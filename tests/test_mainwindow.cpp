// The main window: its form, the sliders and switch, dragging, hiding to the tray and quitting.
#include "app/commandline.h"
#include "app/storenotices.h"
#include "app/windowtarget.h"
#include "contrast.h"
#include "eqfixture.h"
#include "mainwindow/comboboxex.h"
#include "mainwindow/rawpicture.h"
#include "mainwindow/trayavailability.h"
#include "modal.h"
#include "prefs/settings.h"
#include "profiles/action.h"
#include "profiles/profile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QSlider>
#include <QTimer>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Quitting marks the thread's event loops as ended for good, so the two tests that quit run first
    // and last; only the test of a modal notice, which needs its own loop, runs before them.
    void databaseFailureIsExplained();
    void quitFromHiddenEndsTheLoop();
    void formInventory_data();
    void formInventory();
    void sliderBurstGivesOneUpdate();
    void switchStoresStateAndControls();
    void storedSwitchOffStartsOff();
    void dragByTitleOnly();
    void trayActivation_data();
    void trayActivation();
    void trayFollowsTheLanguage();
    void qtTextsFollowTheLanguage();
    void trayMenuHighlightReadable();
    void placeIsKeptBetweenStarts_data();
    void placeIsKeptBetweenStarts();
    void withoutTrayMinimiseKeepsTheWindow();
    void trayGoingAwayShowsTheHiddenWindow();
    void lockedDatabaseIsReadOnceFree();
    void databaseBeingWrittenIsShownNotChanged();
    void damagedDatabaseAsksToGoOnOrQuit_data();
    void damagedDatabaseAsksToGoOnOrQuit();
    void levelsBeyondTheEleventhAreKept();
    void pendingMoveIsStoredOnQuit();
    void trayAndEngineWaitForTheFirstFrame();
    void commandsActAsTheWindowDoes();
    void selectorListIsBuiltWhenFirstNeeded();
    void buttonsActOnPress();
    void focusShows_data();
    void focusShows();
    void backgroundPaintsFromCompiledPixels();
    void unusablePixelsAreLeftToThePng();

private:
    std::unique_ptr<EqFixture> f;
};

// The label of a notice over window whose text holds text, if one shows.
static QLabel* shownNotice(QWidget* window, const QString& text)
{
    for (QLabel* label : window->findChildren<QLabel*>("label_text"))
        if (label->window() != window && label->isVisible() && label->text().contains(text))
            return label;
    return nullptr;
}

// A quit asked for while no application loop runs (as in a test) makes every later modal loop return
// at once; the application's own loop, run once, forgets it.
static void forgetQuit()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void TestMainWindow::init()
{
    setTrayAvailability([] { return true; });
    f = std::make_unique<EqFixture>();
}

void TestMainWindow::cleanup()
{
    f.reset();
}

void TestMainWindow::formInventory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    struct Row {
        const char* name;
        const char* cls;
        QRect g;
        bool enabled;
        const char* text;
    };
    // A fresh database: no profile, so the level controls, Reset and Export are disabled.
    const Row rows[] = {
        {"button_min", "QPushButton", {730, 10, 30, 30}, true, ""},
        {"button_close", "QPushButton", {760, 10, 30, 30}, true, ""},
        {"slider_main", "QSlider", {54, 154, 40, 304}, false, nullptr},
        {"slider_band1", "QSlider", {195, 154, 40, 304}, false, nullptr},
        {"slider_band2", "QSlider", {253, 154, 40, 304}, false, nullptr},
        {"slider_band3", "QSlider", {311, 154, 40, 304}, false, nullptr},
        {"slider_band4", "QSlider", {369, 154, 40, 304}, false, nullptr},
        {"slider_band5", "QSlider", {427, 154, 40, 304}, false, nullptr},
        {"slider_band6", "QSlider", {485, 154, 40, 304}, false, nullptr},
        {"slider_band7", "QSlider", {543, 154, 40, 304}, false, nullptr},
        {"slider_band8", "QSlider", {601, 154, 40, 304}, false, nullptr},
        {"slider_band9", "QSlider", {659, 154, 40, 304}, false, nullptr},
        {"slider_band10", "QSlider", {717, 154, 40, 304}, false, nullptr},
        {"label_title", "QLabel", {9, 2, 721, 40}, true, "   KVOR Sound"},
        {"check_enable", "QCheckBox", {594, 540, 190, 24}, true, "Equalizer enabled"},
        {"combo_profile", "QComboBoxEx", {30, 70, 440, 40}, true, "Add profile"},
        {"button_reset", "QPushButton", {480, 70, 100, 40}, false, "Reset "},
        {"label_subtext_1", "QLabel", {120, 138, 50, 30}, true, "+12 dB"},
        {"label_subtext_2", "QLabel", {120, 292, 50, 30}, true, "+0 dB"},
        {"label_subtext_3", "QLabel", {120, 442, 50, 30}, true, "-12 dB"},
        {"label_subtext_4", "QLabel", {40, 460, 70, 30}, true, "Amplify"},
        {"label_subtext_5", "QLabel", {190, 460, 50, 30}, true, "70"},
        {"label_subtext_6", "QLabel", {247, 460, 50, 30}, true, "180"},
        {"label_subtext_7", "QLabel", {306, 460, 50, 30}, true, "320"},
        {"label_subtext_8", "QLabel", {364, 460, 50, 30}, true, "600"},
        {"label_subtext_9", "QLabel", {422, 460, 50, 30}, true, "1K"},
        {"label_subtext_10", "QLabel", {480, 460, 50, 30}, true, "3K"},
        {"label_subtext_11", "QLabel", {538, 460, 50, 30}, true, "6K"},
        {"label_subtext_12", "QLabel", {596, 460, 50, 30}, true, "12K"},
        {"label_subtext_13", "QLabel", {655, 460, 50, 30}, true, "14K"},
        {"label_subtext_14", "QLabel", {712, 460, 50, 30}, true, "16K"},
        {"button_settings", "QPushButton", {160, 530, 110, 40}, true, "Settings "},
        {"button_import", "QPushButton", {580, 70, 100, 40}, true, "Import"},
        {"button_export", "QPushButton", {680, 70, 100, 40}, false, "Export"},
        {"button_info", "QPushButton", {10, 550, 121, 31}, true, ""},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.name << r.cls << r.g << r.enabled
                              << (r.text ? QString(r.text) : QString());
}

void TestMainWindow::formInventory()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    Eq* eq = f->create();
    QCOMPARE(eq->objectName(), QStringLiteral("EqDialog"));
    QCOMPARE(eq->size(), QSize(800, 600));
    QCOMPARE(eq->windowTitle(), QStringLiteral("KVOR Sound"));
    QWidget* w = eq->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(QString(w->metaObject()->className()), cls);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->isEnabled(), enabled);
    QString actual;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        actual = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        actual = l->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        actual = c->currentText();
    if (!text.isNull())
        QCOMPARE(actual, text);
    if (auto* s = qobject_cast<QSlider*>(w)) {
        QCOMPARE(s->orientation(), Qt::Vertical);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 24);
        QCOMPARE(s->pageStep(), 3);
        QCOMPARE(s->value(), 12);
    }
    if (name == "button_info")
        QCOMPARE(w->toolTip(), QStringLiteral("Open site"));
}

void TestMainWindow::sliderBurstGivesOneUpdate()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'Rock','',1,NULL"}));
    f->create();
    f->settle();
    QSlider* band3 = f->child<QSlider>("slider_band3");
    for (int v = 13; v <= 20; ++v) {
        band3->setValue(v);
        QTest::qWait(30);
    }
    QTest::qWait(150); // still inside the quiet period of the last move
    QCOMPARE(f->spy.callCount("update_eq"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    QTest::qWait(300);
    QCOMPARE(f->spy.callCount("update_eq"), 1);
    const auto list = f->spy.lists().last();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].levels[3], uint8_t(24 - 20)); // gain first, so band 3 is at index 3
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(),
             QStringLiteral("12,12,12,20,12,12,12,12,12,12,12"));
}

void TestMainWindow::switchStoresStateAndControls()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'Rock','',1,'24,0,12,12,12,12,12,12,12,12,12'"}));
    f->create();
    f->settle();
    auto* check = f->child<QCheckBox>("check_enable");
    QVERIFY(f->child<QSlider>("slider_main")->isEnabled());
    QVERIFY(EqFixture::scalar("SELECT count(*) FROM options").isNull()); // no table yet

    check->setChecked(false);
    QCOMPARE(check->text(), QStringLiteral("Equalizer disabled"));
    QCOMPARE(EqFixture::scalar("SELECT en FROM options").toInt(), 0);
    QCOMPARE(EqFixture::scalar("SELECT lang FROM options").toString(), QStringLiteral("rus"));
    for (const char* name : {"slider_main", "slider_band1", "slider_band10", "button_reset", "button_export"})
        QVERIFY2(!f->child<QWidget>(name)->isEnabled(), name);
    for (const char* name : {"combo_profile", "button_import", "button_settings", "check_enable"})
        QVERIFY2(f->child<QWidget>(name)->isEnabled(), name);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    const auto flat = f->spy.lists().last();
    QCOMPARE(flat.size(), 1);
    QCOMPARE(flat[0].active, 1);
    for (uint8_t level : flat[0].levels)
        QCOMPARE(level, uint8_t(12));

    check->setChecked(true);
    QCOMPARE(check->text(), QStringLiteral("Equalizer enabled"));
    QCOMPARE(EqFixture::scalar("SELECT en FROM options").toInt(), 2);
    QCOMPARE(EqFixture::scalar("SELECT count(*) FROM options").toInt(), 1);
    QVERIFY(f->child<QSlider>("slider_main")->isEnabled());
}

void TestMainWindow::storedSwitchOffStartsOff()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'Rock','',1,NULL"}) + EqFixture::optionsTable("eng", 0));
    f->create();
    auto* check = f->child<QCheckBox>("check_enable");
    QVERIFY(!check->isChecked());
    QCOMPARE(check->text(), QStringLiteral("Equalizer disabled"));
    QVERIFY(!f->child<QSlider>("slider_band5")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(f->spy.callCount("update_eq") >= 1, 1000);
    QCOMPARE(f->spy.lists().last().size(), 1); // the flat record
}

void TestMainWindow::buttonsActOnPress()
{
    Eq* eq = f->create();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QTest::mousePress(f->child<QPushButton>("button_info"), Qt::LeftButton);
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls[0].scheme(), QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler("https");
    QTest::mouseRelease(f->child<QPushButton>("button_info"), Qt::LeftButton);

    QTest::mousePress(f->child<QPushButton>("button_min"), Qt::LeftButton);
    QVERIFY(!eq->isVisible());
    eq->on_restore();
    QVERIFY(eq->isVisible());

    QTest::mousePress(f->child<QPushButton>("button_close"), Qt::LeftButton);
    QVERIFY(!eq->isVisible());
}

void TestMainWindow::focusShows_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"main", "profile", "settings", "confirmation"})
        QTest::newRow(window) << window;
}

void TestMainWindow::focusShows()
{
    // Every control the keyboard reaches looks different while it has the focus.
    QFETCH(QString, window);
    EqFixture::seedProfiles({"Rock||1|"});
    Eq* eq = f->create();
    std::unique_ptr<QWidget> dialog;
    if (window == QLatin1String("profile"))
        dialog = std::make_unique<Profile>(QStringLiteral("Game"), QStringLiteral("game"), eq);
    else if (window == QLatin1String("settings"))
        dialog = std::make_unique<Settings>(eq);
    else if (window == QLatin1String("confirmation"))
        dialog = std::make_unique<Action>(eq, QStringLiteral("Confirm action!"), QStringLiteral("Sure?"), 1);
    QWidget* shown = dialog ? dialog.get() : eq;
    shown->show();
    QApplication::setActiveWindow(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));

    if (window == QLatin1String("main")) {
        // The keyboard starts at the selector, which lets Tab go on, and walks the form in reading order.
        QCOMPARE(QApplication::focusWidget(), f->combo());
        QStringList walk;
        for (int step = 0; step < 19; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << QApplication::focusWidget()->objectName();
        }
        QStringList expected{"button_reset", "button_import", "button_export", "slider_main"};
        for (int band = 1; band <= 10; ++band)
            expected << QStringLiteral("slider_band%1").arg(band);
        expected << QStringList{"button_info", "button_settings", "check_enable", "button_min",
                                "button_close"};
        QCOMPARE(walk, expected);
    }

    QStringList controls;
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QAbstractButton*>(control) ||
                          qobject_cast<QAbstractSlider*>(control) || qobject_cast<QComboBox*>(control);
        if (!kind || !control->isVisible() || !(control->focusPolicy() & Qt::TabFocus))
            continue;
        controls << control->objectName();
        control->clearFocus();
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QVERIFY2(control->hasFocus(), qPrintable(control->objectName()));
        const QImage focused = control->grab().toImage();
        QVERIFY2(focused != plain, qPrintable(control->objectName() + " shows no focus"));
    }
    QVERIFY(controls.size() >= 3);
}

void TestMainWindow::dragByTitleOnly()
{
    Eq* eq = f->create();
    eq->move(100, 100);
    const QPoint start = eq->pos();
    QWidget* title = f->child<QWidget>("label_title");
    const QPoint grab = title->mapToGlobal(QPoint(50, 20));
    sendMouse(title, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(title, QEvent::MouseMove, grab + QPoint(40, 25), Qt::LeftButton);
    QCOMPARE(eq->pos(), start + QPoint(40, 25));
    sendMouse(title, QEvent::MouseButtonRelease, grab + QPoint(40, 25), Qt::NoButton);

    // Moving without the button held, or dragging anything else, leaves the window where it is.
    sendMouse(title, QEvent::MouseMove, grab + QPoint(90, 90), Qt::NoButton);
    QCOMPARE(eq->pos(), start + QPoint(40, 25));
    QWidget* caption = f->child<QWidget>("label_subtext_4");
    const QPoint other = caption->mapToGlobal(QPoint(5, 5));
    sendMouse(caption, QEvent::MouseButtonPress, other, Qt::LeftButton);
    sendMouse(caption, QEvent::MouseMove, other + QPoint(30, 30), Qt::LeftButton);
    QCOMPARE(eq->pos(), start + QPoint(40, 25));
}

void TestMainWindow::trayActivation_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("fromShown");  // whether the window is shown afterwards, when it was shown
    QTest::addColumn<bool>("fromHidden"); // the same, when it was hidden in the tray
    QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger) << false << true;
    // The click that starts a double click has toggled already: the double click shows the window.
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true << true;
    QTest::newRow("context") << int(QSystemTrayIcon::Context) << true << false;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << true << false;
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << true << false;
}

void TestMainWindow::trayActivation()
{
    QFETCH(int, reason);
    Eq* eq = f->create();
    const auto r = static_cast<QSystemTrayIcon::ActivationReason>(reason);
    eq->icon_action(r);
    QTEST(eq->isVisible(), "fromShown");
    eq->on_min();
    QVERIFY(!eq->isVisible());
    eq->icon_action(r);
    QTEST(eq->isVisible(), "fromHidden");
}

// The tray icon's menu and tool tip follow a change of language.
void TestMainWindow::trayFollowsTheLanguage()
{
    f = std::make_unique<EqFixture>(QStringList{"eq_rus.qm", "eq_eng.qm"});
    EqFixture::seed(EqFixture::optionsTable(QStringLiteral("rus"), 2));
    Eq* eq = f->create();
    QSystemTrayIcon* icon = nullptr;
    QTRY_VERIFY((icon = eq->findChild<QSystemTrayIcon*>()));
    const auto menu = [icon] {
        QStringList texts;
        for (QAction* action : icon->contextMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    QCOMPARE(menu(), QStringList({"&Развернуть", "-", "&Выход"}));
    QCOMPARE(icon->toolTip(), QStringLiteral("KVOR Sound\nЭквалайзер вкл."));
    eq->load_language(QStringLiteral("eng"));
    QCOMPARE(menu(), QStringList({"&Restore", "-", "&Quit"}));
    QCOMPARE(icon->toolTip(), QStringLiteral("KVOR Sound\nEqualizer enabled"));
}

// Qt's own texts (the file choosers) speak the interface's language.
void TestMainWindow::qtTextsFollowTheLanguage()
{
    // Where the program carries Qt's texts itself (Windows), they lie beside its own in lang/.
    QStringList files{"eq_rus.qm", "eq_eng.qm"};
    if (QFile::exists(qEnvironmentVariable("KVOR_BUILD_DIR") + QStringLiteral("/run/lang/qtbase_ru.qm")))
        files << QStringLiteral("qtbase_ru.qm");
    f = std::make_unique<EqFixture>(files);
    EqFixture::seed(EqFixture::optionsTable(QStringLiteral("rus"), 2));
    Eq* eq = f->create();
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    eq->load_language(QStringLiteral("eng"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    eq->load_language(QStringLiteral("rus"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
}

void TestMainWindow::placeIsKeptBetweenStarts_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << QPoint(37, 21) << true;
    QTest::newRow("partly off the screen") << QPoint(-600, 300) << true;
    QTest::newRow("off the screen") << QPoint(5000, 4000) << false; // a screen that is gone
    QTest::newRow("title above the screen") << QPoint(30, -200) << false;
}

// The window opens where it stood when the program ended, unless its title would not be on a screen.
void TestMainWindow::placeIsKeptBetweenStarts()
{
    QFETCH(QPoint, place);
    QFETCH(bool, kept);
    Eq* eq = f->create();
    const QPoint first = eq->pos();
    eq->move(place);
    f->destroy();
    eq = f->create();
    QCOMPARE(eq->pos(), kept ? place : first);
}

// The entry under the pointer in the tray menu reads as well as the others.
void TestMainWindow::trayMenuHighlightReadable()
{
    if (QFontDatabase().families().isEmpty())
        QSKIP("this platform has no fonts to draw the text with");
    Eq* eq = f->create();
    QSystemTrayIcon* icon = nullptr;
    QTRY_VERIFY((icon = eq->findChild<QSystemTrayIcon*>()));
    QMenu* menu = icon->contextMenu();
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        menu->setActiveAction(action);
        // Inside the entry's highlight, away from the menu's white around it.
        const QRect entry = menu->actionGeometry(action).adjusted(3, 3, -3, -3);
        const double contrast = textContrast(menu->grab().toImage(), entry);
        QVERIFY2(contrast >= 4.5, qPrintable(action->text() + QStringLiteral(": %1").arg(contrast)));
    }
    menu->hide();
}

void TestMainWindow::withoutTrayMinimiseKeepsTheWindow()
{
    setTrayAvailability([] { return false; });
    Eq* eq = f->create();
    eq->on_min();
    QVERIFY(eq->isVisible()); // on the task bar, not hidden where nothing brings it back
    QVERIFY(eq->windowState() & Qt::WindowMinimized);
    eq->on_restore();
    QVERIFY(eq->isVisible());
    QVERIFY(!(eq->windowState() & Qt::WindowMinimized));
}

void TestMainWindow::quitFromHiddenEndsTheLoop()
{
    Eq* eq = f->create();
    eq->on_min();
    QVERIFY(!eq->isVisible());
    QAction* quit = nullptr;
    const auto findQuit = [eq, &quit] {
        for (QAction* action : eq->findChildren<QAction*>())
            if (action->text() == QStringLiteral("&Quit"))
                quit = action;
        return quit != nullptr;
    };
    QTRY_VERIFY(findQuit()); // the tray comes once the window has gone to it
    QStringList menu;
    for (QAction* action : quit->associatedWidgets().value(0)->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(menu, QStringList({"&Restore", "-", "&Quit"}));
    QEventLoop loop; // stands for the program's event loop
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!eq->isVisible());
}

void TestMainWindow::pendingMoveIsStoredOnQuit()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'Rock','',1,NULL"}));
    f->create();
    f->settle();
    f->child<QSlider>("slider_main")->setValue(20);
    f->destroy(); // within the quiet period
    const QStringList calls = f->spy.calls();
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls[0].startsWith("update_eq 1 [1||4,"));
    QCOMPARE(calls[1], QStringLiteral("stop_engine"));
    EqFixture::withDatabaseFile([](QSqlDatabase& db) {
        QSqlQuery query("SELECT eq FROM profiles", db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("20,12,12,12,12,12,12,12,12,12,12"));
    });
}

// The window is built and shown without the tray icon and the engine library: once the first frame
// is painted the tray icon comes, and the engine is loaded, asked for its autostart state and started.
void TestMainWindow::trayAndEngineWaitForTheFirstFrame()
{
    Eq* eq = f->create();
    QVERIFY(!eq->findChild<QSystemTrayIcon*>());
    QCOMPARE(f->spy.calls(), QStringList());
    QTRY_COMPARE(f->spy.callCount(QStringLiteral("start_engine")), 1);
    const QStringList calls = f->spy.calls();
    QCOMPARE(calls.first(), QStringLiteral("get_run"));
    QVERIFY(calls[1].startsWith("start_engine"));
    QVERIFY(eq->findChild<QSystemTrayIcon*>());
    QVERIFY(eq->findChild<QSystemTrayIcon*>()->isVisible());
}

// A command of a later start moves what the same action in the window moves: the selector and its
// mark, the sliders, the switch and its controls, the tray icon's tooltip, and what the engine gets.
// While a dialog runs over the window it changes nothing.
void TestMainWindow::commandsActAsTheWindowDoes()
{
    f->seedProfiles({"Rock||1|1,2,3,4,5,6,7,8,9,10,11", "Jazz Club||0|20,12,12,12,12,12,12,12,12,12,4"});
    Eq* eq = f->create();
    QTRY_VERIFY(eq->findChild<QSystemTrayIcon*>());
    f->settle();
    QSystemTrayIcon* tray = eq->findChild<QSystemTrayIcon*>();
    QCOMPARE(tray->toolTip(), QStringLiteral("KVOR Sound\nRock\nEqualizer enabled"));
    const auto run = [eq](const QStringList& arguments) {
        QString error;
        const commandline::Command command = commandline::parse(QStringList{"kvorsound"} + arguments, &error);
        const auto result = commandline::fromReply(answerCommand(commandline::toRequest(command), eq));
        return result ? result->code : -1;
    };

    QCOMPARE(run({"--profile", "Jazz Club"}), 0);
    QCOMPARE(f->combo()->currentText(), QStringLiteral("Jazz Club"));
    QCOMPARE(f->markedRow(), 2);
    QCOMPARE(f->positions(), QList<int>({20, 12, 12, 12, 12, 12, 12, 12, 12, 12, 4}));
    QCOMPARE(tray->toolTip(), QStringLiteral("KVOR Sound\nJazz Club\nEqualizer enabled"));
    QTRY_COMPARE(f->spy.callCount(QStringLiteral("update_eq")), 1);

    QCOMPARE(run({"--off"}), 0);
    QVERIFY(!f->child<QCheckBox>(QStringLiteral("check_enable"))->isChecked());
    QVERIFY(!f->child<QSlider>(QStringLiteral("slider_main"))->isEnabled());
    QCOMPARE(tray->toolTip(), QStringLiteral("KVOR Sound\nJazz Club\nEqualizer disabled"));

    QCOMPARE(run({"--next"}), 0);
    QCOMPARE(f->combo()->currentText(), QStringLiteral("Rock"));
    QCOMPARE(f->positions(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(tray->toolTip(), QStringLiteral("KVOR Sound\nRock\nEqualizer disabled"));

    // A dialog over the window: changes are refused, questions answered.
    QDialog dialog(eq);
    dialog.setModal(true);
    dialog.show();
    QCOMPARE(QApplication::activeModalWidget(), &dialog);
    QCOMPARE(run({"--on"}), 1);
    QCOMPARE(run({"--status"}), 0);
    dialog.hide();
    QVERIFY(!f->child<QCheckBox>(QStringLiteral("check_enable"))->isChecked());
}

// The window's start leaves the selector's own open list unbuilt (the combo box makes a plain one of
// its own when its style is set); opening it builds the selector's, once, in place of the plain one.
void TestMainWindow::selectorListIsBuiltWhenFirstNeeded()
{
    Eq* eq = f->create();
    QTest::qWait(100);
    QVERIFY(!eq->findChild<QComboView*>());
    QComboBoxEx* combo = f->combo();
    combo->showPopup();
    QComboView* list = combo->list();
    QCOMPARE(combo->view(), list);
    QCOMPARE(eq->findChildren<QAbstractItemView*>().size(), 1);
    QCOMPARE(list->spacing(), 4);
    QCOMPARE(combo->maxVisibleItems(), int(QComboBoxEx::kVisibleRows));
    combo->hidePopup();
}

void TestMainWindow::trayGoingAwayShowsTheHiddenWindow()
{
    Eq* eq = f->create();
    eq->on_min();
    QTest::qWait(1200); // the tray is there: the window stays hidden
    QVERIFY(eq->isHidden());
    setTrayAvailability([] { return false; }); // the panel restarts
    QTRY_VERIFY_WITH_TIMEOUT(eq->isVisible(), 2000);
    QVERIFY(!(eq->windowState() & Qt::WindowMinimized));
}

void TestMainWindow::lockedDatabaseIsReadOnceFree()
{
    EqFixture::seed(EqFixture::optionsTable("eng", 0) +
                    EqFixture::profilesTable({"1,'Rock','',0,'1,2,3,4,5,6,7,8,9,10,11'",
                                              "2,'Jazz','',1,'11,10,9,8,7,6,5,4,3,2,1'"}));
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(EqFixture::dbPath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("BEGIN EXCLUSIVE"));

    QElapsedTimer clock;
    clock.start();
    Eq* eq = f->create();
    QVERIFY2(clock.elapsed() < 2500,
             qPrintable(QString::number(clock.elapsed()))); // not 3 reads waiting 1 s each
    // The user is told once the window shows, over it, and nothing waits for an answer.
    QPointer<QLabel> notice; // the notice may be deleted once it is closed
    QTRY_VERIFY_WITH_TIMEOUT(notice = shownNotice(eq, "in use by another program"), 2000);
    QVERIFY(eq->frameGeometry().contains(notice->window()->frameGeometry()));
    QVERIFY(notice->text().contains(QDir::toNativeSeparators(EqFixture::dbPath())));
    QVERIFY(!QApplication::activeModalWidget());
    auto* combo = f->child<QComboBoxEx>("combo_profile");
    auto* enable = f->child<QCheckBox>("check_enable");
    QCOMPARE(combo->count(), 2); // "Add profile" and the separator
    QVERIFY(!enable->isEnabled());
    QVERIFY(!combo->isEnabled());
    enable->click(); // changes nothing stored
    QTest::qWait(600);

    QVERIFY(lock.exec("ROLLBACK"));
    QTRY_COMPARE_WITH_TIMEOUT(combo->count(), 4, 2000);
    QVERIFY(!notice || !notice->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("Jazz"));
    QVERIFY(enable->isEnabled());
    QVERIFY(combo->isEnabled());
    QCOMPARE(enable->checkState(), Qt::Unchecked);
    QCOMPARE(f->child<QSlider>("slider_main")->value(), 11);
    QTest::qWait(400); // the tick after the reload
    f->destroy();
    QSqlQuery read(other);
    QVERIFY(read.exec("SELECT lang,en FROM options") && read.next());
    QCOMPARE(read.value(0).toString(), QStringLiteral("eng"));
    QCOMPARE(read.value(1).toInt(), 0);
    QVERIFY(read.exec("SELECT name,type,eq FROM profiles ORDER BY id"));
    QStringList rows;
    while (read.next())
        rows << read.value(0).toString() + '|' + read.value(1).toString() + '|' + read.value(2).toString();
    QCOMPARE(rows, QStringList({"Rock|0|1,2,3,4,5,6,7,8,9,10,11", "Jazz|1|11,10,9,8,7,6,5,4,3,2,1"}));
    read.finish();
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
}

// Another program is writing the database: its profiles show at once, in the window's language, and
// nothing can be changed until it is free; then the database is read again.
void TestMainWindow::databaseBeingWrittenIsShownNotChanged()
{
    f = std::make_unique<EqFixture>(QStringList{"eq_rus.qm"});
    EqFixture::seed(EqFixture::optionsTable("rus", 2) +
                    EqFixture::profilesTable({"1,'Rock','',1,'1,2,3,4,5,6,7,8,9,10,11'"}));
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(EqFixture::dbPath());
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec("BEGIN IMMEDIATE"));
    QVERIFY(lock.exec("UPDATE profiles SET name='Jazz'")); // not seen until it is committed

    Eq* eq = f->create();
    QPointer<QLabel> notice;
    QTRY_VERIFY_WITH_TIMEOUT(notice = shownNotice(eq, "изменяет другая программа"), 2000);
    QVERIFY(eq->frameGeometry().contains(notice->window()->frameGeometry()));
    QCOMPARE(f->names(), QStringList{"Rock"});
    QCOMPARE(f->positions(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    auto* slider = f->child<QSlider>("slider_main");
    QVERIFY(!slider->isEnabled());
    QVERIFY(!f->child<QComboBoxEx>("combo_profile")->isEnabled());
    QVERIFY(!f->child<QCheckBox>("check_enable")->isEnabled());
    QTest::qWait(600); // the tick: nothing is written, and nothing waits or fails for the lock
    QVERIFY(!EqFixture::debugLines().filter("failed").size());

    QVERIFY(lock.exec("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(f->names(), QStringList{"Jazz"}, 2000);
    QVERIFY(!notice || !notice->isVisible());
    QVERIFY(slider->isEnabled());
    slider->setValue(20);
    QTest::qWait(400);
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(),
             QStringLiteral("20,2,3,4,5,6,7,8,9,10,11"));
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
}

void TestMainWindow::damagedDatabaseAsksToGoOnOrQuit_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("go on") << true;
    QTest::newRow("quit") << false;
}

// A damaged file: the user learns where and what, and goes on without saving or quits; the file is
// left as it was.
void TestMainWindow::damagedDatabaseAsksToGoOnOrQuit()
{
    QFETCH(bool, goOn);
    QFile file(EqFixture::dbPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray garbage = QByteArray("SQLite format 3").append(4081, '\x5a');
    file.write(garbage);
    file.close();

    QString text;
    Eq* eq = nullptr;
    QTimer answer; // the question runs its own loop over the window
    connect(&answer, &QTimer::timeout, [&] {
        QLabel* label = eq ? shownNotice(eq, "is damaged") : nullptr;
        if (!label)
            return;
        answer.stop();
        text = label->text();
        QVERIFY(QApplication::activeModalWidget() == label->window());
        press(label->window(), goOn ? "button_save" : "button_cancel");
    });
    answer.start(20);
    forgetQuit(); // an earlier test quit
    eq = f->create();
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 5000);
    QVERIFY2(text.startsWith(QDir::toNativeSeparators(EqFixture::dbPath()) + " is damaged ("),
             qPrintable(text));
    QVERIFY(text.contains("not a database") || text.contains("malformed"));
    QCOMPARE(eq->isVisible(), goOn);
    if (goOn) {
        QVERIFY(!f->child<QCheckBox>("check_enable")->isEnabled());
        QVERIFY(!f->child<QPushButton>("button_import")->isEnabled());
        f->child<QCheckBox>("check_enable")->click(); // changes nothing
        QTest::qWait(400);
    }
    f->destroy();
    forgetQuit(); // the quit, for the tests that follow
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
    QVERIFY(!QFile::exists(EqFixture::dbPath() + "-journal"));
}

// A stored text with more than eleven values shows its first eleven, as the engine plays them, and is
// stored anew only when the user changes the levels.
void TestMainWindow::levelsBeyondTheEleventhAreKept()
{
    EqFixture::seedProfiles({"Rock||1|1,2,3,4,5,6,7,8,9,10,11,12"});
    f->create();
    QCOMPARE(f->positions(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QTest::qWait(400); // the tick after the start
    QCOMPARE(EqFixture::profileRows(), QStringList{"Rock||1|1,2,3,4,5,6,7,8,9,10,11,12"});
    QCOMPARE(f->spy.lists().last().first().levels[0], uint8_t(23));

    f->child<QSlider>("slider_band10")->setValue(0);
    QTest::qWait(400);
    QCOMPARE(EqFixture::profileRows(), QStringList{"Rock||1|1,2,3,4,5,6,7,8,9,10,0"});
}

void TestMainWindow::databaseFailureIsExplained()
{
    QString text;
    modal::onNext([&text](QWidget* dialog) {
        text = dialog->findChild<QLabel*>("label_text")->text();
        press(dialog, "button_cancel");
    });
    tellDatabaseFailure("/nowhere/db.sqlite", "out of memory");
    QCOMPARE(text, QDir::toNativeSeparators("/nowhere/db.sqlite") + " cannot be opened: out of memory");
}

QTEST_MAIN(TestMainWindow)
// The style sheet's own loading of the background finds the compiled pixels (the cache key matches
// Qt's, or the PNG would be decoded after all), paints from them where they lie, and they are the PNG's.
void TestMainWindow::backgroundPaintsFromCompiledPixels()
{
    const QString png = QStringLiteral(":/bg/img/bg.png");
    const QString raw = QStringLiteral(":/bg/img/bg.rgb32");
    QPixmapCache::clear();
    QVERIFY(cacheRawPicture(png, raw));
    const QPixmap loaded(png);
    QCOMPARE(loaded.size(), QSize(800, 600));
    QCOMPARE(loaded.toImage().constBits(), QResource(raw).data() + 8); // no copy made
    QCOMPARE(loaded.toImage(), QImage(png).convertToFormat(QImage::Format_RGB32));
}

void TestMainWindow::unusablePixelsAreLeftToThePng()
{
    const QString png = QStringLiteral(":/bg/img/bg.png");
    QPixmapCache::clear();
    QVERIFY(!cacheRawPicture(png, QStringLiteral(":/bg/img/none.rgb32")));
    QVERIFY(!cacheRawPicture(png, QStringLiteral(":/bg/img/logo.png"))); // not raw pixels
    QPixmap cached;
    QVERIFY(!QPixmapCache::find(pixmapCacheKey(png), &cached));
    QCOMPARE(QPixmap(png).size(), QSize(800, 600)); // decoded as usual
}

#include "test_mainwindow.moc"
