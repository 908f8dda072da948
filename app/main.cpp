#include "app/eq.h"
#include "app/firstframe.h"
#include "app/instanceguard.h"
#include "app/quitsignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The window paints with the raster engine: the OpenGL integration of the xcb platform would only
    // cost start-up time and memory. A choice in the user's environment wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);

    InstanceGuard guard(QStringLiteral("eq_run_protect2"));
    if (!guard.acquire())
        return 0; // another copy runs: leave quietly

    Eq eq(nullptr); // ends the process with -1 when the database cannot be opened
    onQuitSignal([&eq] { eq.on_close(); });
    markFirstFrame(&eq);
    eq.show();
    if (argc > 1 && qstrcmp(argv[1], "/min") == 0)
        eq.on_min();
    return app.exec();
}
