#include "pitch/fourier_transform.h"

#include <numbers>
#include <utility>

void FourierTransform::Forward(std::vector<std::complex<double>>& values) { Transform(values, false); }

void FourierTransform::Inverse(std::vector<std::complex<double>>& values)
{
    Transform(values, true);
    const double scale = 1.0 / double(values.size());
    for (auto& value : values)
        value *= scale;
}

void FourierTransform::Prepare(std::size_t size)
{
    if (twiddles_.size() == size / 2)
        return;
    twiddles_.resize(size / 2);
    for (std::size_t k = 0; k < size / 2; ++k)
        twiddles_[k] = std::polar(1.0, -2 * std::numbers::pi * double(k) / double(size));
}

void FourierTransform::Transform(std::vector<std::complex<double>>& values, bool inverse)
{
    const std::size_t size = values.size();
    if (size < 2)
        return;
    Prepare(size);
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::size_t step = size / length;
        for (std::size_t start = 0; start < size; start += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> twiddle = inverse ? std::conj(twiddles_[k * step]) : twiddles_[k * step];
                const std::complex<double> odd = values[start + k + length / 2] * twiddle;
                values[start + k + length / 2] = values[start + k] - odd;
                values[start + k] += odd;
            }
        }
    }
}
