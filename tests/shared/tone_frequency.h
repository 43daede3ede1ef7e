#pragma once

// The frequency of a pure tone, measured exactly enough to tell cents: the
// time between its first and last rising zero crossing, each placed between
// two points by straight interpolation, over the crossings between them.

#include <cmath>
#include <vector>

inline double ToneFrequency(const std::vector<float>& points, int rate, double fromSecond, double toSecond)
{
    const std::size_t from = std::size_t(fromSecond * rate);
    const std::size_t to = std::min(points.size(), std::size_t(toSecond * rate));
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t k = from + 1; k < to; ++k) {
        if (points[k - 1] < 0 && points[k] >= 0) {
            const double at = double(k - 1) + points[k - 1] / (points[k - 1] - points[k]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * rate / (last - first);
}

// How far `measured` is from `expected`, in cents.
inline double CentsBetween(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

// The frequency of MIDI key `key` (69 is A4, 440 Hz).
inline double KeyFrequency(double key)
{
    return 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
}
