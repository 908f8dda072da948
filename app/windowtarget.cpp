/*
 * Lets commands from a later start act on the window of the running copy, through the same calls
 * the window's own controls make. Profile indices count from zero after the selector's first two
 * entries. answerCommand parses a request, refuses it while the window is not built yet, runs it
 * against a WindowTarget and encodes the result as a one-line reply.
 */
#include "app/windowtarget.h"

#include "app/eq.h"
#include "mainwindow/comboboxex.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalBlocker>

namespace
{

// The selector's first profile entry: "Add profile" and the separator come first.
constexpr int kFirstProfile = 2;

} // namespace

QStringList WindowTarget::profiles() const
{
    QStringList names;
    const QComboBoxEx* combo = eq.ui.combo_profile;
    for (int i = kFirstProfile; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

int WindowTarget::applied() const
{
    // For example, current_index 2 gives 0, and 0 or 1 (not a profile) gives -1.
    return eq.current_index >= kFirstProfile ? eq.current_index - kFirstProfile : -1;
}

bool WindowTarget::enabled() const
{
    return eq.ui.check_enable->isChecked();
}

QString WindowTarget::refusal(commandline::Action action) const
{
    // Actions that only read are never refused.
    if (commandline::readsOnly(action))
        return QString();
    // The window takes no change meanwhile either.
    if (!eq.ui.combo_profile->isEnabled())
        return QStringLiteral("The profile database is locked by another program.");
    if (QApplication::activeModalWidget())
        return QStringLiteral("A dialog is open in the equalizer's window; close it first.");
    return QString();
}

bool WindowTarget::apply(int index)
{
    // As a choice in the selector: a move just made belongs to the profile applied until now.
    eq.run_pending_tick();
    // Index 0 becomes row 2. The selector's signals are blocked while its row is set, and
    // on_profile is then called directly.
    const int row = index + kFirstProfile;
    {
        const QSignalBlocker blocker(eq.ui.combo_profile);
        eq.ui.combo_profile->setCurrentIndex(row);
    }
    eq.on_profile(row);
    // False when on_profile did not leave that row current.
    return eq.current_index == row;
}

bool WindowTarget::enable(bool on)
{
    eq.ui.check_enable->setCheckState(on ? Qt::Checked : Qt::Unchecked); // runs on_enable on a change
    return true;
}

QVector<profileimport::Outcome> WindowTarget::importFiles(const QStringList& files)
{
    return eq.import_files(files);
}

QByteArray answerCommand(const QByteArray& request, Eq* window)
{
    const std::optional<commandline::Command> command = commandline::fromRequest(request);
    commandline::Result result;
    if (!command) {
        // Code 2 for a request that is not understood, 1 for a window that does not exist yet.
        result = {2, QString(), QStringLiteral("The running copy does not know this command.\n")};
    } else if (!window) {
        result = {1, QString(), QStringLiteral("The program is still starting; try again.\n")};
    } else {
        WindowTarget target(*window);
        result = runCommand(*command, target);
    }
    return commandline::toReply(result);
}
