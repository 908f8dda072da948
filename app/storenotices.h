// What the user is told when the profile database cannot be used in full.
#pragma once

#include "store/profilestore.h"

#include <QList>
#include <QObject>

#include <functional>

class QString;
class QWidget;

// Tells the user that the database file cannot be opened, and why. Returns once the notice is closed
// or the program is asked to quit meanwhile.
void tellDatabaseFailure(const QString& file, const QString& reason);

// Looks at the database the window has just opened. When it cannot be used in full, every write is
// held (store::holdWrites) and writers are disabled from the start, and once the window is on the
// screen, in the window's language and over it, the user is told:
// - another program holds it locked or is writing it: a notice that waits for no answer; the file is
//   looked at again twice a second, and once it is free the notice closes (if still open), writes are
//   let through, writers enabled and reload called. Writes are let through too when window goes first.
// - it is read-only (the file or its folder): a notice that the profiles are shown but changes cannot
//   be saved; writes stay held.
// - it is damaged: what is wrong, and whether to go on without saving changes (writes stay held) or
//   to quit (quit is called). The file is left as it is either way.
class DatabaseWatch : public QObject
{
public:
    DatabaseWatch(QWidget* window, const store::Location& where, QList<QWidget*> writers,
                  std::function<void()> reload, std::function<void()> quit);
    ~DatabaseWatch() override; // lets writes through

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell();
    void waitUntilFree();

    QWidget* window;
    QString file;
    store::Access access;
    QString damage; // before condition, which is found with it
    store::Condition condition;
    QList<QWidget*> writers;
    std::function<void()> reload;
    std::function<void()> quit;
};
