#include "xdisplay.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace
{

constexpr int kToolTimeoutMs = 30000;

void stop(std::unique_ptr<QProcess>& process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

} // namespace

XDisplay::XDisplay()
{
    server = std::make_unique<QProcess>();
    // -displayfd 1: the server picks a free display number and writes it to its standard output.
    // -noreset: a server resets itself whenever its last client leaves and refuses the clients that
    // connect meanwhile (a program started just as the tray host or a probe ends).
    // -dpi 96: a display at 100 % (the program follows the display's scale; Xvfb's own 100 dpi is 1.04).
    server->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten",
                           "tcp", "-br", "-noreset"});
    if (!server->waitForStarted(5000)) {
        reason = "Xvfb cannot be started: " + server->errorString();
        return;
    }
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && server->state() == QProcess::Running && timer.elapsed() < 10000) {
        server->waitForReadyRead(100);
        out += server->readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        reason = "Xvfb did not report a display: " + QString::fromLocal8Bit(server->readAllStandardError());
        stop(server);
        return;
    }
    display = ':' + QString::number(number);
}

XDisplay::~XDisplay()
{
    stop(tray);
    stop(manager);
    stop(server);
}

bool XDisplay::startTray()
{
    // Started right after openbox, trayer's panel now and then stays unmapped for good (openbox has
    // taken the window manager's selection but not yet begun managing maps): such a tray host is
    // ended and started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        stop(tray);
        tray = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        tray->setProcessEnvironment(env);
        tray->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100",
                               "--heighttype", "pixel", "--height", "30"});
        if (!tray->waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000 && tray->state() == QProcess::Running) {
            for (const XWindow& w : windows())
                if (w.topLevel && w.instance == "panel" && mapped(w.id))
                    return true;
            QThread::msleep(50);
        }
    }
    return false;
}

bool XDisplay::startWindowManager()
{
    manager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    manager->setProcessEnvironment(env);
    manager->start("openbox", {"--sm-disable"});
    if (!manager->waitForStarted(5000))
        return false;
    // Openbox owns the selection of the window manager of screen 0 once it runs.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && manager->state() == QProcess::Running) {
        if (tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString XDisplay::trayState()
{
    if (!tray)
        return {};
    const QString said = QString::fromLocal8Bit(tray->readAllStandardError().right(2000));
    if (tray->state() != QProcess::NotRunning)
        return "running; it said: " + said;
    if (tray->error() == QProcess::FailedToStart)
        return "did not start: " + tray->errorString();
    return (tray->exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                      : "ended with " + QString::number(tray->exitCode())) +
           "; it said: " + said;
}

QByteArray XDisplay::output(const QString& program, const QStringList& arguments, int* exitCode) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool finished = process.waitForStarted(5000) && process.waitForFinished(kToolTimeoutMs);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return finished ? process.readAllStandardOutput() : QByteArray();
}

QString XDisplay::tool(const QString& program, const QStringList& arguments, int* exitCode) const
{
    return QString::fromUtf8(output(program, arguments, exitCode));
}

QVector<XWindow> XDisplay::windows() const
{
    // e.g.      0x40000f "KVOR Sound": ("kvorsound" "kvorsound")  800x600+230+172  +230+172
    static const QRegularExpression line(
        R"re(^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"([^"]*)" "[^"]*")?\)\s+(\d+)x(\d+)\S*\s+)re"
        R"re(\+(-?\d+)\+(-?\d+)\s*$)re");
    QVector<XWindow> found;
    QVector<int> indents;
    // A window that goes away while xwininfo walks the tree ends its walk with an error: walk again.
    QString tree;
    int exitCode = -1;
    for (int attempt = 0; attempt < 5 && exitCode != 0; ++attempt)
        tree = tool("xwininfo", {"-root", "-tree"}, &exitCode);
    for (const QString& text : tree.split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        XWindow w;
        w.id = m.captured(2);
        w.name = m.captured(3);
        w.instance = m.captured(4);
        w.geometry =
            QRect(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        found << w;
        indents << m.captured(1).size();
    }
    if (!indents.isEmpty()) {
        // A window manager puts each top-level window into a frame of its own, a nameless child of the
        // root: a frame's named children are top-level too.
        const int top = *std::min_element(indents.begin(), indents.end());
        int frame = -1; // the last nameless child of the root
        for (int i = 0; i < found.size(); ++i) {
            if (indents[i] == top) {
                found[i].topLevel = true;
                frame = found[i].name.isEmpty() && found[i].instance.isEmpty() ? i : -1;
            } else {
                found[i].topLevel = frame >= 0 && indents[i] > top && !found[i].name.isEmpty() &&
                                    !found[i].instance.isEmpty() &&
                                    std::all_of(indents.begin() + frame + 1, indents.begin() + i,
                                                [&](int indent) { return indent >= indents[i]; });
            }
        }
    }
    return found;
}

QVector<XWindow> XDisplay::windowsNamed(const QString& title) const
{
    QVector<XWindow> named;
    for (const XWindow& w : windows())
        if (w.topLevel && w.name == title)
            named << w;
    return named;
}

bool XDisplay::mapped(const QString& id) const
{
    return tool("xwininfo", {"-id", id}).contains("Map State: IsViewable");
}

QString XDisplay::property(const QString& id, const QString& atom) const
{
    return tool("xprop", {"-id", id, atom});
}

std::optional<XWindow> XDisplay::trayIcon(const QString& instance) const
{
    // The tray host reparents the icon's window into its panel, so it is no longer top-level.
    for (const XWindow& w : windows())
        if (!w.topLevel && w.instance == instance && mapped(w.id))
            return w;
    return std::nullopt;
}

std::optional<XWindow> XDisplay::popup(const QString& instance, const QString& mainTitle) const
{
    for (const XWindow& w : windows())
        if (w.topLevel && w.instance == instance && w.name != mainTitle && w.geometry.width() > 40 &&
            w.geometry.height() > 40 && mapped(w.id))
            return w;
    return std::nullopt;
}

QImage XDisplay::screenshot() const
{
    return QImage::fromData(output("import", {"-silent", "-window", "root", "png:-"}), "PNG");
}

void XDisplay::click(QPoint at, int button) const
{
    tool("xdotool",
         {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)});
}

void XDisplay::doubleClick(QPoint at) const
{
    tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                     "--delay", "80", "1"});
}

void XDisplay::drag(QPoint from, const QVector<QPoint>& path, int pauseMs) const
{
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (const QPoint& p : path) {
        if (pauseMs > 0)
            args << "sleep" << seconds(pauseMs);
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    args << "mouseup"
         << "1";
    tool("xdotool", args);
}
