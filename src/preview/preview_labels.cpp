/*
 * Builds the info panel's texts by setting a shared prefix before each value and a unit after it.
 * Catalogue records supply numbers, per-bank slots supply text that is parsed only to work out the
 * duration.
 */
#include "preview/preview_labels.h"

#include "catalogue/label_prefixes.h"
#include "pitch/note_name.h"

#include <QLocale>

#include <cmath>

namespace {

QString SizeText(const QString& samples)
{
    return SizePrefix() + samples + QStringLiteral(" samples");
}
QString RateText(const QString& rate)
{
    return RatePrefix() + rate + QStringLiteral(" Hz");
}
QString DurationText(const QString& seconds)
{
    return DurationPrefix() + seconds + QStringLiteral(" sec");
}

}  // namespace

WaveLabels BareWaveLabels()
{
    return WaveLabels{SizePrefix(), RatePrefix(), DurationPrefix()};
}

WaveLabels CatalogueWaveLabels(const InstrumentRecord& record)
{
    WaveLabels labels{SizeText(QString::number(record.sampleCount)), RateText(QString::number(record.rate)),
                      DurationPrefix()};
    // Fixed decimals pad the text: 33075 samples at 22050 Hz read 1.500.
    if (record.rate != 0)
        labels.duration = DurationText(QString::number(double(record.sampleCount) / record.rate, 'f', 3));
    return labels;
}

WaveLabels PerBankWaveLabels(const PreviewSlot& slot)
{
    WaveLabels labels{SizeText(slot.sampleCount), RateText(slot.rate), DurationPrefix()};
    // An empty or unreadable rate parses as 0 and so skips the division.
    const double rate = slot.rate.toDouble();
    if (rate != 0) {
        // 1000.5 samples at 22050 Hz last 45.37 ms, cut to 45 and written 0.045.
        const double milliseconds = std::floor(slot.sampleCount.toDouble() * 1000 / rate);
        labels.duration = DurationText(QString::number(milliseconds / 1000, 'f', QLocale::FloatingPointShortest));
    }
    return labels;
}

QString PitchLabel(const std::optional<Pitch>& pitch)
{
    return BarePitchLabel + (pitch ? PitchText(*pitch) : QStringLiteral("none"));
}
