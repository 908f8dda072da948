// Filter design of the ten-band graphic equalizer.
//
// Each band is a peaking filter at a fixed centre with a fixed, broad bandwidth. Broad filters overlap
// (12, 14 and 16 kHz lie very close), so a filter set to its own slider's gain would miss the slider by
// many decibels. solve() therefore finds the filter gains whose combined response matches the slider
// settings at the ten centre frequencies (and, with a lower weight, the mean of two neighbours at the
// midpoint between them): it measures how much each filter contributes at every such point (the
// interaction matrix), solves the weighted least-squares problem, and repeats with the matrix taken at
// the gains just found, since a filter's shape changes with its gain. Everything here is allocation-free.
#pragma once

#include <array>
#include <cstdint>

constexpr int kBands = 10;
constexpr std::array<double, kBands> kBandCentres = {70,   180,  320,   600,   1000,
                                                     3000, 6000, 12000, 14000, 16000};
using BandGains = std::array<double, kBands>; // decibels, one per band

// Decibels of a level byte: 0 is +12 dB, 12 is 0 dB, 24 (and anything above) is -12 dB.
inline double levelToDb(uint8_t level) noexcept
{
    return 12.0 - (level > 24 ? 24 : level);
}

// A second-order section normalised to a0 = 1: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Magnitude in decibels of a section at frequency f (Hz) for sample rate fs.
double magnitudeDb(const Biquad& s, double f, double fs) noexcept;

class GraphicEqDesign
{
public:
    explicit GraphicEqDesign(double sampleRate) noexcept;
    // The same bands with one bandwidth (octaves) for all, to compare designs.
    GraphicEqDesign(double sampleRate, double bandwidthOct) noexcept;

    double sampleRate() const noexcept { return fs_; }

    // The peaking filter of one band at the given gain (0 dB gives the identity section).
    Biquad filter(int band, double gainDb) const noexcept;

    // Filter gains whose combined response equals the settings at the band centres.
    BandGains solve(const BandGains& settings) const noexcept;

    // Combined magnitude (dB) of the ten filters with the given gains at frequency f.
    double responseDb(const BandGains& filterGains, double f) const noexcept;

    // The largest gain a single filter is given.
    static constexpr double kMaxFilterGainDb = 36.0;

    // The frequencies the design matches: the ten centres, then the nine midpoints between them.
    static constexpr int kPoints = 2 * kBands - 1;
    using PointMatrix = std::array<std::array<double, kBands>, kPoints>;

private:
    double pointDb(const Biquad& s, int point) const noexcept;

    double fs_;
    std::array<double, kBands> cosW0_{}, alpha_{};           // per band: cos of the centre, bandwidth term
    std::array<double, kPoints> cos1_{}, cos2_{}, weight_{}; // per point: cos w, cos 2w
    PointMatrix protoInteraction_{}; // [point][band]: dB at the point per dB of the band's gain
};
