// A smooth peak limiter without look-ahead: a gain envelope that follows the frame peak down within
// about a millisecond and recovers over about 150 ms, followed by a soft knee that bends everything
// above 0.9 smoothly towards, but never past, full scale. The knee catches the first milliseconds of a
// new peak that the envelope has not caught yet; there is no hard clip anywhere.
#pragma once

#include <cmath>

class Limiter
{
public:
    static constexpr double kKnee = 0.9;

    void setSampleRate(double fs) noexcept
    {
        attack_ = 1 - std::exp(-1 / (0.001 * fs));
        release_ = 1 - std::exp(-1 / (0.150 * fs));
    }
    void reset() noexcept { gain_ = 1; }
    double gain() const noexcept { return gain_; }

    // Updates the envelope with the peak of one frame; returns the gain for that frame.
    double next(double peak) noexcept
    {
        const double loud = peak * gain_;
        if (loud > kKnee)
            gain_ += (kKnee / peak - gain_) * attack_;
        else if (gain_ < 1)
            gain_ =
                std::fmin(1.0, gain_ + (std::fmin(1.0, peak > 0 ? kKnee / peak : 1.0) - gain_) * release_);
        return gain_;
    }

    // The soft knee: identity up to kKnee, then a curve with the same slope at the knee that
    // approaches 1 without reaching it.
    static double knee(double v) noexcept
    {
        const double a = std::fabs(v);
        if (a <= kKnee)
            return v;
        const double u = (a - kKnee) / (1 - kKnee);
        return std::copysign(kKnee + (1 - kKnee) * u / (1 + u), v);
    }

private:
    double gain_ = 1;
    double attack_ = 0.02;
    double release_ = 0.0001;
};
