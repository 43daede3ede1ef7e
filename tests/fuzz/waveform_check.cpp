#include "waveform_check.h"

#include "folder_compare.h"

#include "preview/waveform.h"
#include "wave/wave_header.h"

#include <algorithm>

namespace {

// The extremes the waveform of a WAV file's bytes must show: the least and
// greatest sample it holds.
struct WaveExtremes {
    qint64 samples = 0;
    int minimum = 0;
    int maximum = 0;
};

WaveExtremes ExtremesOf(const QByteArray& wave)
{
    // The header may claim more than the file holds; only what is there is drawn.
    const qint64 claimed = LittleEndianField(wave, 40);
    WaveExtremes extremes{std::min<qint64>(claimed, wave.size() - WaveHeaderSize) / 2, 32767, -32768};
    for (qint64 i = 0; i < extremes.samples; ++i) {
        const int value = std::int16_t(std::uint8_t(wave[WaveHeaderSize + 2 * i])
                                       | (std::uint8_t(wave[WaveHeaderSize + 2 * i + 1]) << 8));
        extremes.minimum = std::min(extremes.minimum, value);
        extremes.maximum = std::max(extremes.maximum, value);
    }
    // Columns between the samples of a short sample hold the sample before
    // them, so the picture shows nothing beyond the samples themselves.
    return extremes;
}

}  // namespace

QStringList CheckWaveform(const QString& path, const QByteArray& wave)
{
    constexpr int Columns = 64;
    const auto columns = ReadWaveform(path, Columns);
    if (wave.size() < WaveHeaderSize)
        return columns ? QStringList{QStringLiteral("%1 was drawn without a WAV header").arg(path)} : QStringList{};
    if (!columns)
        return {QStringLiteral("%1 cannot be drawn: %2").arg(path, columns.error().text())};
    const WaveExtremes extremes = ExtremesOf(wave);
    if (qsizetype(columns->size()) != (extremes.samples > 0 ? Columns : 0))
        return {
            QStringLiteral("%1 of %2 samples gives %3 columns").arg(path).arg(extremes.samples).arg(columns->size())};
    if (columns->empty())
        return {};
    int minimum = 32767;
    int maximum = -32768;
    for (const WaveformColumn& column : *columns) {
        if (column.minimum > column.maximum)
            return {QStringLiteral("%1 has a column from %2 to %3").arg(path).arg(column.minimum).arg(column.maximum)};
        minimum = std::min<int>(minimum, column.minimum);
        maximum = std::max<int>(maximum, column.maximum);
    }
    if (minimum != extremes.minimum || maximum != extremes.maximum)
        return {QStringLiteral("%1 is drawn from %2 to %3, expected %4 to %5")
                    .arg(path)
                    .arg(minimum)
                    .arg(maximum)
                    .arg(extremes.minimum)
                    .arg(extremes.maximum)};
    return {};
}
