/*
 * Carries out one parsed command on a CommandTarget, either the running window or the database,
 * and puts the outcome into a Result. runCommand first asks the target for a refusal and then
 * dispatches on the action. The helpers read the target's profile names and applied index each
 * time they need them. Failures become exit code 1 with the reason on standard error; successful
 * changes print nothing.
 */
#include "app/commands.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using commandline::Action;
using commandline::Result;

namespace
{

Result refused(const QString& why)
{
    return {1, QString(), why + '\n'};
}

QString jsonLine(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n';
}

// An applied index of -1 marks no line. The JSON form is
// {"profiles":[{"name":...,"applied":...}]}.
Result list(const CommandTarget& target, bool json)
{
    const QStringList names = target.profiles();
    const int applied = target.applied();
    if (json) {
        QJsonArray profiles;
        for (int i = 0; i < names.size(); ++i)
            profiles.append(
                QJsonObject{{QStringLiteral("name"), names[i]}, {QStringLiteral("applied"), i == applied}});
        return {0, jsonLine({{QStringLiteral("profiles"), profiles}}), QString()};
    }
    QString out;
    for (int i = 0; i < names.size(); ++i)
        out += (i == applied ? QStringLiteral("* ") : QStringLiteral("  ")) + names[i] + '\n';
    return {0, out, QString()};
}

Result status(const CommandTarget& target, bool json)
{
    const int applied = target.applied();
    // value() gives an empty name when the index is out of range.
    const QString profile = applied >= 0 ? target.profiles().value(applied) : QString();
    if (json)
        return {0,
                jsonLine({{QStringLiteral("enabled"), target.enabled()},
                          {QStringLiteral("profile"), applied >= 0 ? QJsonValue(profile) : QJsonValue()}}),
                QString()};
    // With none applied, the text form ends with an empty "Profile:" line, where JSON gives null.
    return {0,
            QStringLiteral("Equalizer: ") +
                (target.enabled() ? QStringLiteral("on") : QStringLiteral("off")) +
                QStringLiteral("\nProfile: ") + profile + '\n',
            QString()};
}

Result apply(CommandTarget& target, int index)
{
    if (!target.apply(index))
        return refused(QStringLiteral("The profile could not be applied: the database refused the change."));
    return {};
}

Result applyNamed(CommandTarget& target, const QString& name)
{
    // An exact, case-sensitive match; with duplicate names the first one is applied.
    const int index = target.profiles().indexOf(name);
    if (index < 0)
        return refused(QStringLiteral("There is no profile named \"%1\".").arg(name));
    return apply(target, index);
}

Result applyNeighbour(CommandTarget& target, int step)
{
    const int count = target.profiles().size();
    if (count == 0)
        return refused(QStringLiteral("There are no profiles."));
    const int applied = target.applied();
    // With none applied, the first step lands on the first profile, or on the last going back.
    const int from = applied >= 0 ? applied : (step > 0 ? -1 : 0);
    // C++ keeps the sign of the dividend in %, so count is added before the second %. With 3
    // profiles, next from index 2 gives (3%3+3)%3 = 0, and previous from 0 gives (-1%3+3)%3 = 2.
    return apply(target, ((from + step) % count + count) % count);
}

Result enable(CommandTarget& target, bool on)
{
    if (!target.enable(on))
        return refused(
            QStringLiteral("The equalizer could not be switched: the database refused the change."));
    return {};
}

Result import(CommandTarget& target, const QStringList& files)
{
    Result result;
    // Every file is reported. One refusal makes the code 1, but the other files are still imported
    // and listed.
    for (const profileimport::Outcome& outcome : target.importFiles(files)) {
        const QString file = QDir::toNativeSeparators(outcome.file);
        if (outcome.imported()) {
            result.out += QStringLiteral("%1: imported as \"%2\"\n").arg(file, outcome.name);
        } else {
            result.err += file + QStringLiteral(": ") + outcome.refusal + '\n';
            result.code = 1;
        }
    }
    return result;
}

} // namespace

Result runCommand(const commandline::Command& command, CommandTarget& target)
{
    // The refusal is checked before any action, the read-only ones included.
    const QString why = target.refusal(command.action);
    if (!why.isEmpty())
        return refused(why);
    switch (command.action) {
    case Action::Profile:
        return applyNamed(target, command.name);
    case Action::On:
        return enable(target, true);
    case Action::Off:
        return enable(target, false);
    case Action::Toggle:
        // Toggle reads the current state from the target at the moment it runs.
        return enable(target, !target.enabled());
    case Action::Next:
        return applyNeighbour(target, 1);
    case Action::Previous:
        return applyNeighbour(target, -1);
    case Action::List:
        return list(target, command.json);
    case Action::Status:
        return status(target, command.json);
    case Action::Import:
        return import(target, command.files);
    // Start, Help and Version land here as a usage error.
    default:
        return {2, QString(), QStringLiteral("Not a command.\n")};
    }
}
