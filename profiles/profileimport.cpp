/*
 * Turns a list of files into new stored profiles, and turns a profile's eq text back into preset
 * text. importFiles reads each file's head to decide: presets go through importPreset, which reads
 * the preset, fits its response with one shared Fitter and stores the fitted positions with an
 * empty exe, while other files are read as profile files and stored with their own exe and eq.
 * Each stored name joins the running list of taken names, so later files in the same call are made
 * unique against it. presetText goes the other way: it samples the curve the bands play and writes
 * it, with the gain as the preamp.
 */
#include "profiles/profileimport.h"

#include "profiles/presetfile.h"
#include "profiles/presetfit.h"
#include "profiles/profilefile.h"
#include "profiles/profilenames.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace profileimport
{
namespace
{

// The reasons are the window's texts, translated in its context.
QString why(profilefile::Fault fault)
{
    // Any fault not named here, None included, is reported as not being a profile file.
    switch (fault) {
    case profilefile::Fault::TooLarge:
        return QCoreApplication::translate("Eq", "too large");
    case profilefile::Fault::Unreadable:
        return QCoreApplication::translate("Eq", "unreadable");
    case profilefile::Fault::BadLevels:
        return QCoreApplication::translate("Eq", "its levels are not eleven numbers from 0 to 24");
    default:
        return QCoreApplication::translate("Eq", "not a profile file");
    }
}

QString why(presetfile::Fault fault)
{
    // Faults not named here, None included, are reported as unreadable.
    switch (fault) {
    case presetfile::Fault::TooLarge:
        return QCoreApplication::translate("Eq", "too large");
    case presetfile::Fault::TooMany:
        return QCoreApplication::translate("Eq", "too many filters");
    case presetfile::Fault::NothingToFit:
        return QCoreApplication::translate("Eq", "nothing in it the sliders can follow");
    default:
        return QCoreApplication::translate("Eq", "unreadable");
    }
}

const presetfit::Fitter& fitter()
{
    // A function-local static is built once, on first use, and is then shared by importing and by
    // presetText.
    static const presetfit::Fitter fitter;
    return fitter;
}

// taken is the caller's running list; this function only reads it, and importFiles adds the name
// when the store succeeds.
Outcome importPreset(const QString& file, const QStringList& taken, const QDateTime& now)
{
    presetfile::Fault fault = presetfile::Fault::None;
    const std::optional<presetfile::Preset> preset = presetfile::read(file, &fault);
    if (!preset)
        return {file, QString(), why(fault), QString()};
    // The preset's response is sampled at the fitter's own frequencies and fitted together with
    // its preamp.
    const presetfit::Fit fit =
        fitter().fit(presetfile::responseDb(*preset, presetfit::fitFrequencies()), preset->preampDb);
    const QString name = profilenames::uniqueName(presetfile::profileName(file), taken, now);
    if (!store::importProfile(name, QString(), eqtext::fromPositions(fit.positions)))
        return {file, QString(), QCoreApplication::translate("Eq", "cannot be stored"), QString()};

    // "Within" rounds up: the curve is never further off than the figure says.
    const double within = std::ceil(fit.deviationDb * 10 - 1e-9) / 10;
    // Using within from the line above: a deviation of 0.81 dB shows as 0.9, and one of 0.8 shows
    // as 0.8, because the 1e-9 taken off keeps a product a hair above a whole tenth from rising a
    // step.
    QString report = QCoreApplication::translate("Eq", "%1: fitted within %2 dB from 20 Hz to 10 kHz")
                         .arg(name, QString::number(within, 'f', 1));
    QStringList left = preset->skipped;
    for (int line : preset->badLines.mid(0, 5))
        left << QCoreApplication::translate("Eq", "line %1").arg(line);
    if (preset->badLines.size() > 5)
        left << QString(QChar(0x2026));
    if (!left.isEmpty())
        report += QStringLiteral("; ") +
                  QCoreApplication::translate("Eq", "left out: %1").arg(left.join(QStringLiteral(", ")));
    // An imported preset has a name and a report but no refusal, so imported() is true.
    return {file, name, QString(), report};
}

} // namespace

// names starts as taken and grows with each stored name, so two files of one name in a single call
// get distinct names, in the order the files were given.
QVector<Outcome> importFiles(const QStringList& files, const QStringList& taken, const QDateTime& now)
{
    QVector<Outcome> outcomes;
    QStringList names = taken;
    for (const QString& file : files) {
        // Only the head decides: a file that looks like a preset is never tried as a profile file,
        // even when reading it as a preset fails.
        if (presetfile::looksLikePreset(presetfile::readHead(file))) {
            outcomes.append(importPreset(file, names, now));
            // Only a stored preset adds its name; a refused one stored nothing, so it takes no
            // name.
            if (outcomes.last().imported())
                names << outcomes.last().name;
            continue;
        }
        profilefile::Fault fault = profilefile::Fault::None;
        // On failure, fault says why, and its text goes into the refusal.
        const std::optional<profilefile::Contents> profile = profilefile::read(file, &fault);
        if (!profile) {
            outcomes.append({file, QString(), why(fault), QString()});
            continue;
        }
        // As in the profile dialog: blanks around a name go, and blanks alone are no name.
        const QString trimmed = profile->name.trimmed();
        if (trimmed.isEmpty()) {
            outcomes.append(
                {file, QString(), QCoreApplication::translate("Eq", "no profile name"), QString()});
            continue;
        }
        // Names this import has stored count as taken too.
        const QString name = profilenames::uniqueName(trimmed, names, now);
        // The profile file's exe is stored as read, so an imported profile can keep its
        // application binding. A failed store leaves names unchanged.
        if (store::importProfile(name, profile->exe, profile->eq)) {
            outcomes.append({file, name, QString(), QString()});
            names << name;
        } else
            outcomes.append(
                {file, QString(), QCoreApplication::translate("Eq", "cannot be stored"), QString()});
    }
    return outcomes;
}

// For example, a 50-character name keeps its first 20 and last 20 characters around one ellipsis,
// 41 in all; a name of 40 or fewer stays whole.
QString shownFileName(const QString& path)
{
    constexpr int kShown = 40;
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= kShown)
        return name;
    return name.left(kShown / 2) + QChar(0x2026) + name.right(kShown / 2);
}

// The export is built from what the engine reads rather than from the raw text: toLevels clamps
// values and fills in missing parts, and positions are rebuilt as 24 minus each level.
QString presetText(const QString& eqText)
{
    // What the engine plays: the record builder's reading of the text.
    const eqtext::Levels levels = eqtext::toLevels(eqText);
    presetfit::Positions positions{};
    // For example, a part of 30 reads as level 0 and becomes position 24; a missing part reads as
    // level 12 and becomes position 12.
    for (int i = 0; i < eqtext::kValues; ++i)
        positions[i] = eqtext::kTop - levels[i];
    // The gain slot is set to neutral here, so the GraphicEQ curve holds the bands alone and the
    // gain goes only into the preamp line.
    presetfit::Positions bands = positions;
    bands[0] = eqtext::kNeutral;
    // Points every 1/24 octave from 20 Hz to 20 kHz and at the band centres: dense enough that the
    // curve joined between them is the curve played.
    constexpr int kPoints = 240;
    std::vector<double> hz(kBandCentres.begin(), kBandCentres.end());
    // i running from 0 to 239 spans 20·1000^0 = 20 Hz to 20·1000^1 = 20 kHz. Rounding to whole
    // hertz can make neighbours equal, and the band centres may repeat a point, hence the sort and
    // unique that follow.
    for (int i = 0; i < kPoints; ++i)
        hz.push_back(std::round(20 * std::pow(1000.0, double(i) / (kPoints - 1))));
    std::sort(hz.begin(), hz.end());
    hz.erase(std::unique(hz.begin(), hz.end()), hz.end());
    // playedDb gives one value per frequency in hz, in the same order; the loop below pairs them
    // into points.
    const std::vector<double> db = fitter().playedDb(bands, hz);
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < hz.size(); ++i)
        points.emplace_back(hz[i], db[i]);
    // The preamp is the gain slider's offset from neutral: a gain position of 10 writes -2.
    return presetfile::write(positions[0] - eqtext::kNeutral, points);
}

} // namespace profileimport
