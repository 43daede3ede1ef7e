#include "preview/waveform.h"

#include "files/file_failure.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 WaveHeaderBytes = 44;
constexpr qint64 BufferBytes = 64 * 1024;

qint64 DataLengthField(const char* header)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(header);
    return qint64(bytes[40]) | (qint64(bytes[41]) << 8) | (qint64(bytes[42]) << 16) | (qint64(bytes[43]) << 24);
}

}  // namespace

std::expected<std::vector<WaveformColumn>, Error> ReadWaveform(const QString& path, int columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(CannotRead(path, file.errorString()));
    char header[WaveHeaderBytes];
    if (file.read(header, WaveHeaderBytes) != WaveHeaderBytes)
        return std::unexpected(Error{path, QStringLiteral("is not a complete WAV file")});
    // The header may claim more than the file holds; only what is there is drawn.
    const qint64 samples = std::min(DataLengthField(header), file.size() - WaveHeaderBytes) / 2;
    std::vector<WaveformColumn> result;
    if (samples <= 0 || columns <= 0)
        return result;
    result.resize(size_t(columns));
    std::vector<bool> touched(size_t(columns), false);

    std::array<char, BufferBytes> buffer;
    qint64 index = 0;
    while (index < samples) {
        const qint64 wanted = std::min<qint64>(BufferBytes, (samples - index) * 2);
        qint64 got = file.read(buffer.data(), wanted);
        if (got <= 0)
            break;
        // A read that ends inside a sample leaves its first byte for the next.
        if (got % 2 != 0 && file.seek(file.pos() - 1))
            --got;
        for (qint64 offset = 0; offset + 1 < got; offset += 2, ++index) {
            const auto value = std::int16_t(std::uint16_t(std::uint8_t(buffer[size_t(offset)]))
                                            | (std::uint16_t(std::uint8_t(buffer[size_t(offset + 1)])) << 8));
            const auto column = size_t(index * columns / samples);
            WaveformColumn& extremes = result[column];
            if (!touched[column]) {
                extremes = {value, value};
                touched[column] = true;
            } else {
                extremes.minimum = std::min(extremes.minimum, value);
                extremes.maximum = std::max(extremes.maximum, value);
            }
        }
    }
    // A sample shorter than the picture leaves columns between its samples;
    // each takes the sample before it, so the picture has no gaps.
    for (size_t column = 1; column < result.size(); ++column) {
        if (!touched[column])
            result[column] = result[column - 1];
    }
    return result;
}
