#include "app/eq.h"
#include "app/instanceguard.h"
#include "app/quitsignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    InstanceGuard guard(QStringLiteral("eq_run_protect2"));
    if (!guard.acquire())
        return 0; // another copy runs: leave quietly

    Eq eq(nullptr); // ends the process with -1 when the database cannot be opened
    onQuitSignal([&eq] { eq.on_close(); });
    eq.show();
    if (argc > 1 && qstrcmp(argv[1], "/min") == 0)
        eq.on_min();
    return app.exec();
}
