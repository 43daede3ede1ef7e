#pragma once

#include "pitch/fourier_transform.h"

#include <span>
#include <vector>

// The period one frame repeats at and how clearly it repeats.
struct PeriodEstimate {
    double period = 0;   // in samples, with a fraction; 0 when the frame shows none
    double clarity = 0;  // the normalised square difference's peak, up to 1 for a strict repetition
};

// Finds the period of one frame with the normalised square difference
// function (McLeod's method): the frame's autocorrelation, taken through a
// Fourier transform, divided by the energy of the parts it compares.
class PeriodEstimator {
public:
    // Periods of shortestPeriod to longestPeriod samples are looked for.
    PeriodEstimate Estimate(std::span<const float> frame, int shortestPeriod, int longestPeriod);

private:
    struct Peak {
        double lag = 0;
        double value = 0;
    };

    void Correlate(std::span<const float> frame, int lags);
    std::vector<Peak> Peaks(int shortestPeriod, int longestPeriod) const;
    Peak Interpolated(int index) const;
    bool IsNarrow(const Peak& peak) const;
    Peak Sharpened(Peak peak) const;
    double DifferenceAt(double lag) const;
    double RefinedPeriod(double period, int longestLag) const;

    FourierTransform transform_;
    std::vector<double> centred_;      // the frame less its mean
    std::vector<double> power_;        // the frame's power spectrum, up to half the transform's size
    std::vector<double> correlation_;  // its autocorrelation at each lag
    std::vector<double> energy_;       // the energy of the two parts compared at each lag
    std::vector<double> difference_;   // the normalised square difference at each lag
};
