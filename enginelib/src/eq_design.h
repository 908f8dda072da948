// Filter design of the ten-band graphic equalizer.
//
// What the sliders promise is a curve: over log frequency, a monotone (shape-preserving) cubic through
// the ten band points (band centre, slider dB), held at the 70 Hz slider's value below 70 Hz and at the
// 16 kHz slider's value above 16 kHz. targetDb() is that curve.
//
// The equalizer draws it with a cascade of second-order sections on a finer grid than the ten bands
// (peaking sections, a low shelf and a high shelf) plus one broadband level. solve() finds the section
// gains whose combined response in decibels comes closest to the curve, in the least-squares sense, at
// a fixed set of design points: it measures how much each section contributes at every point per
// decibel of its gain (the interaction matrix), solves, and repeats with the matrix taken at the gains
// just found, since a section's shape changes with its gain. Everything here is allocation-free, so a
// new setting can be designed on the audio thread.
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

// The response the band settings ask for at frequency f (Hz), in decibels.
double targetDb(const BandGains& settings, double f) noexcept;

// A second-order section normalised to a0 = 1: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Magnitude in decibels of a section at frequency f (Hz) for sample rate fs.
double magnitudeDb(const Biquad& s, double f, double fs) noexcept;

// The second-order sections of the cascade: two shelves and 22 peaking sections.
constexpr int kSections = 24;
using SectionGains = std::array<double, kSections>; // decibels, one per section

// A designed setting: a broadband level and the gain of every section.
struct EqDesign {
    double levelDb = 0;
    SectionGains gains{};
};

class GraphicEqDesign
{
public:
    explicit GraphicEqDesign(double sampleRate) noexcept;

    double sampleRate() const noexcept { return fs_; }

    // Section k at the given gain (0 dB gives a section that passes the signal unchanged).
    Biquad section(int k, double gainDb) const noexcept;

    // The level and section gains that come closest to targetDb(settings).
    EqDesign solve(const BandGains& settings) const noexcept;

    // Combined magnitude (dB) of the level and the sections at frequency f.
    double responseDb(const EqDesign& design, double f) const noexcept;
    // The same at each of count frequencies, with every section designed once.
    void responseDb(const EqDesign& design, const double* hz, double* db, int count) const noexcept;

    // The curve the equalizer plays for the band settings, relative to its gain slider:
    // responseDb(solve(settings)) at each of count frequencies. Whatever fits sliders to a curve uses
    // this, so that it fits what is heard.
    void playedDb(const BandGains& settings, const double* hz, double* db, int count) const noexcept;

    // The largest gain a single section is given.
    static constexpr double kMaxSectionGainDb = 40.0;

    // Design points: log-spaced from 20 Hz to the highest shaped frequency, then the band centres.
    static constexpr int kGridPoints = 100;
    static constexpr int kPoints = kGridPoints + kBands;
    // Sections and points from this fraction of the sample rate up are beyond reach (a high shelf
    // still shapes what lies below it).
    static constexpr double kHighestShaped = 0.45;

private:
    double pointDb(const Biquad& s, int point) const noexcept;
    double sectionFrequency(int k) const noexcept;

    double fs_;
    std::array<bool, kSections> shaped_{};             // the section can be used at this rate
    std::array<double, kPoints> pointHz_{}, weight_{}; // per point: frequency, weight in the fit
    std::array<double, kPoints> cos1_{}, cos2_{};      // per point: cos w, cos 2w
    // [point][section]: dB at the point per dB of the section's gain, at the prototype gain.
    std::array<std::array<double, kSections>, kPoints> protoInteraction_{};
};
