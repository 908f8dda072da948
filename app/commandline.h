// The program's command line: a plain start (the window; "/min" as the first argument starts it
// hidden in the tray) or one command for the equalizer, run by the copy that is already running or,
// when none runs, on the database without a window.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace commandline
{

enum class Action { Start, Help, Version, Profile, On, Off, Toggle, Next, Previous, List, Status, Import };

struct Command {
    Action action = Action::Start;
    bool minimized = false; // a plain start hidden in the tray
    bool json = false;      // --status and --list answer as JSON
    QString name;           // --profile
    QStringList files;      // --import, as absolute paths
};

// Whether the arguments (the program's own first) ask for a command rather than a plain start: one
// of them begins with "--", or is "-h". Any other arguments start the window as they always did.
bool isCommand(const QStringList& arguments);

// The command the arguments ask for, or a usage error in error.
Command parse(const QStringList& arguments, QString* error);

// What --help and --version print.
QString helpText();
QString versionText();

// Whether the command only reads (it can be answered while nothing may be changed).
bool readsOnly(Action action);

// The command as one line for the running copy, and back (nothing when the line is not a command).
QByteArray toRequest(const Command& command);
std::optional<Command> fromRequest(const QByteArray& line);

// What a command ends with: the exit code (0 done, 1 refused, 2 usage error) and its output.
struct Result {
    int code = 0;
    QString out;
    QString err;
};

// The result as one line for the command's caller, and back (nothing when the line is not a reply).
QByteArray toReply(const Result& result);
std::optional<Result> fromReply(const QByteArray& line);

} // namespace commandline
