#pragma once

#include <complex>
#include <span>
#include <vector>

// An in-place radix-2 fast Fourier transform, and the power spectrum and
// autocorrelation of real values through one of half their size. The
// twiddle factors of each size are made once per thread, as analyses come
// one after another at a few sizes.
class FourierTransform {
public:
    // values.size() must be a power of two.
    void Forward(std::vector<std::complex<double>>& values);
    void Inverse(std::vector<std::complex<double>>& values);

    // The power |X[k]|² of `values`, padded with zeros to `size` (a power
    // of two of at least 4 and of values.size()), for k from 0 to size / 2.
    void PowerSpectrum(std::span<const double> values, std::size_t size, std::vector<double>& power);
    // The autocorrelation (the inverse transform) of `size` values whose
    // spectrum is `power` (from PowerSpectrum, of size / 2 + 1 values),
    // for lags 0 to size - 1.
    void Autocorrelation(const std::vector<double>& power, std::vector<double>& correlation);

private:
    void Transform(std::vector<std::complex<double>>& values, bool inverse);

    std::vector<std::complex<double>> half_;
};
