#include "app/appdir.h"
#include "app/commandclient.h"
#include "app/commandline.h"
#include "app/designfonts.h"
#include "app/displayscale.h"
#include "app/eq.h"
#include "app/firstframe.h"
#include "app/guardnotice.h"
#include "app/instanceguard.h"
#include "app/quitsignals.h"
#include "app/showrequests.h"
#include "app/warmup.h"
#include "app/windowtarget.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv); // a command for the equalizer: no window of its own
    catchQuitSignals();                    // from here on a quit signal ends the program the orderly way
    // The window paints with the raster engine: the OpenGL integration of the xcb platform would only
    // cost start-up time and memory. A choice in the user's environment wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    followDisplayScale();
    QApplication app(argc, argv);
    QApplication::setFont(designfonts::applicationFont());

    InstanceGuard guard(QString::fromLatin1(kInstanceKey));
    if (!guard.acquire()) {
        // The running copy brings its window back; when it does not answer, or there is no guard to
        // be had, the user is told why no window comes.
        if (guard.fault().isEmpty() && askToShow(guard.channelName()))
            return 0;
        onQuitSignal([] { QCoreApplication::exit(1); });
        tellStartRefused(guard.fault());
        return 1;
    }
    // Fonts and plugins, beside the building of the window.
    WarmUp warmUp(appDirOf(QCoreApplication::applicationFilePath()));

    // A signal or a request to quit during construction quits once the window is built (or ends a
    // notice shown meanwhile).
    Eq* window = nullptr;
    bool quitting = false;
    const auto quit = [&] {
        quitting = true;
        if (window)
            window->on_close();
        else
            QCoreApplication::exit(0);
    };
    onQuitSignal(quit);
    const auto show = [&window] {
        if (!window)
            return;
        qDebug("window shown for a later start");
        window->on_restore();
        window->raise();
        window->activateWindow();
    };
    // Besides the commands of the command line, "quit": the Windows setup program asks so before it
    // replaces the program's files (Windows keeps a running program's files).
    const auto command = [&window, &quit](const QByteArray& request) {
        if (request != "quit\n")
            return answerCommand(request, window);
        quit();
        return QByteArray();
    };
    ShowRequests requests(guard.channelName(), show, command);

    warmUp.waitForFonts();
    Eq eq(nullptr); // ends the process with -1 when the database cannot be opened
    window = &eq;
    markFirstFrame(&eq);
    if (quitting)
        return 0;
    eq.show();
    QString unused;
    if (commandline::parse(QCoreApplication::arguments(), &unused).minimized)
        eq.on_min();
    return app.exec();
}
