#pragma once

#include <QString>
#include <QtGlobal>

#include <expected>
#include <memory>
#include <span>

struct soxr;

// Streams 16-bit mono samples from one rate to another through libsoxr,
// which, unlike libsamplerate (at most 256 times up or down), converts any
// two rates a bank and a device can have: 1 Hz to 48000 Hz is 48000 times.
// It holds only its filter's state, whatever the length of the sound.
class RateConverter {
public:
    struct Step {
        qsizetype consumed = 0;
        qsizetype produced = 0;
    };

    static std::expected<RateConverter, QString> Make(int inputRate, int outputRate);

    // Converts from the front of `input` into `output`. Once the sound has
    // ended, `input` empty and `ended` set bring out what the filter still
    // holds, until a step produces nothing.
    std::expected<Step, QString> Convert(std::span<const qint16> input, bool ended, std::span<qint16> output);

private:
    struct Deleter {
        void operator()(soxr* converter) const;
    };

    explicit RateConverter(soxr* converter) : converter(converter) {}

    std::unique_ptr<soxr, Deleter> converter;
};
