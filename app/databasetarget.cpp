/*
 * Reads the profiles and options once, in the constructor, and updates its own copy after each
 * successful write, so later calls see the change. When another program locks the database,
 * nothing is read, and refusal turns every command away.
 */
#include "app/databasetarget.h"

#include <QCoreApplication>

DatabaseTarget::DatabaseTarget() : locked(store::lockedElsewhere())
{
    if (locked)
        return;
    options = store::readOptions();
    rows = store::profilesByName();
    // As the window's selector: the (last) profile marked applied, else the first.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].type == 1)
            appliedRow = i;
    // Rows of type 1 mark the applied profile, and the last one wins. With rows but none marked,
    // the first counts, so -1 remains only with no rows or a locked database.
    if (appliedRow < 0 && !rows.isEmpty())
        appliedRow = 0;
}

QStringList DatabaseTarget::profiles() const
{
    QStringList names;
    for (const store::ProfileRow& row : rows)
        names << row.name;
    return names;
}

int DatabaseTarget::applied() const
{
    return appliedRow;
}

bool DatabaseTarget::enabled() const
{
    return options.en != 0;
}

QString DatabaseTarget::refusal(commandline::Action) const
{
    return locked ? QStringLiteral("The profile database is locked by another program.") : QString();
}

bool DatabaseTarget::apply(int index)
{
    // The index comes from profiles(), so it is within rows.
    if (!store::activateProfile(rows.at(index).id))
        return false;
    appliedRow = index;
    return true;
}

bool DatabaseTarget::enable(bool on)
{
    // Stored as a check state, the value the window's check box uses; enabled() reads any nonzero
    // value as on.
    const int state = on ? Qt::Checked : Qt::Unchecked;
    if (!store::storeEnabled(state))
        return false;
    options.en = state;
    return true;
}

QVector<profileimport::Outcome> DatabaseTarget::importFiles(const QStringList& files)
{
    // The texts of the window's selector entries: "Add profile", the separator, the profiles.
    const QStringList taken =
        QStringList{QCoreApplication::translate("Eq", "Add profile"), QString()} + profiles();
    return profileimport::importFiles(files, taken, QDateTime::currentDateTime());
}
