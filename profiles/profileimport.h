// Adding profile files as new profiles: what the Import button and `kvorsound --import` both do.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace profileimport
{

// What became of one file.
struct Outcome {
    QString file;    // the path as given
    QString name;    // the name the new profile was stored under; empty when refused
    QString refusal; // why the file was not imported (translated); empty when imported
    bool imported() const { return refusal.isEmpty(); }
};

// Reads each file and stores it as a new standard profile (never the applied one), in the order
// given. Blanks around a name go and a file whose name is blank is refused, as in the profile
// dialog. Names are made unique against taken, the selector's entry texts as they stood before this
// import ("Add profile", the separator and the profile names), and the names this import stored
// before: a name already there gets now as " dd.MM.yyyy hh:mm:ss" appended (and " (2)", " (3)" …
// when that is taken too).
QVector<Outcome> importFiles(const QStringList& files, const QStringList& taken, const QDateTime& now);

// The file's name as a notice shows it: a long name keeps its start and its end.
QString shownFileName(const QString& path);

} // namespace profileimport
