/*
 * Walks the chunks of a RIFF file from the front, remembers the rate found in "fmt " and stops at
 * "data", returning where the sound lies without reading it. Each other chunk is left by seeking
 * from its start, so it does not matter how much of it was read.
 */
#include "wave_layout.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr qint64 RiffHeaderBytes = 12;
constexpr qint64 ChunkHeaderBytes = 8;
constexpr qint64 FormatBytes = 16;
constexpr quint16 PcmFormatTag = 1;
constexpr quint16 WaveBits = 16;

struct Chunk {
    QByteArray id;
    quint32 size = 0;
};

// Nothing when fewer than 8 bytes are left, which ends the chunk loop at the end of the file.
std::optional<Chunk> ReadChunkHeader(QIODevice& file)
{
    const QByteArray header = file.read(ChunkHeaderBytes);
    if (header.size() != ChunkHeaderBytes)
        return std::nullopt;
    return Chunk{header.left(4), qFromLittleEndian<quint32>(header.constData() + 4)};
}

// The rate of a "fmt " chunk that describes 16-bit mono PCM.
std::expected<int, QString> ReadFormat(QIODevice& file, const Chunk& chunk)
{
    const QByteArray format = file.read(FormatBytes);
    // In a chunk of fewer than 16 bytes, the bytes just read would partly belong to the next
    // chunk.
    if (chunk.size < FormatBytes || format.size() != FormatBytes)
        return std::unexpected(QStringLiteral("its WAV header is cut short"));
    const char* bytes = format.constData();
    // The tag is at byte 0, the channel count at 2, the rate at 4 and the bits per sample at 14.
    if (qFromLittleEndian<quint16>(bytes) != PcmFormatTag || qFromLittleEndian<quint16>(bytes + 2) != 1
        || qFromLittleEndian<quint16>(bytes + 14) != WaveBits)
        return std::unexpected(QStringLiteral("it is not a 16-bit mono PCM WAV file"));
    const quint32 rate = qFromLittleEndian<quint32>(bytes + 4);
    if (rate == 0)
        return std::unexpected(QStringLiteral("its rate is 0 Hz"));
    // The file's rate is unsigned; above 2147483647 it would not fit the int returned.
    if (rate > quint32(std::numeric_limits<int>::max()))
        return std::unexpected(QStringLiteral("its rate of %1 Hz is more than any sound device plays").arg(rate));
    return int(rate);
}

}  // namespace

std::expected<WaveLayout, QString> ReadWaveLayout(QIODevice& file)
{
    const QByteArray riff = file.read(RiffHeaderBytes);
    if (riff.size() != RiffHeaderBytes || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return std::unexpected(QStringLiteral("it is not a WAV file"));
    std::optional<int> rate;
    while (std::optional<Chunk> chunk = ReadChunkHeader(file)) {
        // The first byte after the chunk's header. A chunk whose header is at 12 with size 5
        // starts at 20, and the next header is at 20 + 5 + 1 = 26.
        const qint64 start = file.pos();
        if (chunk->id == "fmt ") {
            const std::expected<int, QString> formatRate = ReadFormat(file, *chunk);
            if (!formatRate)
                return std::unexpected(formatRate.error());
            rate = *formatRate;
        } else if (chunk->id == "data") {
            if (!rate)
                return std::unexpected(QStringLiteral("its sound data comes before its format"));
            // A chunk that claims 1000 bytes where the file has 600 left gives 600.
            return WaveLayout{*rate, start, std::min<qint64>(chunk->size, file.size() - start)};
        }
        // Chunks are padded to an even length.
        if (!file.seek(start + chunk->size + (chunk->size & 1)))
            break;
    }
    return std::unexpected(QStringLiteral("its WAV file holds no sound data"));
}
