// The built program on a real X server started by the test, driven by real pointer input, with the
// spy engine beside it: the window, its dragging, hiding to the tray, the single instance, the tray
// menu, the sliders and the switch as the engine and the database see them, and quitting.
#include "programrun.h"
#include "xdisplay.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

namespace
{

const QString kTitle = QStringLiteral("KVOR Sound");
const QString kInstance = QStringLiteral("kvorsound");
const QString kNeutral = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");
const QString kFlatUpdate = "update_eq 1 [1||" + kNeutral + "]";

// Points inside the main window, from its form.
constexpr QPoint kTitlePoint(100, 20);
constexpr QPoint kEmptyPanel(400, 520);
constexpr QPoint kMinimise(745, 25);
constexpr QPoint kClose(775, 25);
constexpr QPoint kSwitch(610, 552);
constexpr QPoint kSelector(250, 90);

// Clicks on the tray icon this far apart are two clicks, not a double click (Qt's default interval is
// 400 ms).
constexpr int kApartMs = 700;

// The sliders stand 304 pixels high from y 154 with a 20 pixel handle, so a position step is 284 / 24
// pixels; the gain slider's left edge is at 54, band n's at 195 + 58 (n - 1).
constexpr int kSliderTop = 154;
constexpr double kStepPixels = 284.0 / 24.0;

QPoint handleCentre(int slider, int position)
{
    const int left = slider == 0 ? 54 : 195 + 58 * (slider - 1);
    return {left + 20, kSliderTop + 10 + qRound((24 - position) * kStepPixels)};
}

// How the spy engine logs one record: [active|exe|levels], each level 24 minus the position.
QString record(int active, const QString& exe, const QVector<int>& positions)
{
    QStringList levels;
    for (int p : positions)
        levels << QString::number(24 - p);
    return QString("[%1|%2|%3]").arg(active).arg(exe, levels.join(','));
}

QString eqText(const QVector<int>& positions)
{
    QStringList parts;
    for (int p : positions)
        parts << QString::number(p);
    return parts.join(',');
}

bool isRoot(QRgb pixel)
{
    return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; // the server's black background
}

} // namespace

class TestE2eX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAppearsWithRoundedCorners();
    void openGlOnlyWhenAsked_data();
    void openGlOnlyWhenAsked();
    void pressAndMoveDragsOnlyByTheTitle_data();
    void pressAndMoveDragsOnlyByTheTitle();
    void minimiseHidesOnlyWithATray_data();
    void minimiseHidesOnlyWithATray();
    void secondStartExitsQuietly();
    void startedWithMinHidesAndTrayQuitEnds();
    void trayClicksAfterMin_data();
    void trayClicksAfterMin();
    void secondStartBringsBackTheWindowUnderAWindowManager();
    void placeIsKeptBetweenStarts();
    void sliderMoveReachesEngineOnceAndDatabase_data();
    void sliderMoveReachesEngineOnceAndDatabase();
    void switchOffSendsFlatRecordAndLocksSliders();
    void choosingAProfileInTheOpenListAppliesIt();
    void closeButtonStopsEngineAndEnds();
    void startAfterKillSucceeds();

private:
    QProcess* start(const QStringList& arguments = {});
    XWindow mainWindow() const; // empty id when there is none
    bool shown() const;
    QPoint onWindow(QPoint local) const { return mainWindow().geometry.topLeft() + local; }
    int updates() const { return run->engineCalls("update_eq"); }
    void seed(const QStringList& statements) const;
    QString value(const QString& select) const;

    std::unique_ptr<XDisplay> x;
    std::unique_ptr<ProgramRun> run;
    QVector<QProcess*> started; // owned by run
};

void TestE2eX11::init()
{
    x = std::make_unique<XDisplay>();
    if (!x->failure().isEmpty())
        QSKIP(qPrintable("no X server for the end-to-end tests: " + x->failure()));
    run = std::make_unique<ProgramRun>();
    run->setEnvironment("DISPLAY", x->name());
    run->setEnvironment("QT_QPA_PLATFORM", "xcb");
    run->setEnvironment("QT_LOGGING_RULES", "*.debug=false");
}

void TestE2eX11::cleanup()
{
    if (QTest::currentTestFailed() && run) {
        // What the program said and which windows the server had, to tell a slow start from a fault.
        for (QProcess* p : started)
            qInfo("program %s: %s",
                  p->state() == QProcess::Running
                      ? "running"
                      : qPrintable("ended with " + QString::number(p->exitCode())),
                  p->readAllStandardError().right(4000).constData());
        if (const QString tray = x->trayState(); !tray.isEmpty())
            qInfo("tray host: %s", qPrintable(tray));
        qInfo("windows on %s:\n%s", qPrintable(x->name()),
              qPrintable(x->tool("xwininfo", {"-root", "-tree"})));
    }
    started.clear();
    run.reset(); // ends the program before its X server
    x.reset();
}

QProcess* TestE2eX11::start(const QStringList& arguments)
{
    started << run->start(arguments);
    return started.last();
}

XWindow TestE2eX11::mainWindow() const
{
    const QVector<XWindow> found = x->windowsNamed(kTitle);
    return found.isEmpty() ? XWindow() : found.first();
}

bool TestE2eX11::shown() const
{
    const XWindow w = mainWindow();
    return !w.id.isEmpty() && x->mapped(w.id);
}

void TestE2eX11::seed(const QStringList& statements) const
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
        db.setDatabaseName(run->path("config/db.sqlite"));
        QVERIFY(db.open());
        for (const QString& s : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(s), qPrintable(s));
        }
    }
    QSqlDatabase::removeDatabase("seed");
}

QString TestE2eX11::value(const QString& select) const
{
    QString result = "<no row>";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(run->path("config/db.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(select) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("probe");
    return result;
}

void TestE2eX11::windowAppearsWithRoundedCorners()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    const QRect g = mainWindow().geometry;
    QCOMPARE(g.size(), QSize(800, 600));
    QVERIFY(x->screen().contains(g));

    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(!isRoot((shot = x->screenshot()).pixel(g.center())), 10000);
    // Each corner is cut to a quarter circle of radius 10: the pixels outside it show the root
    // window, those inside and along the edges show the window.
    const QVector<QPoint> cut{{0, 0}, {2, 2}, {4, 0}, {0, 4}};
    const QVector<QPoint> kept{{4, 4}, {12, 0}, {0, 12}, {10, 10}};
    const QVector<QPoint> corners{g.topLeft(), g.topRight(), g.bottomRight(), g.bottomLeft()};
    const QVector<QPoint> inward{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int c = 0; c < 4; ++c) {
        auto at = [&](QPoint d) { return corners[c] + QPoint(d.x() * inward[c].x(), d.y() * inward[c].y()); };
        for (QPoint d : cut)
            QVERIFY2(isRoot(shot.pixel(at(d))),
                     qPrintable(QString("corner %1, offset %2,%3 is not cut").arg(c).arg(d.x()).arg(d.y())));
        for (QPoint d : kept)
            QVERIFY2(!isRoot(shot.pixel(at(d))),
                     qPrintable(QString("corner %1, offset %2,%3 is cut").arg(c).arg(d.x()).arg(d.y())));
    }
}

void TestE2eX11::openGlOnlyWhenAsked_data()
{
    QTest::addColumn<QByteArray>("userChoice"); // QT_XCB_GL_INTEGRATION; empty: not set
    QTest::addColumn<bool>("loaded");
    QTest::newRow("not set: none") << QByteArray() << false;
    QTest::newRow("set by the user: it wins") << QByteArray("xcb_glx") << true;
}

// The window paints without the OpenGL integration of the xcb platform unless the user asks for one;
// the start-up mark comes once the first frame is painted.
void TestE2eX11::openGlOnlyWhenAsked()
{
    QFETCH(QByteArray, userChoice);
    QFETCH(bool, loaded);
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    if (!userChoice.isEmpty())
        run->setEnvironment("QT_XCB_GL_INTEGRATION", userChoice);
    run->setEnvironment("KVOR_MARK_FIRST_FRAME", "1");
    QProcess* process = start();
    if (!before.isNull())
        qputenv("QT_XCB_GL_INTEGRATION", before);
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process->readAllStandardError()).contains("first frame\n"), 10000);
    QVERIFY(shown());
    QFile maps(QString("/proc/%1/maps").arg(process->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QCOMPARE(maps.readAll().contains("/xcbglintegrations/"), loaded);
}

void TestE2eX11::pressAndMoveDragsOnlyByTheTitle_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("moves");
    QTest::newRow("title") << kTitlePoint << QPoint(150, 90) << true;
    QTest::newRow("title, up and left") << QPoint(600, 30) << QPoint(-120, -100) << true;
    QTest::newRow("empty panel") << kEmptyPanel << QPoint(150, 90) << false;
}

void TestE2eX11::pressAndMoveDragsOnlyByTheTitle()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, by);
    QFETCH(bool, moves);
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    const QPoint before = mainWindow().geometry.topLeft();
    const QPoint from = before + press;
    x->drag(from, {from + by / 3, from + by * 2 / 3, from + by}, 30);
    if (moves) {
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow().geometry.topLeft(), before + by, 5000);
    } else {
        QTest::qWait(500);
        QCOMPARE(mainWindow().geometry.topLeft(), before);
    }
    QVERIFY(shown());
}

void TestE2eX11::minimiseHidesOnlyWithATray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("tray host running") << true;
    QTest::newRow("no tray host") << false;
}

void TestE2eX11::minimiseHidesOnlyWithATray()
{
    QFETCH(bool, tray);
    if (tray)
        QVERIFY(x->startTray());
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    if (tray)
        QTRY_VERIFY_WITH_TIMEOUT(x->trayIcon(kInstance).has_value(), 10000);
    const QString id = mainWindow().id;
    QVERIFY(!x->property(id, "WM_HINTS").contains("Iconic State"));

    x->click(onWindow(kMinimise));
    if (tray) {
        QTRY_VERIFY_WITH_TIMEOUT(!x->mapped(id), 5000);
        // A click on the tray icon brings it back.
        x->click(x->trayIcon(kInstance).value_or(XWindow()).geometry.center());
        QTRY_VERIFY_WITH_TIMEOUT(x->mapped(id), 5000);
    } else {
        // The window asks to be iconified (there is no window manager here to do it) and stays
        // mapped: without a tray nothing could bring a hidden window back.
        QTRY_VERIFY_WITH_TIMEOUT(x->property(id, "WM_HINTS").contains("Iconic State"), 5000);
        QTest::qWait(300);
        QVERIFY(x->mapped(id));
    }
}

void TestE2eX11::secondStartExitsQuietly()
{
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QVERIFY(run->waitForStarts(1));

    QProcess* second = start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(x->windowsNamed(kTitle).size(), 1);
    QCOMPARE(run->engineCalls("start_engine"), 1);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(shown());
}

void TestE2eX11::startedWithMinHidesAndTrayQuitEnds()
{
    QVERIFY(x->startTray());
    QProcess* process = start({"/min"});
    QVERIFY(run->waitForStarts(1));
    QTRY_VERIFY_WITH_TIMEOUT(x->trayIcon(kInstance).has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().id.isEmpty(), 5000);
    QTest::qWait(300);
    QVERIFY(!shown());

    x->click(x->trayIcon(kInstance).value_or(XWindow()).geometry.center(), 3);
    std::optional<XWindow> menu;
    QTRY_VERIFY_WITH_TIMEOUT((menu = x->popup(kInstance, kTitle)).has_value(), 5000);
    // "&Restore", a separator, "&Quit": the last entry fills the bottom of the menu.
    x->click(QPoint(menu->geometry.center().x(), menu->geometry.bottom() - 10));
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(run->engineLog().last(), QStringLiteral("stop_engine"));
    QVERIFY(!shown());
}

void TestE2eX11::trayClicksAfterMin_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

// Started with "/min", the window comes back with the first click on the tray icon and goes with the
// next; a double click shows it, whether it was hidden or shown.
void TestE2eX11::trayClicksAfterMin()
{
    QFETCH(bool, manager);
    if (manager)
        QVERIFY(x->startWindowManager());
    QVERIFY(x->startTray());
    start({"/min"});
    QVERIFY(run->waitForStarts(1));
    QTRY_VERIFY_WITH_TIMEOUT(x->trayIcon(kInstance).has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().id.isEmpty(), 5000);
    QTest::qWait(300);
    QVERIFY(!shown());
    const QPoint icon = x->trayIcon(kInstance).value_or(XWindow()).geometry.center();

    x->click(icon);
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 3000);
    QTest::qWait(kApartMs);
    x->click(icon);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(), 3000);
    for (const char* from : {"hidden", "shown"}) {
        QTest::qWait(kApartMs);
        x->doubleClick(icon);
        QTRY_VERIFY2_WITH_TIMEOUT(shown(), from, 3000);
        QTest::qWait(500); // nothing hides it again
        QVERIFY2(shown(), from);
    }
}

// A window brought back from the tray and hidden again comes back for a second start.
void TestE2eX11::secondStartBringsBackTheWindowUnderAWindowManager()
{
    QVERIFY(x->startWindowManager());
    QVERIFY(x->startTray());
    QProcess* first = start({"/min"});
    QVERIFY(run->waitForStarts(1));
    QTRY_VERIFY_WITH_TIMEOUT(x->trayIcon(kInstance).has_value(), 10000);
    const QPoint icon = x->trayIcon(kInstance).value_or(XWindow()).geometry.center();
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(kApartMs);
        x->click(icon);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 3000);
        x->click(onWindow(kMinimise));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), 3000);
        QProcess* second = start();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 3000);
        x->click(onWindow(kMinimise));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), 3000);
    }
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(x->windowsNamed(kTitle).size(), 1);
}

// Dragged elsewhere and closed, the window opens there at the next start (under a window manager,
// which places new windows itself).
void TestE2eX11::placeIsKeptBetweenStarts()
{
    QVERIFY(x->startWindowManager());
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    const QPoint before = mainWindow().geometry.topLeft();
    const QPoint by(-170, 110);
    const QPoint from = before + kTitlePoint;
    x->drag(from, {from + by / 2, from + by}, 30);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().geometry.topLeft(), before + by, 5000);
    x->click(onWindow(kClose));
    QVERIFY(first->waitForFinished(10000));

    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().geometry.topLeft(), before + by, 5000);
}

void TestE2eX11::sliderMoveReachesEngineOnceAndDatabase_data()
{
    QTest::addColumn<int>("slider"); // 0 the gain, 1 to 10 the bands
    QTest::addColumn<int>("steps");  // up when positive
    QTest::addColumn<int>("position");
    QTest::newRow("gain up three") << 0 << 3 << 15;
    QTest::newRow("band 1 past the top") << 1 << 20 << 24;
    QTest::newRow("band 5 down two") << 5 << -2 << 10;
    QTest::newRow("band 10 past the bottom") << 10 << -20 << 0;
}

void TestE2eX11::sliderMoveReachesEngineOnceAndDatabase()
{
    QFETCH(int, slider);
    QFETCH(int, steps);
    QFETCH(int, position);
    seed({"CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)",
          "INSERT INTO profiles VALUES(1,'Music','',1,'" + kNeutral + "')",
          "INSERT INTO profiles VALUES(2,'Games','game.exe',0,'" + kNeutral + "')"});
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(updates(), 1, 10000); // the tick after start-up
    QTest::qWait(300);
    QCOMPARE(updates(), 1);

    // Straight to the target, then to and fro between its neighbour and it, 80 ms apart: every move
    // changes the position, the drag lasts longer than the quiet period, the gaps do not.
    const QPoint from = onWindow(handleCentre(slider, 12));
    const QPoint target = from - QPoint(0, qRound(steps * kStepPixels));
    const QPoint neighbour = onWindow(handleCentre(slider, position + (steps > 0 ? -1 : 1)));
    x->drag(from, {target, neighbour, target, neighbour, target, neighbour, target}, 80);
    QElapsedTimer sinceLastMove;
    sinceLastMove.start();
    QCOMPARE(updates(), 1); // nothing while the slider was moving

    while (updates() == 1 && sinceLastMove.elapsed() < 5000)
        QTest::qWait(5);
    const qint64 delay = sinceLastMove.elapsed();
    qInfo("the update came %lld ms after the last move", delay);
    QCOMPARE(updates(), 2);
    QVERIFY2(delay >= 150 && delay < 2000,
             qPrintable(QString("update %1 ms after the last move").arg(delay)));
    QTest::qWait(600);
    QCOMPARE(updates(), 2);

    QVector<int> positions(11, 12);
    positions[slider] = position;
    QCOMPARE(run->engineLog().last(),
             "update_eq 2 " + record(1, "", positions) + ' ' + record(0, "game.exe", QVector<int>(11, 12)));
    QCOMPARE(value("SELECT eq FROM profiles WHERE id=1"), eqText(positions));
    QCOMPARE(value("SELECT eq FROM profiles WHERE id=2"), kNeutral);
}

void TestE2eX11::switchOffSendsFlatRecordAndLocksSliders()
{
    const QVector<int> stored{24, 0, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    seed({"CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)",
          "INSERT INTO profiles VALUES(1,'Music','',1,'" + eqText(stored) + "')"});
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(updates(), 1, 10000);
    QCOMPARE(run->engineLog().last(), "update_eq 1 " + record(1, "", stored));

    x->click(onWindow(kSwitch));
    QTRY_COMPARE_WITH_TIMEOUT(updates(), 2, 5000);
    QCOMPARE(run->engineLog().last(), kFlatUpdate);
    QCOMPARE(value("SELECT en FROM options"), QStringLiteral("0"));

    // The sliders are locked while the equalizer is off: a drag changes nothing.
    const QPoint from = onWindow(handleCentre(3, 12));
    x->drag(from, {from - QPoint(0, 20), from - QPoint(0, 40)}, 50);
    QTest::qWait(600);
    QCOMPARE(updates(), 2);
    QCOMPARE(value("SELECT eq FROM profiles WHERE id=1"), eqText(stored));
}

void TestE2eX11::choosingAProfileInTheOpenListAppliesIt()
{
    const QVector<int> music{18, 20, 16, 12, 10, 8, 12, 14, 16, 18, 20};
    seed({"CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)",
          "INSERT INTO profiles VALUES(1,'Music','',1,'" + eqText(music) + "')",
          "INSERT INTO profiles VALUES(2,'Games','game.exe',0,'" + kNeutral + "')"});
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(updates(), 1, 10000);

    x->click(onWindow(kSelector));
    std::optional<XWindow> list;
    QTRY_VERIFY_WITH_TIMEOUT((list = x->popup(kInstance, kTitle)).has_value(), 5000);
    // "Add profile", the separator, then Games and Music by name: Games fills the middle of the list,
    // and its left part is away from the gear and the bin.
    const QRect r = list->geometry;
    x->click(QPoint(r.left() + 60, r.top() + r.height() * 53 / 100));
    QTRY_COMPARE_WITH_TIMEOUT(updates(), 2, 5000);
    QCOMPARE(run->engineLog().last(),
             "update_eq 2 " + record(0, "", music) + ' ' + record(1, "game.exe", QVector<int>(11, 12)));
    QCOMPARE(value("SELECT type FROM profiles WHERE id=2"), QStringLiteral("1"));
    QCOMPARE(value("SELECT eq FROM profiles WHERE id=1"), eqText(music));
    QVERIFY(!x->popup(kInstance, kTitle).has_value());
}

void TestE2eX11::closeButtonStopsEngineAndEnds()
{
    QProcess* process = start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QVERIFY(run->waitForStarts(1));
    x->click(onWindow(kClose));
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(run->engineCalls("stop_engine"), 1);
    QCOMPARE(run->engineLog().last(), QStringLiteral("stop_engine"));
    QVERIFY(x->windowsNamed(kTitle).isEmpty());
}

void TestE2eX11::startAfterKillSucceeds()
{
    QProcess* first = start();
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QVERIFY(run->waitForStarts(1));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(x->windowsNamed(kTitle).isEmpty(), 5000);

    QProcess* next = start();
    QVERIFY(run->waitForStarts(2));
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    QCOMPARE(next->state(), QProcess::Running);
    x->click(onWindow(kClose));
    QVERIFY(next->waitForFinished(10000));
    QCOMPARE(next->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestE2eX11)
#include "test_e2e_x11.moc"
