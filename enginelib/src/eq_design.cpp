#include "eq_design.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Bandwidth of each band's filter in octaves, between the frequencies where the filter reaches half
// its gain in decibels. Broad filters keep the combined response smooth between the centres; too
// broad ones make the bands so alike that the solved gains grow past +-30 dB. These were found by a
// search over 300 random settings and the extreme ones at 44.1 and 48 kHz, minimising the midpoint
// error while keeping every centre within 0.3 dB and every filter gain within 30 dB.
constexpr std::array<double, kBands> kBandwidthOct = {1.50, 1.45, 1.10, 1.20, 1.60,
                                                      1.80, 1.25, 0.65, 0.30, 0.20};

// Weight of the midpoints against the centres in the fit.
constexpr double kMidpointWeight = 0.4;

// Bands and points from this fraction of the sample rate up are beyond reach: at low sample rates
// such a band stays at 0 dB.
constexpr double kHighestShaped = 0.45;

// The gain at which the interaction of the filters is first measured.
constexpr double kPrototypeDb = 12.0;
constexpr int kRefinements = 4;

using Matrix = std::array<std::array<double, kBands>, kBands>;
using PointMatrix = GraphicEqDesign::PointMatrix;
constexpr int kPoints = GraphicEqDesign::kPoints;

double pointFrequency(int point)
{
    if (point < kBands)
        return kBandCentres[point];
    const int i = point - kBands;
    return std::sqrt(kBandCentres[i] * kBandCentres[i + 1]);
}

// Solves m x = rhs by Gaussian elimination with partial pivoting; m and rhs are scratch copies.
bool solveLinear(Matrix m, BandGains rhs, BandGains& x) noexcept
{
    for (int c = 0; c < kBands; ++c) {
        int pivot = c;
        for (int r = c + 1; r < kBands; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-12)
            return false;
        std::swap(m[c], m[pivot]);
        std::swap(rhs[c], rhs[pivot]);
        for (int r = c + 1; r < kBands; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < kBands; ++k)
                m[r][k] -= f * m[c][k];
            rhs[r] -= f * rhs[c];
        }
    }
    for (int r = kBands - 1; r >= 0; --r) {
        double s = rhs[r];
        for (int k = r + 1; k < kBands; ++k)
            s -= m[r][k] * x[k];
        x[r] = s / m[r][r];
    }
    return true;
}

// Weighted least squares over all points through the normal equations. Points with weight 0 are
// left out; a band without any weighted point keeps the gain 0.
bool leastSquares(const PointMatrix& m, const std::array<double, kPoints>& target,
                  const std::array<double, kPoints>& weight, BandGains& x) noexcept
{
    Matrix n{};
    BandGains rhs{};
    for (int p = 0; p < kPoints; ++p) {
        const double w = weight[p];
        for (int r = 0; r < kBands; ++r) {
            rhs[r] += w * m[p][r] * target[p];
            for (int c = 0; c < kBands; ++c)
                n[r][c] += w * m[p][r] * m[p][c];
        }
    }
    for (int r = 0; r < kBands; ++r)
        if (n[r][r] == 0)
            n[r][r] = 1;
    return solveLinear(n, rhs, x);
}

} // namespace

double magnitudeDb(const Biquad& s, double f, double fs) noexcept
{
    const double w = 2 * kPi * f / fs;
    const double c1 = std::cos(w), c2 = std::cos(2 * w);
    const double num =
        s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2 + 2 * (s.b0 * s.b1 + s.b1 * s.b2) * c1 + 2 * s.b0 * s.b2 * c2;
    const double den = 1 + s.a1 * s.a1 + s.a2 * s.a2 + 2 * (s.a1 + s.a1 * s.a2) * c1 + 2 * s.a2 * c2;
    return 10 * std::log10(std::max(num, 1e-300) / std::max(den, 1e-300));
}

GraphicEqDesign::GraphicEqDesign(double sampleRate) noexcept : GraphicEqDesign(sampleRate, 0) {}

GraphicEqDesign::GraphicEqDesign(double sampleRate, double bandwidthOct) noexcept
    : fs_(sampleRate > 0 ? sampleRate : 48000)
{
    for (int j = 0; j < kBands; ++j) {
        const double bandwidth = bandwidthOct > 0 ? bandwidthOct : kBandwidthOct[j];
        // A centre at or above Nyquist is moved just below it; the band then shapes what it can.
        const double w0 = 2 * kPi * std::min(kBandCentres[j], kHighestShaped * fs_) / fs_;
        cosW0_[j] = std::cos(w0);
        alpha_[j] = std::sin(w0) * std::sinh(std::log(2.0) / 2 * bandwidth * w0 / std::sin(w0));
    }
    for (int i = 0; i < kPoints; ++i) {
        // Centres and midpoints the rate cannot carry are not matched (from 44.1 kHz up, every one is
        // carried).
        weight_[i] = pointFrequency(i) >= kHighestShaped * fs_ ? 0.0
                     : i < kBands                              ? 1.0
                                                               : kMidpointWeight * kMidpointWeight;
        const double w = 2 * kPi * pointFrequency(i) / fs_;
        cos1_[i] = std::cos(w);
        cos2_[i] = std::cos(2 * w);
    }
    for (int j = 0; j < kBands; ++j) {
        if (kBandCentres[j] >= kHighestShaped * fs_)
            continue; // its column stays zero, so it keeps the gain 0
        const Biquad s = filter(j, kPrototypeDb);
        for (int i = 0; i < kPoints; ++i)
            protoInteraction_[i][j] = pointDb(s, i) / kPrototypeDb;
    }
}

double GraphicEqDesign::pointDb(const Biquad& s, int point) const noexcept
{
    const double c1 = cos1_[point], c2 = cos2_[point];
    const double num =
        s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2 + 2 * (s.b0 * s.b1 + s.b1 * s.b2) * c1 + 2 * s.b0 * s.b2 * c2;
    const double den = 1 + s.a1 * s.a1 + s.a2 * s.a2 + 2 * (s.a1 + s.a1 * s.a2) * c1 + 2 * s.a2 * c2;
    return 10 * std::log10(std::max(num, 1e-300) / std::max(den, 1e-300));
}

Biquad GraphicEqDesign::filter(int band, double gainDb) const noexcept
{
    const double a = std::pow(10.0, gainDb / 40);
    const double alpha = alpha_[band];
    const double a0 = 1 + alpha / a;
    Biquad s;
    s.b0 = (1 + alpha * a) / a0;
    s.b1 = -2 * cosW0_[band] / a0;
    s.b2 = (1 - alpha * a) / a0;
    s.a1 = s.b1;
    s.a2 = (1 - alpha / a) / a0;
    return s;
}

BandGains GraphicEqDesign::solve(const BandGains& settings) const noexcept
{
    // Targets: the settings at the centres and their means at the midpoints between neighbours.
    std::array<double, kPoints> target{};
    for (int i = 0; i < kBands; ++i)
        target[i] = settings[i];
    for (int i = 0; i + 1 < kBands; ++i)
        target[kBands + i] = (settings[i] + settings[i + 1]) / 2;

    BandGains gains{};
    PointMatrix m = protoInteraction_;
    for (int pass = 0;; ++pass) {
        BandGains next{};
        if (!leastSquares(m, target, weight_, next))
            break;
        gains = next;
        for (auto& g : gains)
            g = std::clamp(g, -kMaxFilterGainDb, kMaxFilterGainDb);
        if (pass == kRefinements)
            break;
        m = protoInteraction_;
        for (int j = 0; j < kBands; ++j) {
            if (std::fabs(gains[j]) < 0.01 || kBandCentres[j] >= kHighestShaped * fs_)
                continue;
            const Biquad s = filter(j, gains[j]);
            for (int i = 0; i < kPoints; ++i)
                m[i][j] = pointDb(s, i) / gains[j];
        }
    }
    return gains;
}

double GraphicEqDesign::responseDb(const BandGains& filterGains, double f) const noexcept
{
    double db = 0;
    for (int j = 0; j < kBands; ++j)
        db += magnitudeDb(filter(j, filterGains[j]), f, fs_);
    return db;
}
