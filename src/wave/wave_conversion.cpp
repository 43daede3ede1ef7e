/*
 * Converts a finished WAV file into the target format, as a new file of the given run. For WAV the
 * bytes are copied unchanged; for the other formats the header is checked for its rate and the
 * samples are fed to an encoder block by block. Both ways write into the same uncommitted file,
 * which is committed only when all of it went well.
 */
#include "wave/wave_conversion.h"

#include "encode/sound_encoding.h"
#include "files/file_failure.h"
#include "files/whole_file.h"
#include "wave/wave_header.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

constexpr qint64 CopyBufferBytes = 64 * 1024;

std::expected<void, Error> CopyBytes(QFile& in, const QString& source, WholeFile& out)
{
    std::vector<char> buffer(CopyBufferBytes);
    // read gives 0 at the end of the file and a negative number on failure, so the loop ends on 0
    // alone and the failure is told apart inside it.
    for (qint64 got; (got = in.read(buffer.data(), CopyBufferBytes)) != 0;) {
        if (got < 0)
            return std::unexpected(CannotRead(source, in.errorString()));
        if (auto written = out.Write(buffer.data(), got); !written)
            return written;
    }
    return {};
}

// The writer's header is the canonical one: the rate at 24, the length of
// the data at 40 and the data from 44 on, little-endian.
std::expected<int, Error> ReadRate(QFile& in, const QString& source)
{
    char header[WaveHeaderSize];
    // Reading the whole header also leaves the file at its first sample, where EncodeSamples goes
    // on reading.
    if (in.read(header, WaveHeaderSize) != WaveHeaderSize || std::memcmp(header, "RIFF", 4) != 0
        || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 || std::memcmp(header + 36, "data", 4) != 0)
        return std::unexpected(CannotRead(source, QStringLiteral("it is no WAV file of this program")));
    // The bytes 44 AC 00 00, for instance, give 44100.
    return int(qFromLittleEndian<quint32>(header + 24));
}

std::expected<void, Error> EncodeSamples(QFile& in, const QString& source, const QString& target, SampleFormat format,
                                         const SoundEncoding* encoding, WholeFile& out)
{
    const auto rate = ReadRate(in, source);
    if (!rate)
        return std::unexpected(rate.error());
    auto encoder = OpenEncoder(encoding, out, target, format, *rate);
    if (!encoder)
        return std::unexpected(encoder.error());
    // The buffer is counted in samples but filled in bytes: 65536 bytes are 32768 samples.
    std::vector<std::int16_t> samples(CopyBufferBytes / 2);
    for (qint64 got; (got = in.read(reinterpret_cast<char*>(samples.data()), CopyBufferBytes)) != 0;) {
        if (got < 0)
            return std::unexpected(CannotRead(source, in.errorString()));
        // Turned in place into the machine's byte order, which the encoder expects.
        qFromLittleEndian<std::int16_t>(samples.data(), got / 2, samples.data());
        if (auto written = (*encoder)->Write(samples.data(), got / 2); !written)
            return written;
    }
    // Completes the encoding before the caller commits the file; without it the header might not
    // match the samples.
    return (*encoder)->Finish();
}

}  // namespace

std::expected<void, Error> ConvertWaveFile(const QString& source, const QString& target, SampleFormat format,
                                           WriteRun& run, const SoundEncoding* encoding)
{
    QFile in(source);
    // Opened before the target is created, so a source that cannot be read leaves no target begun.
    if (!in.open(QIODevice::ReadOnly))
        return std::unexpected(CannotRead(source, in.errorString()));
    auto out = run.Create(target);
    if (!out)
        return std::unexpected(out.error());
    auto written = format == SampleFormat::Wav ? CopyBytes(in, source, *out)
                                               : EncodeSamples(in, source, target, format, encoding, *out);
    if (!written)
        return written;
    // Reached only after a full copy or a finished encoding; the returns above leave the file
    // uncommitted.
    return out->Commit();
}
