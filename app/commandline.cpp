/*
 * Turns the argument list into a Command, and turns a Command or a Result into one JSON line and
 * back for the exchange with the running copy. parse first asks isCommand, so a plain start only
 * reads /min. The kActions table ties each Action to its option name and is used by parse, by
 * nameOf when a request is written and by fromRequest when one is read. A new command therefore
 * needs an entry there as well as an option in parse. A request is "command " followed by a
 * compact JSON object and a newline; a reply is the bare JSON line.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace commandline
{
namespace
{

struct Named {
    Action action;
    const char* name;
};

// Every command by its option's name; the order of the help text.
constexpr Named kActions[] = {
    {Action::Profile, "profile"}, {Action::On, "on"},           {Action::Off, "off"},
    {Action::Toggle, "toggle"},   {Action::Next, "next"},       {Action::Previous, "previous"},
    {Action::List, "list"},       {Action::Status, "status"},   {Action::Import, "import"},
    {Action::Help, "help"},       {Action::Version, "version"},
};

// A linear search of kActions; Start has no entry and gets an empty name, which fromRequest turns
// away.
QString nameOf(Action action)
{
    for (const Named& named : kActions)
        if (named.action == action)
            return QString::fromLatin1(named.name);
    return QString();
}

// fromRequest skips sizeof minus one bytes, which is this text without its terminating zero.
constexpr char kRequestStart[] = "command ";

QByteArray line(const QJsonObject& object)
{
    // Compact JSON has no newlines of its own, so the added newline is the only one and ends the
    // line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject objectOf(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    // Any parse error gives an empty object, whose missing keys then read as defaults in the
    // callers.
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

} // namespace

bool isCommand(const QStringList& arguments)
{
    // Index 0 is the program's own path and is skipped. Only "-h" counts among single-dash words,
    // so "/min" or "-x" on their own still start the window.
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String("--")) || arguments[i] == QLatin1String("-h"))
            return true;
    return false;
}

Command parse(const QStringList& arguments, QString* error)
{
    error->clear();
    Command command;
    if (!isCommand(arguments)) {
        // value(1) is empty when there is no second argument, so a bare start is not minimized.
        command.minimized = arguments.value(1) == QLatin1String("/min");
        return command;
    }

    QCommandLineParser parser;
    // A single-dash word such as -profile is read as the long option of that name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options after a file still count, so "--import a.eq --json" sees --json.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption({QStringLiteral("profile"), QString(), QStringLiteral("name")});
    for (const char* name : {"on", "off", "toggle", "next", "previous", "list", "status", "json", "import"})
        parser.addOption({QString::fromLatin1(name), QString()});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({QStringLiteral("version"), QString()});
    // Fails on an unknown option or a --profile without its value; the error is the parser's text
    // and the action stays Start.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return command;
    }

    // Help wins over everything else, even other commands or the mistakes checked below.
    if (parser.isSet(QStringLiteral("help"))) {
        command.action = Action::Help;
        return command;
    }
    QStringList chosen;
    // Each set command is recorded, in table order. command.action ends up as the last one, but
    // more than one in chosen becomes an error below, so that value is never used.
    for (const Named& named : kActions) {
        if (parser.isSet(QString::fromLatin1(named.name))) {
            command.action = named.action;
            chosen << QStringLiteral("--") + QString::fromLatin1(named.name);
        }
    }
    command.json = parser.isSet(QStringLiteral("json"));
    const QStringList names = parser.values(QStringLiteral("profile"));
    const QStringList files = parser.positionalArguments();

    // The first matching check gives the error. For example, "--list --on" gives "Only one command
    // at a time: --on, --list.", and "--json" alone gives the --json message.
    if (chosen.isEmpty() && !files.isEmpty())
        *error = QStringLiteral("Unknown argument '%1'.").arg(files.first());
    else if (chosen.isEmpty())
        *error = command.json ? QStringLiteral("--json goes with --status or --list.")
                              : QStringLiteral("No command given.");
    else if (chosen.size() > 1)
        *error = QStringLiteral("Only one command at a time: %1.").arg(chosen.join(QStringLiteral(", ")));
    else if (names.size() > 1)
        *error = QStringLiteral("Only one profile at a time.");
    else if (command.json && command.action != Action::Status && command.action != Action::List)
        *error = QStringLiteral("--json goes with --status or --list.");
    else if (command.action == Action::Import && files.isEmpty())
        *error = QStringLiteral("--import needs at least one file.");
    else if (command.action != Action::Import && !files.isEmpty())
        *error = QStringLiteral("Unknown argument '%1'.").arg(files.first());
    if (!error->isEmpty()) {
        // On any error the action goes back to Start, so nothing acts on a half-checked command.
        command.action = Action::Start;
        return command;
    }
    // Empty unless --profile was given; the parser rejects --profile without a value.
    command.name = names.value(0);
    // The running copy has a working folder of its own.
    for (const QString& file : files)
        command.files << QDir::cleanPath(QDir::current().absoluteFilePath(file));
    return command;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: kvorsound [/min]\n"
        "       kvorsound COMMAND\n"
        "\n"
        "KVOR Sound is a system-wide graphic equalizer. Without a command its window opens; when the\n"
        "program already runs, its window comes forward instead. With /min as the first argument it\n"
        "starts hidden in the system tray.\n"
        "\n"
        "A command goes to the copy that runs, which does what the same action in its window does.\n"
        "When none runs, the command acts on the stored profiles and settings, which the window reads\n"
        "when it next starts, and no window opens.\n"
        "\n"
        "Commands:\n"
        "  --profile NAME    Apply the profile named NAME.\n"
        "  --on              Switch the equalizer on.\n"
        "  --off             Switch the equalizer off.\n"
        "  --toggle          Switch the equalizer on when it is off, off when it is on.\n"
        "  --next            Apply the profile after the applied one, in the order of the profile\n"
        "                    list (after the last, the first).\n"
        "  --previous        Apply the profile before the applied one (before the first, the last).\n"
        "  --list            Print the profiles, one per line; the applied one is marked with \"* \",\n"
        "                    the others start with two spaces.\n"
        "  --status          Print whether the equalizer is on and which profile is applied.\n"
        "  --json            With --status or --list: print one JSON object instead.\n"
        "  --import FILE...  Add each profile file as a new profile, as the Import button does.\n"
        "  -h, --help        Print this help.\n"
        "  --version         Print the program's version.\n"
        "\n"
        "Exit status: 0 when done, 1 when refused (the reason goes to standard error), 2 for a\n"
        "usage error.\n");
}

QString versionText()
{
    // KVOR_VERSION is joined to the literal at compile time, so it must be a string literal.
    return QStringLiteral("kvorsound " KVOR_VERSION "\n");
}

bool readsOnly(Action action)
{
    // Every other action, including Start, changes something or opens the window.
    return action == Action::List || action == Action::Status || action == Action::Help ||
           action == Action::Version;
}

QByteArray toRequest(const Command& command)
{
    // The json flag is written only when set, the name only for Profile and the files only for
    // Import; fromRequest reads absent keys as false or empty.
    QJsonObject object{{QStringLiteral("action"), nameOf(command.action)}};
    if (command.json)
        object.insert(QStringLiteral("json"), true);
    if (command.action == Action::Profile)
        object.insert(QStringLiteral("name"), command.name);
    if (command.action == Action::Import)
        object.insert(QStringLiteral("files"), QJsonArray::fromStringList(command.files));
    return kRequestStart + line(object);
}

std::optional<Command> fromRequest(const QByteArray& request)
{
    // Any line without the prefix, a reply line among them, is not a command.
    if (!request.startsWith(kRequestStart))
        return std::nullopt;
    const QJsonObject object = objectOf(request.mid(int(sizeof kRequestStart) - 1));
    const QString action = object.value(QStringLiteral("action")).toString();
    Command command;
    // A missing or unknown action name leaves Start and gives nothing. Help and Version are in the
    // table, so they are accepted here.
    for (const Named& named : kActions)
        if (action == QLatin1String(named.name))
            command.action = named.action;
    if (command.action == Action::Start)
        return std::nullopt;
    command.json = object.value(QStringLiteral("json")).toBool();
    command.name = object.value(QStringLiteral("name")).toString();
    // Entries of files that are not strings become empty paths.
    for (const QJsonValue& file : object.value(QStringLiteral("files")).toArray())
        command.files << file.toString();
    return command;
}

QByteArray toReply(const Result& result)
{
    // The code goes out as a JSON number, which fromReply checks for.
    return line({{QStringLiteral("code"), result.code},
                 {QStringLiteral("out"), result.out},
                 {QStringLiteral("err"), result.err}});
}

std::optional<Result> fromReply(const QByteArray& reply)
{
    const QJsonObject object = objectOf(reply);
    // A reply without a numeric code, including an unreadable one, gives nothing; missing out and
    // err read as empty.
    if (!object.value(QStringLiteral("code")).isDouble())
        return std::nullopt;
    return Result{object.value(QStringLiteral("code")).toInt(),
                  object.value(QStringLiteral("out")).toString(),
                  object.value(QStringLiteral("err")).toString()};
}

} // namespace commandline
