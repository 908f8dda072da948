// Fitting the eleven sliders to a curve: the band positions whose played curve (the engine's own,
// GraphicEqDesign::playedDb at 48 kHz) follows the curve most closely from 20 Hz to 10 kHz, the overall
// level left free, and the gain slider set so that the result never rises above 0 dB. Widget-free.
#pragma once

#include "eq_design.h"
#include "store/eqtext.h"

#include <array>
#include <vector>

namespace presetfit
{

using Positions = eqtext::Positions; // the gain slider, then the bands; 0..24, 12 is 0 dB

// The frequencies a fit is judged at: 128 points spaced evenly over log frequency from 20 Hz to
// 10 kHz, then a few up to 20 kHz that count for little (they keep the top bands near the target).
const std::vector<double>& fitFrequencies();

// The frequencies the played curve is kept at or below 0 dB at: 20 Hz to 20 kHz, and the band centres.
const std::vector<double>& audibleFrequencies();

struct Fit {
    Positions positions{};
    double deviationDb = 0; // RMS deviation from the target, 20 Hz to 10 kHz, the level left free
};

class Fitter
{
public:
    Fitter();

    // The sliders for a target given in dB at each of fitFrequencies(); fileLevelDb is the level the
    // target's own source plays its curve at (a preset's preamp), which the gain slider follows where it
    // can: the bands then carry the rest of the curve's level, as in the source.
    Fit fit(const std::vector<double>& targetDb, double fileLevelDb = 0) const;

    // The RMS deviation of the bands' played curve from the target from 20 Hz to 10 kHz, the level
    // left free.
    double deviationDb(const BandGains& bands, const std::vector<double>& targetDb) const;

    // The curve the positions play (gain slider included) at each frequency, in dB.
    std::vector<double> playedDb(const Positions& positions, const std::vector<double>& hz) const;

    const GraphicEqDesign& design() const { return design_; }

private:
    GraphicEqDesign design_;
};

} // namespace presetfit
