// What the user is told when the profile database cannot be used at start-up.
#pragma once

#include <functional>

class QString;
class QWidget;

// Tells the user that the database file cannot be opened, and why. Returns once the notice is closed
// or the program is asked to quit meanwhile.
void tellDatabaseFailure(const QString& file, const QString& reason);

// Tells the user, without waiting for an answer, that another program holds the database file, and
// holds every write (store::holdWrites) meanwhile. Looks again twice a second; once the file is free,
// closes the notice (if still open), lets writes through and calls ready. Writes are let through too
// when window goes first.
void waitForFreeDatabase(QWidget* window, const QString& file, std::function<void()> ready);
