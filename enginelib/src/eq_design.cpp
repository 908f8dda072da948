#include "eq_design.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

enum class Kind { LowShelf, HighShelf, Peak };

// One section of the cascade: its kind, its frequency, and its width (bandwidth in octaves between
// the frequencies where a peaking section reaches half its gain in decibels; Q for a shelf).
struct SectionSpec {
    Kind kind;
    double hz;
    double width;
};

// The sections: a low shelf that carries the lowest band's level down to 20 Hz and a high shelf that
// carries the top bands' level up to Nyquist, then 22 peaking sections, at or between the band centres
// and closest where the bands lie closest (three around 14 kHz). Their places and widths were found by a
// coordinate search over 150 random settings and the extreme ones at 48 kHz (the extreme ones at 96 kHz
// too) that minimised the 95th percentile of the error against the target curve plus a twentieth of
// the worst error.
constexpr std::array<SectionSpec, kSections> kSpecs = {{
    {Kind::LowShelf, 95.1, 0.627}, {Kind::HighShelf, 13245.7, 0.740}, {Kind::Peak, 70, 0.950},
    {Kind::Peak, 93.3, 1.185},     {Kind::Peak, 131.4, 1.324},        {Kind::Peak, 190.3, 1.135},
    {Kind::Peak, 283.5, 0.589},    {Kind::Peak, 338.2, 1.266},        {Kind::Peak, 503.3, 0.719},
    {Kind::Peak, 634.2, 1.074},    {Kind::Peak, 865.5, 0.618},        {Kind::Peak, 1000, 0.945},
    {Kind::Peak, 1316.1, 0.784},   {Kind::Peak, 1830.9, 0.829},       {Kind::Peak, 2409.5, 0.594},
    {Kind::Peak, 3171.1, 1.462},   {Kind::Peak, 5151.4, 0.793},       {Kind::Peak, 6342.1, 1.630},
    {Kind::Peak, 9480.5, 0.793},   {Kind::Peak, 12000, 0.485},        {Kind::Peak, 13741.2, 0.250},
    {Kind::Peak, 14000, 0.279},    {Kind::Peak, 14190.9, 0.223},      {Kind::Peak, 16000, 0.232},
}};

// Weight of a band centre against a grid point in the fit: the centres are what the sliders show.
constexpr double kCentreWeight = 8.0;
constexpr double kLowestDesigned = 20.0; // Hz
constexpr double kHighestDesigned = 20000.0;

// The gain at which the interaction of the sections is first measured, the passes after it, and the
// weight that keeps the sections' gains from growing where they buy little.
constexpr double kPrototypeDb = 12.0;
constexpr int kRefinements = 2;
constexpr double kRidge = 1e-4;

constexpr int kUnknowns = kSections + 1; // the broadband level, then the sections
using Matrix = std::array<std::array<double, kUnknowns>, kUnknowns>;
using Vector = std::array<double, kUnknowns>;

// Solves m x = rhs by Gaussian elimination with partial pivoting; m and rhs are used up.
bool solveLinear(Matrix& m, Vector& rhs, Vector& x) noexcept
{
    for (int c = 0; c < kUnknowns; ++c) {
        int pivot = c;
        for (int r = c + 1; r < kUnknowns; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-12)
            return false;
        std::swap(m[c], m[pivot]);
        std::swap(rhs[c], rhs[pivot]);
        for (int r = c + 1; r < kUnknowns; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < kUnknowns; ++k)
                m[r][k] -= f * m[c][k];
            rhs[r] -= f * rhs[c];
        }
    }
    for (int r = kUnknowns - 1; r >= 0; --r) {
        double s = rhs[r];
        for (int k = r + 1; k < kUnknowns; ++k)
            s -= m[r][k] * x[k];
        x[r] = s / m[r][r];
    }
    return true;
}

double powerRatioDb(const Biquad& s, double c1, double c2) noexcept
{
    const double num =
        s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2 + 2 * (s.b0 * s.b1 + s.b1 * s.b2) * c1 + 2 * s.b0 * s.b2 * c2;
    const double den = 1 + s.a1 * s.a1 + s.a2 * s.a2 + 2 * (s.a1 + s.a1 * s.a2) * c1 + 2 * s.a2 * c2;
    return 10 * std::log10(std::max(num, 1e-300) / std::max(den, 1e-300));
}

} // namespace

double targetDb(const BandGains& settings, double f) noexcept
{
    // Monotone cubic Hermite interpolation (Fritsch and Carlson, with Brodlie's weighted harmonic
    // mean for the slopes) over log2 of the frequency. The slope is 0 at the outer bands, so the
    // curve runs smoothly into the flat ends, and at every point where the settings turn.
    std::array<double, kBands> x{}, slope{}, secant{};
    for (int i = 0; i < kBands; ++i)
        x[i] = std::log2(kBandCentres[i]);
    const double lf = std::log2(std::max(f, 1e-9));
    if (!(lf > x[0]))
        return settings[0];
    if (lf >= x[kBands - 1])
        return settings[kBands - 1];
    for (int i = 0; i + 1 < kBands; ++i)
        secant[i] = (settings[i + 1] - settings[i]) / (x[i + 1] - x[i]);
    for (int i = 1; i + 1 < kBands; ++i) {
        if (secant[i - 1] * secant[i] <= 0)
            continue; // a turning point or a flat stretch: slope 0
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        const double w1 = 2 * h1 + h0, w2 = h1 + 2 * h0;
        slope[i] = (w1 + w2) / (w1 / secant[i - 1] + w2 / secant[i]);
    }
    int i = 0;
    while (lf > x[i + 1])
        ++i;
    const double h = x[i + 1] - x[i], t = (lf - x[i]) / h;
    const double u = 1 - t;
    return (1 + 2 * t) * u * u * settings[i] + t * u * u * h * slope[i] +
           t * t * (3 - 2 * t) * settings[i + 1] - t * t * u * h * slope[i + 1];
}

double magnitudeDb(const Biquad& s, double f, double fs) noexcept
{
    const double w = 2 * kPi * f / fs;
    return powerRatioDb(s, std::cos(w), std::cos(2 * w));
}

GraphicEqDesign::GraphicEqDesign(double sampleRate) noexcept : fs_(sampleRate > 0 ? sampleRate : 48000)
{
    const double top = std::min(kHighestDesigned, kHighestShaped * fs_);
    for (int i = 0; i < kPoints; ++i) {
        if (i < kGridPoints) {
            pointHz_[i] = kLowestDesigned * std::pow(top / kLowestDesigned, double(i) / (kGridPoints - 1));
            weight_[i] = 1;
        } else {
            // A centre the rate cannot carry is not matched (from 44.1 kHz up every one is carried).
            pointHz_[i] = kBandCentres[i - kGridPoints];
            weight_[i] = pointHz_[i] < top ? kCentreWeight : 0.0;
        }
        const double w = 2 * kPi * pointHz_[i] / fs_;
        cos1_[i] = std::cos(w);
        cos2_[i] = std::cos(2 * w);
    }
    for (int k = 0; k < kSections; ++k) {
        shaped_[k] = kSpecs[k].kind == Kind::HighShelf || kSpecs[k].hz < kHighestShaped * fs_;
        if (!shaped_[k])
            continue; // its column stays zero, so it keeps the gain 0
        const Biquad s = section(k, kPrototypeDb);
        for (int i = 0; i < kPoints; ++i)
            protoInteraction_[i][k] = pointDb(s, i) / kPrototypeDb;
    }
}

double GraphicEqDesign::sectionFrequency(int k) const noexcept
{
    // A section at or above the highest shaped frequency is moved just below it (only the high shelf
    // is ever used there: it shapes what it can).
    return std::min(kSpecs[k].hz, kHighestShaped * fs_);
}

double GraphicEqDesign::pointDb(const Biquad& s, int point) const noexcept
{
    return powerRatioDb(s, cos1_[point], cos2_[point]);
}

Biquad GraphicEqDesign::section(int k, double gainDb) const noexcept
{
    const SectionSpec& spec = kSpecs[k];
    const double a = std::pow(10.0, gainDb / 40);
    const double w0 = 2 * kPi * sectionFrequency(k) / fs_;
    const double c = std::cos(w0), sn = std::sin(w0);
    Biquad s;
    if (spec.kind == Kind::Peak) {
        // The bandwidth is set in the analog domain and pre-warped, so it holds near Nyquist too.
        const double alpha = sn * std::sinh(std::log(2.0) / 2 * spec.width * w0 / sn);
        const double a0 = 1 + alpha / a;
        s.b0 = (1 + alpha * a) / a0;
        s.b1 = -2 * c / a0;
        s.b2 = (1 - alpha * a) / a0;
        s.a1 = s.b1;
        s.a2 = (1 - alpha / a) / a0;
        return s;
    }
    const double sa = std::sqrt(a) * sn / spec.width; // 2 sqrt(A) alpha
    const double sign = spec.kind == Kind::LowShelf ? 1.0 : -1.0;
    const double a0 = (a + 1) + sign * (a - 1) * c + sa;
    s.b0 = a * ((a + 1) - sign * (a - 1) * c + sa) / a0;
    s.b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * c) / a0;
    s.b2 = a * ((a + 1) - sign * (a - 1) * c - sa) / a0;
    s.a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * c) / a0;
    s.a2 = ((a + 1) + sign * (a - 1) * c - sa) / a0;
    return s;
}

EqDesign GraphicEqDesign::solve(const BandGains& settings) const noexcept
{
    std::array<double, kPoints> target{};
    for (int i = 0; i < kPoints; ++i)
        target[i] = targetDb(settings, pointHz_[i]);

    EqDesign result;
    // Column 0 is the broadband level (1 dB per dB everywhere); column k + 1 is section k.
    std::array<std::array<double, kUnknowns>, kPoints> m{};
    for (int i = 0; i < kPoints; ++i) {
        m[i][0] = 1;
        std::copy(protoInteraction_[i].begin(), protoInteraction_[i].end(), m[i].begin() + 1);
    }
    for (int pass = 0;; ++pass) {
        Matrix n{};
        Vector rhs{}, x{};
        for (int i = 0; i < kPoints; ++i) {
            const double w = weight_[i];
            if (w == 0)
                continue;
            for (int r = 0; r < kUnknowns; ++r) {
                const double wr = w * m[i][r];
                rhs[r] += wr * target[i];
                for (int c = r; c < kUnknowns; ++c)
                    n[r][c] += wr * m[i][c];
            }
        }
        for (int r = 0; r < kUnknowns; ++r)
            for (int c = 0; c < r; ++c)
                n[r][c] = n[c][r];
        for (int k = 0; k < kSections; ++k)
            n[k + 1][k + 1] = shaped_[k] ? n[k + 1][k + 1] + kRidge * kPoints : 1;
        if (!solveLinear(n, rhs, x))
            break;
        result.levelDb = x[0];
        for (int k = 0; k < kSections; ++k)
            result.gains[k] = shaped_[k] ? std::clamp(x[k + 1], -kMaxSectionGainDb, kMaxSectionGainDb) : 0.0;
        if (pass == kRefinements)
            break;
        // A section's shape per dB depends only on the size of its gain (a cut is the inverse of the
        // boost of the same size); near 0 dB it is taken at 0.5 dB.
        for (int k = 0; k < kSections; ++k) {
            if (!shaped_[k])
                continue;
            const double g = std::max(std::fabs(result.gains[k]), 0.5);
            const Biquad s = section(k, g);
            for (int i = 0; i < kPoints; ++i)
                m[i][k + 1] = pointDb(s, i) / g;
        }
    }
    return result;
}

double GraphicEqDesign::responseDb(const EqDesign& design, double f) const noexcept
{
    double db = 0;
    responseDb(design, &f, &db, 1);
    return db;
}

void GraphicEqDesign::responseDb(const EqDesign& design, const double* hz, double* db,
                                 int count) const noexcept
{
    std::array<Biquad, kSections> sections;
    for (int k = 0; k < kSections; ++k)
        sections[k] = section(k, design.gains[k]);
    for (int i = 0; i < count; ++i) {
        const double w = 2 * kPi * hz[i] / fs_;
        const double c1 = std::cos(w), c2 = std::cos(2 * w);
        db[i] = design.levelDb;
        for (const Biquad& s : sections)
            db[i] += powerRatioDb(s, c1, c2);
    }
}

void GraphicEqDesign::playedDb(const BandGains& settings, const double* hz, double* db,
                               int count) const noexcept
{
    responseDb(solve(settings), hz, db, count);
}
