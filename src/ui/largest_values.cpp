#include "largest_values.h"

#include "bank/bank_reader.h"
#include "catalogue/catalogue.h"
#include "catalogue/folder_scan.h"
#include "catalogue/instrument_view.h"
#include "pitch/pitch.h"
#include "preview/preview_info.h"
#include "preview/preview_labels.h"

#include <cstdint>

namespace {

// A folder of thousands of banks, or many full banks selected at once (each
// holds up to 1365 instruments), gives counts of up to six digits.
constexpr int LargestCount = 999999;
// The header's length field at its largest, plus the 8 bytes before it.
constexpr std::uint64_t LargestBankSize = 0xFFFFFFFFull + 8;
// The data of the largest record the reader accepts: odd, so its count ends in ".5".
constexpr std::int32_t LargestDataLength = std::int32_t(RecordLengthLimit - 1 - 34);
constexpr int LargestRate = 0xFFFF;
// The longest duration: the largest record at the slowest rate that has one.
constexpr int SlowestRate = 1;
constexpr int LargestDirectoryLength = 0x7FFF;

QString Longer(const QString& a, const QString& b)
{
    return b.size() > a.size() ? b : a;
}

}  // namespace

LargestValues LargestValueTexts()
{
    const QString samples = SampleCountText(LargestDataLength);
    const WaveLabels perBank = PerBankWaveLabels(PreviewSlot{samples, QString::number(SlowestRate)});
    const InstrumentRecord record{0, 0, (LargestDataLength + 1) / 2, SlowestRate};
    const WaveLabels catalogue = CatalogueWaveLabels(record);
    const InstrumentRecord fastest{0, 0, 0, LargestRate};
    LargestValues values;
    values.bankCount = PcmFileCountText(LargestCount);
    values.instrumentCount = InstrumentCountText(LargestCount);
    values.bankSize = BankSizeText(QString::number(LargestBankSize));
    // Digits are all of one width in the desktop fonts, so the longer text is the wider.
    values.waveSize = Longer(perBank.size, catalogue.size);
    values.waveRate = CatalogueWaveLabels(fastest).rate;
    values.waveDuration = Longer(perBank.duration, catalogue.duration);
    values.sequence = QString::number(EntryCountForDirectoryLength(LargestDirectoryLength) - 1);
    return values;
}

QString WidestPitchLabel(const QFontMetrics& metrics)
{
    QString widest = PitchLabel(std::nullopt);
    for (int note = 0; note <= 127; ++note) {
        for (const double cents : {-50.0, 50.0}) {
            const QString label = PitchLabel(Pitch{note, cents, 1});
            if (metrics.horizontalAdvance(label) > metrics.horizontalAdvance(widest))
                widest = label;
        }
    }
    return widest;
}

QChar WidestLetter(const QFontMetrics& metrics)
{
    // A run of letters is measured, not one: a letter's width in pixels is
    // rounded, and a run adds up its fractions.
    const auto run = [&metrics](QChar letter) {
        return metrics.horizontalAdvance(QString(BankNameShownWhole, letter));
    };
    QChar widest = u'W';
    for (const QString& range : {QStringLiteral("AZ"), QStringLiteral("az"), QStringLiteral("09")}) {
        for (char16_t c = range[0].unicode(); c <= range[1].unicode(); ++c) {
            if (run(QChar(c)) > run(widest))
                widest = QChar(c);
        }
    }
    return widest;
}

QString WidestBankName(const QFontMetrics& metrics)
{
    QString widest;
    for (const QString& extension : {QStringLiteral(".PCM"), QStringLiteral(".pcm")}) {
        const QString name = QString(BankNameShownWhole - extension.size(), WidestLetter(metrics)) + extension;
        if (metrics.horizontalAdvance(name) > metrics.horizontalAdvance(widest))
            widest = name;
    }
    return widest;
}
