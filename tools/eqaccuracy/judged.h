// The frequencies the equalizer's response is judged at: 200 log-spaced points from 20 Hz to 20 kHz,
// or to 0.45 of the sample rate if that is lower.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

inline std::vector<double> judgedFrequencies(double fs)
{
    const double top = std::min(20000.0, 0.45 * fs);
    std::vector<double> f(200);
    for (int i = 0; i < 200; ++i)
        f[std::size_t(i)] = 20 * std::pow(top / 20, i / 199.0);
    return f;
}
