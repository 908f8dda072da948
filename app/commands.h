// Running a command of the command line on the equalizer's profiles and switch: those of the window
// of a running copy, or those stored in the database when none runs.
#pragma once

#include "app/commandline.h"
#include "profiles/profileimport.h"

#include <QStringList>
#include <QVector>

// What a command acts on.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;

    // The profile names in the order of the profile selector.
    virtual QStringList profiles() const = 0;
    // The index of the applied profile in profiles(), or -1.
    virtual int applied() const = 0;
    virtual bool enabled() const = 0;
    // Why the command cannot be carried out now (the database is locked, a dialog is open), or empty.
    virtual QString refusal(commandline::Action action) const = 0;

    // Each true when done.
    virtual bool apply(int index) = 0;
    virtual bool enable(bool on) = 0;
    virtual QVector<profileimport::Outcome> importFiles(const QStringList& files) = 0;
};

// Runs one command (never Start, Help or Version) and says how it ended.
commandline::Result runCommand(const commandline::Command& command, CommandTarget& target);
