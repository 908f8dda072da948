// A private X server (Xvfb) for one test, with an optional window manager (openbox) and tray host
// (trayer), real input through the XTest extension (xdotool) and what the X server knows of the
// program's windows (xwininfo, xprop).
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

struct XWindow {
    QString id;   // as the X tools print it, e.g. 0x40000f
    QString name; // empty when the window has none
    QString instance;
    QRect geometry; // on the screen
    bool topLevel = false;
};

class XDisplay
{
public:
    XDisplay();  // starts Xvfb on a free display number; see failure()
    ~XDisplay(); // ends the tray host and the X server

    // Empty when the server runs, else why it could not be started.
    QString failure() const { return reason; }
    QString name() const { return display; } // ":N"
    QRect screen() const { return {0, 0, 1280, 1024}; }

    // Starts trayer, a system tray host; true once its panel is on the screen.
    bool startTray();
    // Starts openbox, a window manager; true once it manages the screen. Start it before the tray host.
    bool startWindowManager();
    // Whether the tray host runs or how it ended, with the last of what it said; empty without one.
    QString trayState();

    // Runs an X tool against this display; its standard output, empty on failure.
    QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const;

    // Every window of the server, in the stacking order that xwininfo -tree prints.
    QVector<XWindow> windows() const;
    // Top-level windows whose name is exactly title.
    QVector<XWindow> windowsNamed(const QString& title) const;
    bool mapped(const QString& id) const;
    QString property(const QString& id, const QString& atom) const;

    // The icon that the program with the given instance name docked in the tray host.
    std::optional<XWindow> trayIcon(const QString& instance) const;
    // A mapped top-level window of the program other than its main window: an open menu.
    std::optional<XWindow> popup(const QString& instance, const QString& mainTitle) const;

    QImage screenshot() const;

    void click(QPoint at, int button = 1) const;
    // Two clicks of the left button, as quick as a hand's double click.
    void doubleClick(QPoint at) const;
    // Presses the left button at from, moves through path with pauseMs between the moves and
    // releases it at the last point.
    void drag(QPoint from, const QVector<QPoint>& path, int pauseMs = 0) const;

private:
    QByteArray output(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const;

    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> tray;
    std::unique_ptr<QProcess> manager;
    QString display;
    QString reason;
};
