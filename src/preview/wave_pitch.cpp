/*
 * Feeds the 16-bit samples of a WAV file block by block to one PitchAnalysis and returns its
 * result; a file that cannot be opened or read gives an Error carrying the path.
 */
#include "preview/wave_pitch.h"

#include "pitch/pitch_analysis.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr qint64 WaveHeaderBytes = 44;
constexpr qint64 BufferSamples = 32 * 1024;

// Assembled byte by byte, so neither the host's byte order nor alignment matters; offset + 3 must
// stay inside the header.
std::uint32_t LittleEndianField(const char* header, int offset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(header + offset);
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16)
        | (std::uint32_t(bytes[3]) << 24);
}

}  // namespace

std::expected<std::optional<Pitch>, Error> ReadWavePitch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Error{path, QStringLiteral("cannot be read: ") + file.errorString()});
    char header[WaveHeaderBytes];
    if (file.read(header, WaveHeaderBytes) != WaveHeaderBytes)
        return std::unexpected(Error{path, QStringLiteral("is not a complete WAV file")});
    // The header may claim more than the file holds; only what is there counts.
    const qint64 samples = std::min<qint64>(LittleEndianField(header, 40), file.size() - WaveHeaderBytes) / 2;
    // The sample rate is capped at 65535 while still unsigned, so a huge field cannot turn
    // negative as an int.
    PitchAnalysis analysis(int(std::min<std::uint32_t>(LittleEndianField(header, 24), 0xFFFF)));
    std::array<char, 2 * BufferSamples> bytes;
    std::array<std::int16_t, BufferSamples> values;
    // 70000 samples go through as 32768, 32768 and 4464; with none, the loop is skipped and Finish
    // alone decides.
    for (qint64 index = 0; index < samples;) {
        const qint64 wanted = std::min(BufferSamples, samples - index);
        if (file.read(bytes.data(), 2 * wanted) != 2 * wanted)
            return std::unexpected(Error{path, QStringLiteral("cannot be read: ") + file.errorString()});
        // Going through uint8_t prevents sign extension of the low byte from overwriting the high
        // one: 0x80 0x00 gives 128.
        for (qint64 k = 0; k < wanted; ++k)
            values[std::size_t(k)] = std::int16_t(std::uint16_t(std::uint8_t(bytes[std::size_t(2 * k)]))
                                                  | (std::uint16_t(std::uint8_t(bytes[std::size_t(2 * k + 1)])) << 8));
        analysis.Feed(std::span(values).first(std::size_t(wanted)));
        index += wanted;
    }
    return analysis.Finish();
}
