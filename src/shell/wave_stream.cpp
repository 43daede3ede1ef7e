/*
 * A sink's read reaches readData, which gets mono 16-bit samples from NextSamples, straight from
 * the file or through the converter, and has WriteFrames spread them over the sink's channels and
 * sample type. fileSamplesLeft counts down the sound, soundEnded switches to silence, and
 * silenceLeft counts that down until atEnd is true.
 */
#include "wave_stream.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Maps -32768 to -1.0 and 32767 to just under 1.0.
constexpr float Int16Scale = 32768.0F;

}  // namespace

std::expected<std::unique_ptr<WaveStream>, QString>
WaveStream::Open(std::unique_ptr<QIODevice> file, const WaveLayout& layout, const QAudioFormat& format)
{
    std::optional<RateConverter> converter;
    if (format.sampleRate() != layout.rate) {
        std::expected<RateConverter, QString> made = RateConverter::Make(layout.rate, format.sampleRate());
        if (!made)
            return std::unexpected(made.error());
        converter = std::move(*made);
    }
    // The only seek: every later read goes on from where the last one stopped.
    if (!file->seek(layout.dataOffset))
        return std::unexpected(QStringLiteral("its sound data cannot be read: ") + file->errorString());
    std::unique_ptr<WaveStream> stream(new WaveStream(std::move(file), layout, format, std::move(converter)));
    stream->open(QIODevice::ReadOnly);
    return stream;
}

// Halving the byte count drops an odd last byte. The silence is counted at the sink's rate because
// it is added after conversion: 12000 samples at 48000 Hz.
WaveStream::WaveStream(std::unique_ptr<QIODevice> file, const WaveLayout& layout, const QAudioFormat& format,
                       std::optional<RateConverter> converter)
    : file(std::move(file)), format(format), converter(std::move(converter)), fileSamplesLeft(layout.dataBytes / 2),
      silenceLeft(format.sampleRate() / ClosingSilenceDivisor)
{
}

bool WaveStream::atEnd() const
{
    return soundEnded && silenceLeft == 0 && QIODevice::bytesAvailable() == 0;
}

// For a sequential device the base class counts only its own buffer, so a block is promised until
// the end, whatever is really left: 16384 * 4 = 65536 bytes for 16-bit stereo.
qint64 WaveStream::bytesAvailable() const
{
    const qint64 ahead = atEnd() ? 0 : BlockSamples * format.bytesPerFrame();
    return ahead + QIODevice::bytesAvailable();
}

qint64 WaveStream::readData(char* data, qint64 maxSize)
{
    const qint64 frameBytes = format.bytesPerFrame();
    // Only whole frames are handed out: room for 10 bytes with 4-byte frames gives 2 frames, 8
    // bytes.
    const qsizetype wanted = qsizetype(std::min<qint64>(maxSize / frameBytes, BlockSamples));
    if (wanted <= 0)
        return 0;
    output.resize(size_t(wanted));
    const qsizetype made = NextSamples(std::span(output.data(), size_t(wanted)));
    WriteFrames(std::span(output.data(), size_t(made)), data);
    return made * frameBytes;
}

qint64 WaveStream::writeData(const char*, qint64)
{
    return -1;
}

qsizetype WaveStream::NextSamples(std::span<qint16> samples)
{
    if (!soundEnded) {
        const qsizetype made = converter ? ConvertedSamples(samples) : FileSamples(samples);
        if (made > 0)
            return made;
        // The silence starts in this same call, so the end of the sound never shows as an empty
        // read.
        soundEnded = true;
    }
    const qsizetype silence = qsizetype(std::min<qint64>(silenceLeft, qint64(samples.size())));
    std::fill_n(samples.begin(), silence, qint16(0));
    silenceLeft -= silence;
    return silence;
}

// At least one converted sample, or none once the converter has given out
// everything it holds; a slow sample takes many blocks before the first.
qsizetype WaveStream::ConvertedSamples(std::span<qint16> samples)
{
    for (;;) {
        // True once the file is used up, though `input` may still hold its last block. Only when
        // that is taken too does Convert get an empty input and bring out the filter's rest.
        const bool ended = fileSamplesLeft == 0;
        if (inputTaken == qsizetype(input.size()) && !ended) {
            input.resize(size_t(std::min<qint64>(fileSamplesLeft, BlockSamples)));
            input.resize(size_t(FileSamples(input)));
            inputTaken = 0;
            // Goes round again because this read may have brought fileSamplesLeft to 0, which
            // changes `ended`.
            continue;
        }
        const std::span<const qint16> rest = std::span<const qint16>(input).subspan(size_t(inputTaken));
        const std::expected<RateConverter::Step, QString> step = converter->Convert(rest, ended, samples);
        // A failed conversion ends the sound as its normal end does, followed by the silence.
        if (!step)
            return 0;
        inputTaken += step->consumed;
        // Without the second test the loop would never end once the converter is drained.
        if (step->produced > 0 || (ended && step->consumed == 0))
            return step->produced;
    }
}

// Reads on from the file; a file cut short since it was opened ends the sound.
qsizetype WaveStream::FileSamples(std::span<qint16> samples)
{
    const qint64 count = std::min<qint64>(fileSamplesLeft, qint64(samples.size()));
    const qint64 read = file->read(reinterpret_cast<char*>(samples.data()), count * 2);
    const qsizetype got = read > 0 ? qsizetype(read / 2) : 0;
    // A short read or an error leaves nothing to read: 150 bytes where 200 were asked for give 75
    // samples and then the end.
    fileSamplesLeft = read == count * 2 ? fileSamplesLeft - count : 0;
    for (qsizetype k = 0; k < got; ++k)
        samples[size_t(k)] = qFromLittleEndian(samples[size_t(k)]);
    return got;
}

// Each sample is repeated for every channel, so `data` needs room for samples.size() whole frames.
void WaveStream::WriteFrames(std::span<const qint16> samples, char* data) const
{
    const int channels = format.channelCount();
    const bool floating = format.sampleFormat() == QAudioFormat::Float;
    for (const qint16 sample : samples) {
        for (int channel = 0; channel < channels; ++channel) {
            if (floating) {
                const float value = float(sample) / Int16Scale;
                // Copied bytewise, as `data` need not be aligned for a float.
                std::memcpy(data, &value, sizeof value);
                data += sizeof value;
            } else {
                std::memcpy(data, &sample, sizeof sample);
                data += sizeof sample;
            }
        }
    }
}
