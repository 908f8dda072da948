#include "profiles/presetfit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace presetfit
{
namespace
{

constexpr double kSampleRate = 48000;
constexpr int kFitPoints = 128;
constexpr double kFitLow = 20, kFitHigh = 10000;
// Above the fitted range the bands follow the target loosely, so that they neither wander off nor
// zigzag (the fit would otherwise use their faint reach below 10 kHz): points up to 20 kHz that
// count this much each against a point of the fitted range.
constexpr int kAbovePoints = 12;
constexpr double kAboveWeight = 0.1;
constexpr int kRange = 12; // a slider reaches 12 dB either way
// The played curve may pass the highest band's value by this much (the filters' ripple: typically
// below 0.1 dB for a smooth setting) before the gain slider is lowered one more step for it.
constexpr double kRippleDb = 0.1;

std::vector<double> logSpaced(double low, double high, int count)
{
    std::vector<double> hz(count);
    for (int i = 0; i < count; ++i)
        hz[i] = low * std::pow(high / low, double(i) / (count - 1));
    return hz;
}

using Bands = std::array<int, kBands>;

BandGains gainsOf(const Bands& bands)
{
    BandGains gains{};
    for (int i = 0; i < kBands; ++i)
        gains[i] = bands[i];
    return gains;
}

// The weight of each fit frequency, summing to 1.
const std::vector<double>& weights()
{
    static const std::vector<double> w = [] {
        std::vector<double> w(kFitPoints, 1.0);
        w.resize(kFitPoints + kAbovePoints, kAboveWeight);
        const double sum = std::accumulate(w.begin(), w.end(), 0.0);
        for (double& x : w)
            x /= sum;
        return w;
    }();
    return w;
}

// The difference of the played curve from the target: over the fitted range, its mean and its RMS
// around that mean; over every fit frequency, the weighted mean and the weighted RMS around it (what
// the search minimises).
struct Residual {
    double mean = 0;
    double rms = 0;
    double weightedMean = 0;
    double weightedRms = 0;
};

Residual residual(const GraphicEqDesign& design, const BandGains& gains, const std::vector<double>& target,
                  std::vector<double>& scratch)
{
    const std::vector<double>& hz = fitFrequencies();
    const std::vector<double>& w = weights();
    scratch.resize(hz.size());
    design.playedDb(gains, hz.data(), scratch.data(), int(hz.size()));
    Residual r;
    for (std::size_t i = 0; i < hz.size(); ++i) {
        scratch[i] = target[i] - scratch[i];
        r.weightedMean += w[i] * scratch[i];
        if (i < kFitPoints)
            r.mean += scratch[i] / kFitPoints;
    }
    double sum = 0, weighted = 0;
    for (std::size_t i = 0; i < hz.size(); ++i) {
        weighted += w[i] * (scratch[i] - r.weightedMean) * (scratch[i] - r.weightedMean);
        if (i < kFitPoints)
            sum += (scratch[i] - r.mean) * (scratch[i] - r.mean);
    }
    r.rms = std::sqrt(sum / kFitPoints);
    r.weightedRms = std::sqrt(weighted);
    return r;
}

// Solves the small symmetric system a x = b in place (Gaussian elimination, partial pivoting).
template <std::size_t N>
bool solveSmall(std::array<std::array<double, N>, N> a, std::array<double, N> b, std::array<double, N>& x)
{
    for (std::size_t c = 0; c < N; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < N; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        if (std::fabs(a[p][c]) < 1e-12)
            return false;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (std::size_t r = c + 1; r < N; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < N; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (std::size_t r = N; r-- > 0;) {
        double s = b[r];
        for (std::size_t k = r + 1; k < N; ++k)
            s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return true;
}

class Search
{
public:
    Search(const GraphicEqDesign& design, const std::vector<double>& target)
        : design_(design), target_(target)
    {
    }

    // What a setting costs.
    double cost(const Bands& bands)
    {
        return residual(design_, gainsOf(bands), target_, scratch_).weightedRms;
    }

    // A continuous setting near the best: Gauss-Newton steps on the played curve, from the target
    // read at the band centres.
    BandGains continuous()
    {
        const std::vector<double>& hz = fitFrequencies();
        BandGains s{};
        for (int i = 0; i < kBands; ++i) {
            const auto at = std::lower_bound(hz.begin(), hz.end(), kBandCentres[i]);
            s[i] = target_[std::min<std::size_t>(at - hz.begin(), hz.size() - 1)];
        }
        centre(s);
        const int n = int(hz.size());
        std::vector<double> base(n), moved(n);
        std::vector<std::array<double, kBands>> jacobian(n);
        for (int step = 0; step < 4; ++step) {
            design_.playedDb(s, hz.data(), base.data(), n);
            for (int k = 0; k < kBands; ++k) {
                BandGains t = s;
                t[k] += 1;
                design_.playedDb(t, hz.data(), moved.data(), n);
                for (int i = 0; i < n; ++i)
                    jacobian[i][k] = moved[i] - base[i];
            }
            // The level is free: take the mean out of every column and of the residual.
            const std::vector<double>& w = weights();
            std::array<double, kBands> columnMean{};
            double residualMean = 0;
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < kBands; ++k)
                    columnMean[k] += w[i] * jacobian[i][k];
                residualMean += w[i] * (target_[i] - base[i]);
            }
            std::array<std::array<double, kBands>, kBands> normal{};
            std::array<double, kBands> rhs{}, delta{};
            for (int i = 0; i < n; ++i) {
                const double r = target_[i] - base[i] - residualMean;
                for (int a = 0; a < kBands; ++a) {
                    const double ja = w[i] * (jacobian[i][a] - columnMean[a]);
                    rhs[a] += ja * r;
                    for (int b = 0; b < kBands; ++b)
                        normal[a][b] += ja * (jacobian[i][b] - columnMean[b]);
                }
            }
            for (int k = 0; k < kBands; ++k)
                normal[k][k] += 1e-4; // small steps where a band barely shows
            if (!solveSmall(normal, rhs, delta))
                break;
            for (int k = 0; k < kBands; ++k)
                s[k] += delta[k];
            centre(s);
        }
        return s;
    }

    // The integer settings within one step of a continuous one (3^10 of them), judged on the played
    // curve taken as linear around it; the few best of those judged on the played curve itself.
    Bands nearestIntegers(const BandGains& s)
    {
        const std::vector<double>& hz = fitFrequencies();
        const std::vector<double>& w = weights();
        const int n = int(hz.size());
        std::vector<double> base(n), moved(n);
        design_.playedDb(s, hz.data(), base.data(), n);
        Bands centre{};
        for (int k = 0; k < kBands; ++k)
            centre[k] = int(std::lround(s[k]));
        // v[k][d]: how the curve moves, level taken out, when band k is set to centre + d - 1 instead
        // of s; r: the target less the curve at s, level taken out.
        std::array<std::array<std::vector<double>, 3>, kBands> v;
        for (int k = 0; k < kBands; ++k) {
            BandGains t = s;
            t[k] += 1;
            design_.playedDb(t, hz.data(), moved.data(), n);
            for (int d = 0; d < 3; ++d) {
                const double step = centre[k] + d - 1 - s[k];
                std::vector<double>& col = v[k][d];
                col.resize(n);
                double mean = 0;
                for (int i = 0; i < n; ++i)
                    mean += w[i] * (col[i] = (moved[i] - base[i]) * step);
                for (double& x : col)
                    x -= mean;
            }
        }
        std::vector<double> r(n);
        double mean = 0;
        for (int i = 0; i < n; ++i)
            mean += w[i] * (r[i] = target_[i] - base[i]);
        for (double& x : r)
            x -= mean;
        const auto dot = [n, &w](const std::vector<double>& a, const std::vector<double>& b) {
            double sum = 0;
            for (int i = 0; i < n; ++i)
                sum += w[i] * a[i] * b[i];
            return sum;
        };
        // |r - sum v|^2 = |r|^2 - 2 sum r.v + sum sum v.v, from these products.
        std::array<std::array<double, 3>, kBands> rv{};
        std::array<std::array<std::array<std::array<double, 3>, kBands>, 3>, kBands> vv{};
        for (int k = 0; k < kBands; ++k)
            for (int d = 0; d < 3; ++d) {
                rv[k][d] = dot(r, v[k][d]);
                for (int l = 0; l <= k; ++l)
                    for (int e = 0; e < 3; ++e)
                        vv[k][d][l][e] = dot(v[k][d], v[l][e]);
            }
        constexpr std::size_t kKept = 24;
        std::vector<std::pair<double, Bands>> kept; // the best found, by their linear cost
        std::array<int, kBands> pick{};
        const auto walk = [&](const auto& self, int k, double cost) -> void {
            if (k == kBands) {
                if (kept.size() == kKept && cost >= kept.back().first)
                    return;
                Bands b{};
                for (int i = 0; i < kBands; ++i)
                    b[i] = std::clamp(centre[i] + pick[i] - 1, -kRange, kRange);
                const auto at = std::upper_bound(kept.begin(), kept.end(), cost,
                                                 [](double c, const auto& e) { return c < e.first; });
                kept.insert(at, {cost, b});
                if (kept.size() > kKept)
                    kept.pop_back();
                return;
            }
            for (int d = 0; d < 3; ++d) {
                pick[k] = d;
                double add = -2 * rv[k][d] + vv[k][d][k][d];
                for (int l = 0; l < k; ++l)
                    add += 2 * vv[k][d][l][pick[l]];
                self(self, k + 1, cost + add);
            }
        };
        walk(walk, 0, 0.0);
        Bands best = centre;
        double bestCost = 1e300;
        for (const auto& [linear, bands] : kept) {
            const double c = cost(bands);
            if (c < bestCost) {
                bestCost = c;
                best = bands;
            }
        }
        return best;
    }

    // From a start, moves of one step on one band, on two bands, and on a run of neighbouring bands,
    // each taken as soon as it is better, until none is.
    Bands descend(Bands bands)
    {
        double best = cost(bands);
        for (;;) {
            bool moved = false;
            auto tryMove = [&](const Bands& candidate) {
                for (int v : candidate)
                    if (v < -kRange || v > kRange)
                        return;
                const double c = cost(candidate);
                if (c < best - 1e-9) {
                    best = c;
                    bands = candidate;
                    moved = true;
                }
            };
            for (int i = 0; i < kBands; ++i)
                for (int di : {-1, 1}) {
                    Bands one = bands;
                    one[i] += di;
                    tryMove(one);
                    for (int j = i + 1; j < kBands; ++j)
                        for (int dj : {-1, 1}) {
                            Bands two = one;
                            two[j] += dj;
                            tryMove(two);
                        }
                    for (int j = i + 2; j < kBands; ++j) {
                        Bands run = bands;
                        for (int k = i; k <= j; ++k)
                            run[k] += di;
                        tryMove(run);
                    }
                }
            if (!moved)
                return bands;
        }
    }

private:
    // Keeps a setting's spread within the sliders' reach, about the middle of its range.
    static void centre(BandGains& s)
    {
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        const double mid = (*lo + *hi) / 2;
        for (double& v : s)
            v = std::clamp(v - mid, -double(kRange), double(kRange));
    }

    const GraphicEqDesign& design_;
    const std::vector<double>& target_;
    std::vector<double> scratch_;
};

} // namespace

const std::vector<double>& fitFrequencies()
{
    static const std::vector<double> hz = [] {
        std::vector<double> all = logSpaced(kFitLow, kFitHigh, kFitPoints);
        const std::vector<double> above = logSpaced(kFitHigh, 20000, kAbovePoints + 1);
        all.insert(all.end(), above.begin() + 1, above.end());
        return all;
    }();
    return hz;
}

const std::vector<double>& audibleFrequencies()
{
    static const std::vector<double> hz = [] {
        std::vector<double> all = logSpaced(20, 20000, 240);
        all.insert(all.end(), kBandCentres.begin(), kBandCentres.end());
        return all;
    }();
    return hz;
}

Fitter::Fitter() : design_(kSampleRate) {}

double Fitter::deviationDb(const BandGains& bands, const std::vector<double>& targetDb) const
{
    std::vector<double> scratch;
    return residual(design_, bands, targetDb, scratch).rms;
}

std::vector<double> Fitter::playedDb(const Positions& positions, const std::vector<double>& hz) const
{
    BandGains gains{};
    for (int i = 0; i < kBands; ++i)
        gains[i] = positions[i + 1] - 12;
    std::vector<double> db(hz.size());
    design_.playedDb(gains, hz.data(), db.data(), int(hz.size()));
    for (double& d : db)
        d += positions[0] - 12;
    return db;
}

Fit Fitter::fit(const std::vector<double>& targetDb, double fileLevelDb) const
{
    Search search(design_, targetDb);
    const Bands bands = search.descend(search.nearestIntegers(search.continuous()));

    // The level: the target's own (its mean difference from the bands' curve), lowered where the
    // result would rise above 0 dB, in whole steps; the bands keep the level the source gave them.
    std::vector<double> scratch;
    const BandGains gains = gainsOf(bands);
    const Residual r = residual(design_, gains, targetDb, scratch);
    const std::vector<double>& audible = audibleFrequencies();
    std::vector<double> curve(audible.size());
    design_.playedDb(gains, audible.data(), curve.data(), int(audible.size()));
    const double highest = *std::max_element(curve.begin(), curve.end());
    const int total = std::min(int(std::lround(r.mean)), int(std::floor(-highest + kRippleDb)));
    const auto [lo, hi] = std::minmax_element(bands.begin(), bands.end());
    const int lowestShift = -kRange - *lo, highestShift = kRange - *hi;
    const auto clampShift = [&](int k) { return std::clamp(k, lowestShift, highestShift); };
    int shift = clampShift(int(std::lround(r.mean - fileLevelDb)));
    int gain = total - shift;
    if (gain < -kRange || gain > kRange) {
        gain = std::clamp(gain, -kRange, kRange);
        shift = clampShift(total - gain);
    }

    Fit fit;
    fit.positions[0] = 12 + gain;
    for (int i = 0; i < kBands; ++i)
        fit.positions[i + 1] = std::clamp(12 + bands[i] + shift, 0, 24);
    fit.deviationDb = r.rms;
    return fit;
}

} // namespace presetfit
