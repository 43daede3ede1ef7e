/*
 * Computes power spectra of real values and their autocorrelations through complex transforms of
 * half the size. PowerSpectrum packs its input into half_, runs Forward and separates the result
 * into power; Autocorrelation takes such a power vector, fills half_ anew and runs Inverse. Both
 * directions go through Transform and differ there only in conjugated twiddles. As half_ is
 * scratch space for both methods, two threads must not share one object.
 */
#include "pitch/fourier_transform.h"

#include <map>
#include <numbers>
#include <utility>

namespace {

// exp(-2πik / size) for k below size / 2.
const std::vector<std::complex<double>>& Twiddles(std::size_t size)
{
    // Adding a size to a std::map leaves references to its other entries valid, so callers may
    // keep theirs.
    thread_local std::map<std::size_t, std::vector<std::complex<double>>> made;
    std::vector<std::complex<double>>& twiddles = made[size];
    if (twiddles.empty()) {
        twiddles.resize(size / 2);
        for (std::size_t k = 0; k < size / 2; ++k)
            twiddles[k] = std::polar(1.0, -2 * std::numbers::pi * double(k) / double(size));
    }
    return twiddles;
}

}  // namespace

void FourierTransform::Forward(std::vector<std::complex<double>>& values)
{
    Transform(values, false);
}

void FourierTransform::Inverse(std::vector<std::complex<double>>& values)
{
    Transform(values, true);
    const double scale = 1.0 / double(values.size());
    for (auto& value : values)
        value *= scale;
}

void FourierTransform::Transform(std::vector<std::complex<double>>& values, bool inverse)
{
    const std::size_t size = values.size();
    if (size < 2)
        return;
    const std::vector<std::complex<double>>& twiddles = Twiddles(size);
    // j counts along with i but with its bits reversed: for size 8, i = 1, 2, 3 gives j = 4, 2, 6.
    // Swapping only when i < j moves each pair once; a second swap would undo it.
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        // One table serves every length: for size 8 and length 4 the step is 2, so k = 1 reads
        // twiddles[2], which is -i.
        const std::size_t step = size / length;
        for (std::size_t start = 0; start < size; start += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> twiddle = inverse ? std::conj(twiddles[k * step]) : twiddles[k * step];
                const std::complex<double> odd = values[start + k + length / 2] * twiddle;
                values[start + k + length / 2] = values[start + k] - odd;
                values[start + k] += odd;
            }
        }
    }
}

// The even values as the real parts and the odd ones as the imaginary
// parts of one transform of half the size, then parted again.
void FourierTransform::PowerSpectrum(std::span<const double> values, std::size_t size, std::vector<double>& power)
{
    const std::size_t half = size / 2;
    half_.assign(half, {});
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 2 == 0)
            half_[i / 2].real(values[i]);
        else
            half_[i / 2].imag(values[i]);
    }
    Forward(half_);
    const std::vector<std::complex<double>>& twiddles = Twiddles(size);
    power.resize(half + 1);
    for (std::size_t k = 0; k < half; ++k) {
        // half_[k] is even + i * odd and this mirror is even - i * odd; the remainder makes 0 its
        // own mirror.
        const std::complex<double> mirror = std::conj(half_[(half - k) % half]);
        const std::complex<double> even = (half_[k] + mirror) * 0.5;
        const std::complex<double> odd = (half_[k] - mirror) * std::complex<double>(0, -0.5);
        power[k] = std::norm(even + twiddles[k] * odd);
        // At k = half the twiddle is -1, and even and odd repeat their values from 0.
        if (k == 0)
            power[half] = std::norm(even - odd);
    }
}

// The inverse of PowerSpectrum's parting: a real, even spectrum gives the
// even lags as the real parts and the odd ones as the imaginary parts.
void FourierTransform::Autocorrelation(const std::vector<double>& power, std::vector<double>& correlation)
{
    const std::size_t half = power.size() - 1;
    const std::vector<std::complex<double>>& twiddles = Twiddles(2 * half);
    half_.resize(half);
    for (std::size_t k = 0; k < half; ++k) {
        // By symmetry power[half - k] is also the power at k + half. The 0.5 here and the 1 / half
        // in Inverse together give the full size's scale.
        const double even = (power[k] + power[half - k]) * 0.5;
        const std::complex<double> odd = (power[k] - power[half - k]) * 0.5 * std::conj(twiddles[k]);
        half_[k] = even + std::complex<double>(0, 1) * odd;
    }
    Inverse(half_);
    correlation.resize(2 * half);
    for (std::size_t n = 0; n < half; ++n) {
        correlation[2 * n] = half_[n].real();
        correlation[2 * n + 1] = half_[n].imag();
    }
}
