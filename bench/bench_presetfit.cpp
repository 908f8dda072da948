// bench_presetfit: how closely imported presets are fitted to the eleven sliders, against a reference
// search, and how long a fit takes.
//
// The corrections: every "*.txt" of the folder given (by default the AutoEq examples beside the
// repository), then synthetic corrections of random peaking and shelving filters (fixed seed). For
// each, the fit's deviation from the target (RMS, 20 Hz to 10 kHz, level free) is compared with a
// reference: a continuous optimum of the ten bands under the same played curve, then an exhaustive
// search of every integer setting within one step of it (3^10 settings), then single steps from the
// best of those until none is better. The gap is the fit's deviation minus the reference's.
//
//   bench_presetfit [--synthetic N] [--seed S] [--no-reference] [FOLDER]
#include "profiles/presetfile.h"
#include "profiles/presetfit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{

// One correction to fit: target is its response in dB at the fitter's frequencies, level is the
// preamp it carries (0 for synthetic ones), and real marks those read from files, whose worst gap
// is reported on its own.
struct Correction {
    QString name;
    bool real = false;
    std::vector<double> target;
    double level = 0;
};

// Coordinate search with shrinking steps: a continuous optimum near the start.
BandGains continuousOptimum(const presetfit::Fitter& fitter, BandGains s, const std::vector<double>& target)
{
    double best = fitter.deviationDb(s, target);
    // Steps of 1, 0.5, 0.25 and so on down to 1/64 dB (seven sizes), each repeated in sweeps over
    // all bands until no single move improves the deviation.
    for (double step = 1.0; step > 0.01; step /= 2) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (int k = 0; k < kBands; ++k)
                for (double d : {-step, step}) {
                    BandGains t = s;
                    // The clamp keeps each band within ±12 dB; a move clamped back to the same
                    // value gives the same deviation and is not taken.
                    t[k] = std::clamp(t[k] + d, -12.0, 12.0);
                    const double e = fitter.deviationDb(t, target);
                    // Moves must gain more than 1e-9 dB, so rounding noise cannot make the sweeps
                    // go on forever.
                    if (e < best - 1e-9) {
                        best = e;
                        s = t;
                        moved = true;
                    }
                }
        }
    }
    return s;
}

struct Reference {
    double continuous = 0; // deviation of the continuous optimum
    double integer = 0;    // the best integer setting found
    bool beyondBox = false;
};

// Builds the reference in three stages (continuous optimum, 3^10 box around it, single integer
// steps) and reports both the continuous and the integer deviation.
Reference reference(const presetfit::Fitter& fitter, const presetfit::Fit& fit,
                    const std::vector<double>& target)
{
    // Starts from the fit's own result: positions run 0 to 24, so position minus 12 gives dB; the
    // first position is left out and only the ten band positions are searched.
    BandGains start{};
    for (int i = 0; i < kBands; ++i)
        start[i] = fit.positions[i + 1] - 12;
    const BandGains cont = continuousOptimum(fitter, start, target);
    Reference ref;
    ref.continuous = fitter.deviationDb(cont, target);

    std::array<int, kBands> centre{};
    for (int i = 0; i < kBands; ++i)
        centre[i] = int(std::lround(cont[i]));
    double best = 1e300;
    std::array<int, kBands> bestSet{};
    // 3^10 = 59049 settings.
    int combos = 1;
    for (int i = 0; i < kBands; ++i)
        combos *= 3;
    for (int n = 0; n < combos; ++n) {
        BandGains s{};
        int code = n;
        std::array<int, kBands> set{};
        // n is read as ten base-3 digits, digit 0, 1 or 2 giving offset -1, 0 or +1 around the
        // rounded optimum; n = 5 is digits 2,1,0,0,… so band 0 goes up one, band 1 stays, the rest
        // go down one.
        for (int i = 0; i < kBands; ++i, code /= 3) {
            set[i] = centre[i] + code % 3 - 1;
            s[i] = set[i];
        }
        const double e = fitter.deviationDb(s, target);
        if (e < best) {
            best = e;
            bestSet = set;
        }
    }
    // Single steps beyond the box.
    for (bool moved = true; moved;) {
        moved = false;
        for (int k = 0; k < kBands; ++k)
            for (int d : {-1, 1}) {
                std::array<int, kBands> set = bestSet;
                set[k] += d;
                BandGains s{};
                for (int i = 0; i < kBands; ++i)
                    s[i] = set[i];
                const double e = fitter.deviationDb(s, target);
                if (e < best - 1e-9) {
                    // beyondBox is set only by an improvement above 1e-3 dB, so a negligible step
                    // outside the box does not count.
                    ref.beyondBox = ref.beyondBox || e < best - 1e-3;
                    best = e;
                    bestSet = set;
                    moved = true;
                }
            }
    }
    ref.integer = best;
    return ref;
}

// Reads every "*.txt" in each direct subfolder, then those of the folder itself, each list sorted
// by name; files that presetfile::read rejects are skipped.
std::vector<Correction> examples(const QString& folder)
{
    std::vector<Correction> out;
    QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& f :
             QDir(dir.filePath(sub)).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            paths << dir.filePath(sub + QLatin1Char('/') + f);
    for (const QString& f : files)
        paths << dir.filePath(f);
    for (const QString& path : paths) {
        const std::optional<presetfile::Preset> preset = presetfile::read(path);
        if (!preset)
            continue;
        // The correction's name is the file name without its extensions, and its target is the
        // preset's response at the fitter's frequencies.
        out.push_back({QFileInfo(path).completeBaseName(), true,
                       presetfile::responseDb(*preset, presetfit::fitFrequencies()), preset->preampDb});
    }
    return out;
}

// Random presets from a fixed seed, so the same seed gives the same corrections every run.
std::vector<Correction> synthetic(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> gain(0, 4);
    std::vector<Correction> out;
    for (int n = 0; n < count; ++n) {
        presetfile::Preset preset;
        // unit lies in [0, 1), so a preset has 3 to 10 filters.
        const int filters = 3 + int(unit(random) * 8);
        for (int f = 0; f < filters; ++f) {
            presetfile::Filter filter;
            const double kind = unit(random);
            // 15 % low shelves at 60 to 240 Hz, 15 % high shelves at 3 to 12 kHz, both with q 0.5
            // to 1; the rest keep the Filter's default kind, at 20 Hz to 16 kHz with q 0.4 to 6,
            // spread evenly on a log scale.
            if (kind < 0.15) {
                filter.kind = presetfile::Filter::Kind::LowShelf;
                filter.hz = 60 * std::pow(4.0, unit(random));
                filter.q = 0.5 + unit(random) * 0.5;
            } else if (kind < 0.3) {
                filter.kind = presetfile::Filter::Kind::HighShelf;
                filter.hz = 3000 * std::pow(4.0, unit(random));
                filter.q = 0.5 + unit(random) * 0.5;
            } else {
                filter.hz = 20 * std::pow(800.0, unit(random));
                filter.q = 0.4 * std::pow(15.0, unit(random));
            }
            // Gains are normal with a 4 dB spread, clamped to ±12 dB.
            filter.gainDb = std::clamp(gain(random), -12.0, 12.0);
            preset.filters.push_back(filter);
        }
        out.push_back({QStringLiteral("synthetic %1").arg(n + 1), false,
                       presetfile::responseDb(preset, presetfit::fitFrequencies()), 0});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int count = 40;
    unsigned seed = 29;
    bool withReference = true;
    QString folder = QStringLiteral(KVOR_EXAMPLES);
    // Any argument that is not an option, including an option with no value after it, becomes the
    // folder; the last one wins.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--synthetic") && !args.isEmpty())
            count = args.takeFirst().toInt();
        else if (a == QLatin1String("--no-reference"))
            withReference = false;
        else if (a == QLatin1String("--seed") && !args.isEmpty())
            seed = args.takeFirst().toUInt();
        else
            folder = a;
    }
    std::vector<Correction> all = examples(folder);
    const std::vector<Correction> made = synthetic(count, seed);
    all.insert(all.end(), made.begin(), made.end());

    const presetfit::Fitter fitter;
    std::printf("%-40s %8s %8s %8s %8s %8s %8s  %s\n", "correction", "fit dB", "ref dB", "gap dB", "cont dB",
                "fit ms", "top dB", "positions");
    double loudest = -1e300;
    double worstReal = 0, worstAll = 0, sumGap = 0, slowest = 0, sumMs = 0;
    int over = 0, beyond = 0;
    for (const Correction& c : all) {
        QElapsedTimer timer;
        timer.start();
        // Only the fit is timed, not the reference search that follows.
        const presetfit::Fit fit = fitter.fit(c.target, c.level);
        const double ms = timer.nsecsElapsed() / 1e6;
        // Without the reference the zeroed Reference makes the gap equal to the fit's own
        // deviation.
        const Reference ref = withReference ? reference(fitter, fit, c.target) : Reference{};
        const double gap = fit.deviationDb - ref.integer;
        QStringList positions;
        for (int p : fit.positions)
            positions << QString::number(p);
        // The curve the fitted positions actually play over the audible range; its highest point
        // shows how loud the result gets.
        const std::vector<double> played = fitter.playedDb(fit.positions, presetfit::audibleFrequencies());
        const double highest = *std::max_element(played.begin(), played.end());
        loudest = std::max(loudest, highest);
        std::printf("%-40s %8.3f %8.3f %8.3f %8.3f %8.1f %8.2f  %s%s\n", qPrintable(c.name.left(40)),
                    fit.deviationDb, ref.integer, gap, ref.continuous, ms, highest,
                    qPrintable(positions.join(QLatin1Char(','))),
                    ref.beyondBox ? "  (reference beyond the box)" : "");
        std::fflush(stdout);
        (c.real ? worstReal : worstAll) = std::max(c.real ? worstReal : worstAll, gap);
        sumGap += gap;
        // Counts corrections whose fit is more than 0.1 dB worse than the reference.
        over += gap > 0.1;
        beyond += ref.beyondBox;
        slowest = std::max(slowest, ms);
        sumMs += ms;
    }
    // worstAll so far held only synthetic gaps; folding in worstReal makes it the worst over every
    // correction.
    worstAll = std::max(worstAll, worstReal);
    std::printf(
        "\n%zu corrections: gap worst %.3f dB (real corrections %.3f dB), mean %.3f dB, above 0.1 dB: %d; "
        "reference beyond its box: %d; fit time mean %.1f ms, worst %.1f ms; highest point of any result "
        "%.2f dB\n",
        all.size(), worstAll, worstReal, sumGap / double(all.size()), over, beyond,
        sumMs / double(all.size()), slowest, loudest);
    return 0;
}
