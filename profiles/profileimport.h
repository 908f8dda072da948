// Adding files as new profiles: what the Import button and `kvorsound --import` both do. A file is a
// ".eqp" profile file taken as it stands, or an equalizer preset of another equalizer (recognised by
// its content, whatever its name) fitted to the sliders.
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
    // For a preset: how closely it was fitted and what of it was left out (translated), as in
    // "HD 650: fitted within 0.8 dB from 20 Hz to 10 kHz". Empty for a profile file.
    QString report;
    bool imported() const { return refusal.isEmpty(); }
};

// Reads each file and stores it as a new standard profile (never the applied one), in the order
// given. Blanks around a name go and a file whose name is blank is refused, as in the profile
// dialog. Names are made unique against taken, the selector's entry texts as they stood before this
// import ("Add profile", the separator and the profile names), and the names this import stored
// before: a name already there gets now as " dd.MM.yyyy hh:mm:ss" appended (and " (2)", " (3)" …
// when that is taken too). A refused file writes nothing.
QVector<Outcome> importFiles(const QStringList& files, const QStringList& taken, const QDateTime& now);

// The file's name as a notice shows it: a long name keeps its start and its end.
QString shownFileName(const QString& path);

// The profile of that eq text as an equalizer preset for other equalizers: the gain slider as its
// "Preamp:" line and the curve the bands play as its "GraphicEQ:" line. Importing it gives the same
// positions again, as long as the profile's curve stays at or below 0 dB (an imported profile never
// rises above it).
QString presetText(const QString& eqText);

} // namespace profileimport
