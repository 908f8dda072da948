// Commands on the window of the running copy: each does what the same action in the window does
// (the selector, the sliders, the switch, the stored state, the engine and the tray icon follow).
#pragma once

#include "app/commands.h"

class Eq;

class WindowTarget : public CommandTarget
{
public:
    explicit WindowTarget(Eq& window) : eq(window) {}

    QStringList profiles() const override;
    int applied() const override;
    bool enabled() const override;
    QString refusal(commandline::Action action) const override;
    bool apply(int index) override;
    bool enable(bool on) override;
    QVector<profileimport::Outcome> importFiles(const QStringList& files) override;

private:
    Eq& eq;
};

// The running copy's answer to a command of a later start (a line of commandline::toReply); window
// is null while the window is still being built.
QByteArray answerCommand(const QByteArray& request, Eq* window);
