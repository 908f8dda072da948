// A smooth peak limiter without look-ahead. The frame peak is held as long as the level stays near
// it and for 25 ms after (longer than half a period of any bass note, so the gain does not pump
// within a waveform), then decays with a 150 ms time constant; the gain follows the held peak down within
// about a millisecond and up as the held peak decays. A soft knee then bends everything above 0.9 smoothly
// towards, but never past, full scale: it catches the first millisecond of a new peak that the gain has not
// caught yet. There is no hard clip anywhere.
#pragma once

#include <cmath>

class Limiter
{
public:
    static constexpr double kKnee = 0.9;

    void setSampleRate(double fs) noexcept
    {
        attack_ = 1 - std::exp(-1 / (0.001 * fs));
        decay_ = std::exp(-1 / (0.150 * fs));
        holdFrames_ = unsigned(0.025 * fs);
    }
    void reset() noexcept
    {
        gain_ = 1;
        held_ = 0;
        holdLeft_ = 0;
    }
    double gain() const noexcept { return gain_; }

    // Updates the envelope with the peak of one frame; returns the gain for that frame.
    double next(double peak) noexcept
    {
        if (peak >= held_) {
            held_ = peak;
            holdLeft_ = holdFrames_;
        } else if (peak >= 0.9 * held_) {
            holdLeft_ = holdFrames_; // the level goes on: keep holding it
        } else if (holdLeft_ > 0) {
            --holdLeft_;
        } else {
            held_ = std::fmax(peak, held_ * decay_);
        }
        if (held_ * gain_ > kKnee)
            gain_ += (kKnee / held_ - gain_) * attack_;
        else if (gain_ < 1)
            gain_ = held_ > kKnee ? kKnee / held_ : 1.0;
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
    double held_ = 0;
    unsigned holdLeft_ = 0, holdFrames_ = 1200;
    double attack_ = 0.02;
    double decay_ = 0.9999;
};
