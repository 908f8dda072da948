#include "app/commandclient.h"

#include "app/appdir.h"
#include "app/commandline.h"
#include "app/console.h"
#include "app/databasetarget.h"
#include "app/instanceguard.h"
#include "app/showrequests.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QTranslator>

using commandline::Result;

namespace
{

// How long the running copy may take to carry out a command (an import of many files) and answer.
constexpr int kAnswerWaitMs = 20000;
// How long a copy that holds the guard but does not listen yet (it is starting, or is itself a
// command run on the database) may keep the command waiting.
constexpr int kFindCopyMs = 5000;

// The debug log is the window's: a command's standard error carries only what the user is told.
QtMessageHandler previousHandler = nullptr;

void dropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler)
        previousHandler(type, context, message);
}

int finish(const Result& result)
{
    writeOut(result.out);
    writeErr(result.err);
    return result.code;
}

Result refused(const QString& why)
{
    return {1, QString(), why + '\n'};
}

// No copy runs: the command acts on the database the window would open, with the window's language
// for the texts it shares with the window.
Result runOnDatabase(const commandline::Command& command)
{
    const QString appDir = appDirOf(QCoreApplication::applicationFilePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QString file = store::databaseFile(appDir);
    if (!store::open(db, file)) {
        const QSqlError error = db.lastError();
        return refused(QStringLiteral("The profile database %1 cannot be opened: %2")
                           .arg(file, error.databaseText().isEmpty() ? error.text() : error.databaseText()));
    }
    QTranslator translator;
    if (!store::lockedElsewhere() &&
        translator.load(QStringLiteral("eq_") + store::readOptions().lang, appDir + QStringLiteral("/lang")))
        QCoreApplication::installTranslator(&translator);
    DatabaseTarget target;
    const Result result = runCommand(command, target);
    db.close();
    return result;
}

} // namespace

bool isCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return commandline::isCommand(arguments);
}

int runCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(dropDebugLines);
    QString error;
    const commandline::Command command = commandline::parse(QCoreApplication::arguments(), &error);
    if (!error.isEmpty()) {
        writeErr(QStringLiteral("kvorsound: ") + error + QStringLiteral("\nTry 'kvorsound --help'.\n"));
        return 2;
    }
    if (command.action == commandline::Action::Help) {
        writeOut(commandline::helpText());
        return 0;
    }
    if (command.action == commandline::Action::Version) {
        writeOut(commandline::versionText());
        return 0;
    }

    InstanceGuard guard(QString::fromLatin1(kInstanceKey));
    const QByteArray request = commandline::toRequest(command);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Holding the guard, this is the only copy until it ends: no window starts meanwhile, and a
        // command given at the same time waits for this one.
        if (guard.acquire())
            return finish(runOnDatabase(command));
        QByteArray reply;
        switch (askToRun(guard.channelName(), request, kAnswerWaitMs, &reply)) {
        case Asked::Answered: {
            const std::optional<Result> result = commandline::fromReply(reply);
            return finish(result ? *result
                                 : refused(QStringLiteral("The running copy gave an answer that "
                                                          "cannot be read.")));
        }
        case Asked::NoAnswer:
            // It may have carried the command out: asking again could do it twice.
            return finish(refused(QStringLiteral("The running copy did not answer (an older version of "
                                                 "the program takes no commands).")));
        case Asked::NoOne:
            break;
        }
        if (clock.elapsed() > kFindCopyMs)
            return finish(refused(QStringLiteral("Another copy of the program runs but takes no commands.")));
        QThread::msleep(50);
    }
}
