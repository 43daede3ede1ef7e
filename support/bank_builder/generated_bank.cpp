/*
 * Writes banks and headerless files of one noise signal to disk in bounded pieces. A signal byte
 * depends only on its offset, so any stretch can be produced on its own and neighbouring pieces
 * join without a seam. For a bank, the head is computed from the declared data lengths before any
 * data exists, then each record header is followed by its share of the signal. The first failure
 * seen ends the work with an error naming the file.
 */
#include "generated_bank.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr qint64 PieceSize = 1 << 20;

// A cheap hash of the sample number: noise defeats any shortcut a tool
// could take on silence or on a repeating pattern.
std::uint16_t SignalValue(qint64 sampleNumber)
{
    // The sample number is cut to 32 bits and the product wraps, so the signal repeats after 2^32
    // samples, or 8 GiB.
    std::uint32_t x = std::uint32_t(sampleNumber) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    // The upper half is taken because the high bits of a product depend on more of the input bits
    // than the low ones.
    return std::uint16_t(x >> 16);
}

void AppendBigEndian(QByteArray& bytes, std::uint64_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

QByteArray BankHead(const QList<GeneratedSample>& samples)
{
    // The size has to be known up front, as it is stored near the start: one sample of 100 bytes
    // gives 36 + 24 + 42 + 100 = 202, stored as 194.
    qint64 fileSize = 36 + 24 * qint64(samples.size());
    for (const GeneratedSample& sample : samples)
        fileSize += 42 + sample.dataLength;
    QByteArray head;
    head.append("PCM1", 4);
    AppendBigEndian(head, std::uint64_t(fileSize - 8) & 0xFFFFFFFFu, 4);
    head.append(26, '\0');
    AppendBigEndian(head, std::uint64_t(24 * samples.size()), 2);
    for (const GeneratedSample& sample : samples) {
        head.append(sample.name.left(16).leftJustified(16, ' '));
        head.append(4, '\0');
        head.append(char(sample.sequence & 0xFF));
        head.append(3, '\0');
    }
    return head;
}

QByteArray RecordHeader(const GeneratedSample& sample)
{
    QByteArray header;
    header.append("SMPL", 4);
    AppendBigEndian(header, std::uint64_t(sample.dataLength + 34), 4);
    header.append(12, '\0');
    AppendBigEndian(header, std::uint64_t(sample.rate), 2);
    header.append(20, '\0');
    return header;
}

// Writes `bytes` signal bytes from `offset` into the open file.
bool WriteSignal(QFile& file, qint64 offset, qint64 bytes)
{
    std::vector<char> piece(size_t(std::min(bytes, PieceSize)));
    for (qint64 done = 0; done < bytes;) {
        const qint64 take = std::min(bytes - done, PieceSize);
        FillSignal(piece.data(), take, offset + done);
        if (file.write(piece.data(), take) != take)
            return false;
        done += take;
    }
    return true;
}

Error CannotWrite(const QFile& file)
{
    return Error{QDir::toNativeSeparators(file.fileName()), QStringLiteral("cannot be written: ") + file.errorString()};
}

}  // namespace

void FillSignal(char* target, qint64 count, qint64 offset)
{
    for (qint64 i = 0; i < count; ++i) {
        // High or low byte is chosen by the position in the signal, not in the buffer, so a piece
        // may start at an odd offset: offset 3 starts with the low byte of value 1.
        const qint64 position = offset + i;
        const std::uint16_t value = SignalValue(position / 2);
        target[i] = char(position % 2 == 0 ? value >> 8 : value & 0xFF);
    }
}

std::expected<void, Error> WriteRawSignal(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteSignal(file, 0, bytes))
        return std::unexpected(CannotWrite(file));
    return {};
}

std::expected<void, Error> WriteGeneratedBank(const QString& path, const QList<GeneratedSample>& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::unexpected(CannotWrite(file));
    const QByteArray head = BankHead(samples);
    if (file.write(head) != head.size())
        return std::unexpected(CannotWrite(file));
    qint64 offset = 0;
    for (const GeneratedSample& sample : samples) {
        const QByteArray header = RecordHeader(sample);
        if (file.write(header) != header.size() || !WriteSignal(file, offset, sample.dataLength))
            return std::unexpected(CannotWrite(file));
        offset += sample.dataLength;
    }
    // QFile buffers its writes, so a full disk may show only here.
    if (!file.flush())
        return std::unexpected(CannotWrite(file));
    return {};
}

QList<GeneratedSample> EvenSamples(const QByteArray& prefix, int count, qint64 sampleBytes)
{
    QList<GeneratedSample> samples;
    samples.reserve(count);
    // Numbers start at 0001, and past 9999 they grow a digit instead of being cut.
    for (int k = 0; k < count; ++k)
        samples.append(
            GeneratedSample{prefix + QByteArray::number(k + 1).rightJustified(4, '0'), k % 256, 44100, sampleBytes});
    return samples;
}
