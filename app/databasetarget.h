// Commands on the database itself, when no copy of the program runs: what the window would show
// and do, read from and written to where the window keeps its profiles and settings.
#pragma once

#include "app/commands.h"
#include "store/profilestore.h"

class DatabaseTarget : public CommandTarget
{
public:
    // Reads the profiles and the switch from the default connection, which is open.
    DatabaseTarget();

    QStringList profiles() const override;
    int applied() const override;
    bool enabled() const override;
    QString refusal(commandline::Action action) const override;
    bool apply(int index) override;
    bool enable(bool on) override;
    QVector<profileimport::Outcome> importFiles(const QStringList& files) override;

private:
    bool locked = false;
    QVector<store::ProfileRow> rows;
    int appliedRow = -1;
    store::Options options;
};
