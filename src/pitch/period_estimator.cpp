#include "pitch/period_estimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// A peak of at least this share of the highest one is taken as the period:
// the shortest such lag, so a repetition at twice the period (which any
// periodic frame also shows) never wins over the period itself.
constexpr double PeakShare = 0.9;
// Peaks below this share of the highest are never taken, so they are left
// as the three points around them give them.
constexpr double SharpenedShare = 0.5;
// How many of the peaks are sharpened at most, the shortest lags first.
constexpr std::size_t SharpenedPeaks = 16;
// A frame whose highest peak stays below this repeats too little to have
// a pitch, however its peaks are measured.
constexpr double LeastSharpened = 0.5;

std::size_t PowerOfTwoFrom(std::size_t size)
{
    std::size_t power = 1;
    while (power < size)
        power <<= 1;
    return power;
}

}  // namespace

void PeriodEstimator::Correlate(std::span<const float> frame, int lags)
{
    const std::size_t length = frame.size();
    const double mean = std::accumulate(frame.begin(), frame.end(), 0.0) / double(length);
    centred_.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        centred_[i] = frame[i] - mean;
    transform_.PowerSpectrum(centred_, std::max<std::size_t>(4, PowerOfTwoFrom(2 * length)), power_);
    transform_.Autocorrelation(power_, correlation_);

    // The energy of the two parts compared at each lag, taken down one
    // sample at each end as the lag grows.
    double energy = 0;
    for (std::size_t i = 0; i < length; ++i)
        energy += 2 * (frame[i] - mean) * (frame[i] - mean);
    energy_.assign(lags, 0);
    difference_.assign(lags, 0);
    for (int lag = 0; lag < lags; ++lag) {
        if (lag > 0) {
            const double first = frame[lag - 1] - mean;
            const double last = frame[length - lag] - mean;
            energy -= first * first + last * last;
        }
        energy_[lag] = energy;
        difference_[lag] = energy > 1e-12 ? 2 * correlation_[lag] / energy : 0;
    }
}

// The top of the parabola through the three values around `index`.
PeriodEstimator::Peak PeriodEstimator::Interpolated(int index) const
{
    const double before = difference_[index - 1];
    const double at = difference_[index];
    const double after = difference_[index + 1];
    const double curvature = before - 2 * at + after;
    if (curvature >= 0)
        return {double(index), at};
    const double offset = 0.5 * (before - after) / curvature;
    return {index + offset, at - 0.25 * (before - after) * offset};
}

// A peak whose three points curve so sharply that their parabola may
// misjudge it: a cosine of a period under about 20 lags.
bool PeriodEstimator::IsNarrow(const Peak& peak) const
{
    const int index = int(std::lround(peak.lag));
    const double curvature = difference_[index - 1] - 2 * difference_[index] + difference_[index + 1];
    return -curvature > 0.1 * peak.value;
}

// The normalised square difference between whole lags, from the power
// spectrum: the frame is band-limited, so its autocorrelation is too.
double PeriodEstimator::DifferenceAt(double lag) const
{
    const std::size_t half = power_.size() - 1;
    const std::complex<double> step = std::polar(1.0, std::numbers::pi * lag / double(half));
    std::complex<double> turn = step;
    double correlation = power_[0];
    for (std::size_t k = 1; k < half; ++k) {
        correlation += 2 * power_[k] * turn.real();
        turn *= step;
    }
    correlation += power_[half] * std::cos(std::numbers::pi * lag);
    correlation /= double(2 * half);
    const int below = int(std::floor(lag));
    const double fraction = lag - below;
    const double energy = energy_[below] * (1 - fraction) + energy_[below + 1] * fraction;
    return energy > 1e-12 ? 2 * correlation / energy : 0;
}

// A peak placed and measured between the whole lags, at quarters of a lag
// and then on the parabola through the best three: three whole lags
// misjudge a narrow peak, as the high partials of a high note make, enough
// to pass over the period for a multiple of it.
PeriodEstimator::Peak PeriodEstimator::Sharpened(Peak peak) const
{
    const int centre = int(std::lround(peak.lag));
    if (centre < 2 || centre + 2 >= int(energy_.size()))
        return peak;
    // The highest whole lag is within half a lag of the top.
    constexpr int Steps = 4;
    constexpr int Reach = Steps / 2;
    std::array<double, 2 * Reach + 1> values{};
    for (int step = -Reach; step <= Reach; ++step)
        values[step + Reach] = step == 0 ? difference_[centre] : DifferenceAt(centre + double(step) / Steps);
    const int top = int(std::ranges::max_element(values.begin() + 1, values.end() - 1) - values.begin());
    const double before = values[top - 1], at = values[top], after = values[top + 1];
    const double curvature = before - 2 * at + after;
    double offset = 0, value = at;
    if (curvature < 0) {
        offset = 0.5 * (before - after) / curvature;
        value = at - 0.25 * (before - after) * offset;
    }
    if (value <= peak.value)
        return peak;
    return {centre + (top - Reach + offset) / Steps, value};
}

// The highest point of each stretch above zero after the first dip below
// it: the lags the frame may repeat at.
std::vector<PeriodEstimator::Peak> PeriodEstimator::Peaks(int shortestPeriod, int longestPeriod) const
{
    std::vector<Peak> peaks;
    int lag = 1;
    while (lag <= longestPeriod && difference_[lag] >= 0)
        ++lag;
    int top = -1;
    for (; lag <= longestPeriod; ++lag) {
        if (difference_[lag] > 0) {
            if (top < 0 || difference_[lag] > difference_[top])
                top = lag;
        } else if (top >= 0) {
            if (top >= shortestPeriod)
                peaks.push_back(Interpolated(top));
            top = -1;
        }
    }
    if (top >= shortestPeriod && top < longestPeriod)
        peaks.push_back(Interpolated(top));
    return peaks;
}

PeriodEstimate PeriodEstimator::Estimate(std::span<const float> frame, int shortestPeriod, int longestPeriod)
{
    const int longestLag = int(frame.size() / 2);
    longestPeriod = std::min(longestPeriod, longestLag - 1);
    shortestPeriod = std::max(shortestPeriod, 2);
    if (longestPeriod <= shortestPeriod)
        return {};
    Correlate(frame, longestLag + 1);
    std::vector<Peak> peaks = Peaks(shortestPeriod, longestPeriod);
    if (peaks.empty())
        return {};

    // Only the peaks up to the highest one can be taken, so only they are
    // sharpened; a frame that repeats this little is noise, and is left.
    const auto roughHighest = std::ranges::max_element(peaks, {}, &Peak::value);
    if (roughHighest->value >= LeastSharpened) {
        const double share = SharpenedShare * roughHighest->value;
        std::size_t sharpened = 0;
        for (auto peak = peaks.begin(); peak <= roughHighest && sharpened < SharpenedPeaks; ++peak) {
            if (peak->value >= share && IsNarrow(*peak)) {
                *peak = Sharpened(*peak);
                ++sharpened;
            }
        }
    }
    const double highest = std::ranges::max(peaks, {}, &Peak::value).value;
    if (highest <= 0)
        return {};
    const Peak chosen =
        *std::ranges::find_if(peaks, [&](const Peak& peak) { return peak.value >= PeakShare * highest; });
    return {RefinedPeriod(chosen.lag, longestLag), std::min(chosen.value, 1.0)};
}

// The peak at a multiple of the period, divided by that multiple: an error
// of a fraction of a sample in its place is divided too, which makes high
// notes (a period of a few samples) as exact as low ones. The multiple
// doubles step by step, so each step looks for its peak where the last one
// puts it to within a small part of a period.
double PeriodEstimator::RefinedPeriod(double period, int longestLag) const
{
    for (int multiple = 2; multiple * period < longestLag - 1; multiple *= 2) {
        const double expected = multiple * period;
        const int from = std::max(1, int(std::floor(expected - period / 4)));
        const int to = std::min(longestLag - 1, int(std::ceil(expected + period / 4)));
        int top = from;
        for (int lag = from; lag <= to; ++lag)
            if (difference_[lag] > difference_[top])
                top = lag;
        if (top == from || top == to)
            break;
        const Peak peak = Interpolated(top);
        if (peak.value < 0.5)
            break;
        period = peak.lag / multiple;
    }
    return period;
}
