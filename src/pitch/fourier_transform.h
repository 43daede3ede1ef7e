#pragma once

#include <complex>
#include <vector>

// An in-place radix-2 fast Fourier transform. It keeps the twiddle factors
// of the last size it was used at, as one analysis uses one size throughout.
class FourierTransform {
public:
    // values.size() must be a power of two.
    void Forward(std::vector<std::complex<double>>& values);
    void Inverse(std::vector<std::complex<double>>& values);

private:
    void Transform(std::vector<std::complex<double>>& values, bool inverse);
    void Prepare(std::size_t size);

    std::vector<std::complex<double>> twiddles_;
};
