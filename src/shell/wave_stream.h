#pragma once

#include "shell/rate_converter.h"
#include "shell/wave_layout.h"

#include <QAudioFormat>
#include <QIODevice>

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The sound data of a WAV file as a sink of `format` reads it: read from
// the file strictly forward in small blocks, converted to the sink's rate,
// channels and sample type on the way, so a sample of any length plays in
// the same little memory. It ends with a moment of silence, so a sink
// stopped as soon as it runs dry cuts off nothing of the sound.
class WaveStream final : public QIODevice {
public:
    // The most samples read from the file or handed on at a time.
    static constexpr qsizetype BlockSamples = 16384;
    // The silence after the sound lasts a second divided by this: a quarter
    // of a second, longer than the buffer a sink is granted (about 150 ms),
    // which may still hold the sound's end when the sink first runs dry.
    static constexpr int ClosingSilenceDivisor = 4;

    // `file` is open and `layout` was read from it; `format` holds 16-bit
    // or float samples.
    static std::expected<std::unique_ptr<WaveStream>, QString>
    Open(std::unique_ptr<QIODevice> file, const WaveLayout& layout, const QAudioFormat& format);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    WaveStream(std::unique_ptr<QIODevice> file, const WaveLayout& layout, const QAudioFormat& format,
               std::optional<RateConverter> converter);

    qsizetype NextSamples(std::span<qint16> samples);
    qsizetype ConvertedSamples(std::span<qint16> samples);
    qsizetype FileSamples(std::span<qint16> samples);
    void WriteFrames(std::span<const qint16> samples, char* data) const;

    std::unique_ptr<QIODevice> file;
    QAudioFormat format;
    std::optional<RateConverter> converter;
    qint64 fileSamplesLeft;
    qint64 silenceLeft;
    bool soundEnded = false;
    // Samples read from the file that the converter has not taken yet.
    std::vector<qint16> input;
    qsizetype inputTaken = 0;
    std::vector<qint16> output;
};
