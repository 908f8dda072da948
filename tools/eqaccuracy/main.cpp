// eqaccuracy: how closely the equalizer follows the curve its sliders draw (targetDb), judged at 200
// log-spaced frequencies from 20 Hz to 20 kHz (or to 0.45 of the sample rate, if lower).
//
//   eqaccuracy                      the designed response over all +12, all -12, alternating +-12 both
//                                   ways and 1000 random settings, at 44.1, 48 and 96 kHz
//   eqaccuracy --settings N         the eq texts of the first N + 4 of those settings, one a line
//   eqaccuracy --eq TEXT in.wav out.wav
//                                   the response measured from a render (eqrender) of white noise: the
//                                   errors at the judged frequencies, one a line, then the centres'
#include "eq_design.h"
#include "judged.h"
#include "wavfile.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// All +12, all -12, alternating both ways, then random settings in slider steps.
std::vector<BandGains> settingsUnderTest(int random)
{
    std::vector<BandGains> sets(4);
    for (int i = 0; i < kBands; ++i) {
        sets[0][i] = 12;
        sets[1][i] = -12;
        sets[2][i] = i % 2 ? -12 : 12;
        sets[3][i] = i % 2 ? 12 : -12;
    }
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> position(0, 24);
    for (int k = 0; k < random; ++k) {
        BandGains s;
        for (auto& db : s)
            db = position(rng) - 12;
        sets.push_back(s);
    }
    return sets;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::size_t(p * double(v.size() - 1))];
}

QString eqText(const BandGains& s)
{
    QStringList parts{"12"};
    for (double db : s)
        parts << QString::number(int(db) + 12);
    return parts.join(',');
}

int designed()
{
    const std::vector<BandGains> sets = settingsUnderTest(1000);
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        const GraphicEqDesign eq(fs);
        std::vector<double> errors;
        double worst = 0, worstHz = 0, centres = 0, equal = 0, largestGain = 0;
        std::size_t worstSet = 0;
        for (std::size_t n = 0; n < sets.size(); ++n) {
            const EqDesign d = eq.solve(sets[n]);
            for (double f : judgedFrequencies(fs)) {
                const double e = std::fabs(eq.responseDb(d, f) - targetDb(sets[n], f));
                errors.push_back(e);
                if (e > worst) {
                    worst = e;
                    worstHz = f;
                    worstSet = n;
                }
            }
            for (int i = 0; i < kBands; ++i)
                centres = std::max(centres, std::fabs(eq.responseDb(d, kBandCentres[i]) - sets[n][i]));
            for (double g : d.gains)
                largestGain = std::max(largestGain, std::fabs(g));
        }
        for (int db = -12; db <= 12; ++db) {
            BandGains s;
            s.fill(db);
            const EqDesign d = eq.solve(s);
            for (double f : judgedFrequencies(fs))
                equal = std::max(equal, std::fabs(eq.responseDb(d, f) - db));
        }
        std::printf(
            "%.1f kHz: 95th percentile %.2f dB, 99th %.2f dB, worst %.2f dB at %.0f Hz (eq %s); centres "
            "within %.2f dB; equal sliders within %.3f dB of flat; largest section gain %.1f dB\n",
            fs / 1000, percentile(errors, 0.95), percentile(errors, 0.99), worst, worstHz,
            qPrintable(eqText(sets[worstSet])), centres, equal, largestGain);
    }
    return 0;
}

// The response at each frequency from input and output: the cross spectrum over the input's power
// spectrum, both summed over half-overlapping Hann-windowed segments of the first channel.
std::vector<double> measuredDb(const WavData& in, const WavData& out, const std::vector<double>& freqs)
{
    const std::size_t frames = in.samples.size() / in.channels, segment = 16384;
    std::vector<std::complex<double>> cross(freqs.size());
    std::vector<double> power(freqs.size());
    std::vector<double> window(segment);
    for (std::size_t n = 0; n < segment; ++n)
        window[n] = 0.5 - 0.5 * std::cos(2 * kPi * double(n) / double(segment));
    for (std::size_t start = 0; start + segment <= frames; start += segment / 2) {
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            const std::complex<double> step = std::polar(1.0, -2 * kPi * freqs[i] / in.sampleRate);
            std::complex<double> phasor = 1, x = 0, y = 0;
            for (std::size_t n = 0; n < segment; ++n, phasor *= step) {
                const double w = window[n];
                x += w * double(in.samples[(start + n) * in.channels]) * phasor;
                y += w * double(out.samples[(start + n) * out.channels]) * phasor;
            }
            cross[i] += y * std::conj(x);
            power[i] += std::norm(x);
        }
    }
    std::vector<double> db(freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i)
        db[i] = 20 * std::log10(std::abs(cross[i]) / power[i]);
    return db;
}

int measured(const QString& text, const QString& inPath, const QString& outPath)
{
    const QStringList parts = text.split(',');
    if (parts.size() != kBands + 1) {
        std::fprintf(stderr, "eqaccuracy: the eq text needs eleven positions\n");
        return 1;
    }
    BandGains s;
    for (int i = 0; i < kBands; ++i)
        s[i] = std::clamp(parts[i + 1].toInt(), 0, 24) - 12;
    const double gainDb = std::clamp(parts[0].toInt(), 0, 24) - 12;
    WavData in, out;
    QString error;
    if (!readWav(inPath, in, error) || !readWav(outPath, out, error) || in.sampleRate != out.sampleRate ||
        in.samples.size() != out.samples.size() || in.channels != out.channels) {
        std::fprintf(stderr, "eqaccuracy: %s\n",
                     error.isEmpty() ? "the files differ in format" : qPrintable(error));
        return 1;
    }
    std::vector<double> freqs = judgedFrequencies(in.sampleRate);
    freqs.insert(freqs.end(), kBandCentres.begin(), kBandCentres.end());
    const std::vector<double> db = measuredDb(in, out, freqs);
    for (std::size_t i = 0; i < freqs.size(); ++i)
        std::printf("%s %.1f %.4f\n", i < 200 ? "point" : "centre", freqs[i],
                    std::fabs(db[i] - gainDb - targetDb(s, freqs[i])));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return designed();
    if (args.size() == 2 && args[0] == "--settings") {
        for (const BandGains& s : settingsUnderTest(std::max(0, args[1].toInt())))
            std::printf("%s\n", qPrintable(eqText(s)));
        return 0;
    }
    if (args.size() == 4 && args[0] == "--eq")
        return measured(args[1], args[2], args[3]);
    std::fprintf(stderr, "usage: eqaccuracy [--settings N | --eq TEXT in.wav out.wav]\n");
    return 1;
}
