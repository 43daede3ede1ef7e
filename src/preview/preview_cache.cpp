#include "preview/preview_cache.h"

#include "bank/pcm_directory.h"
#include "bank/sample_records.h"
#include "files/write_run.h"
#include "wave/wave_writer.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Halves go to the even neighbour, as the catalogue's counts are rounded.
qint32 HalfSampleCount(std::int32_t dataLength)
{
    if (dataLength <= 0)
        return 0;
    const qint32 whole = dataLength / 2;
    const bool half = dataLength % 2 != 0;
    return half && whole % 2 != 0 ? whole + 1 : whole;
}

// Records a sample in the catalogue record of entry `entry` of bank `pcmIndex`,
// found from the bank's first index; a bank only partly indexed (the
// catalogue was full) has no record for its later entries.
void RecordInCatalogue(Catalogue& catalogue, int& firstIndex, int pcmIndex, EntryIndex entry,
                       const SampleRecordHeader& record)
{
    if (firstIndex == 0)
        firstIndex = catalogue.FirstIndexOfBank(pcmIndex);
    if (firstIndex == 0)
        return;
    const int index = firstIndex + entry;
    if (index > catalogue.Count() || catalogue.Record(index).pcmIndex != pcmIndex
        || catalogue.Record(index).entryIndex != entry)
        return;
    catalogue.Record(index).sampleCount = HalfSampleCount(record.dataLength);
    catalogue.Record(index).rate = record.rate;
}

// Why an instrument's cache file could not be made, worded for the
// instrument: the bank that ends inside its sample data, or its file that
// cannot be written. The cache file's own name means nothing to the user.
Error InstrumentFailure(const BankFile& bank, const Error& failure)
{
    if (failure.where == bank.Name())
        return EndsInside(bank, QStringLiteral("its sample data"));
    return Error{bank.Name(), QStringLiteral("its preview file ") + failure.what};
}

}  // namespace

QString PreviewCacheFile(const QString& previewFolder, int pcmIndex, EntryIndex entry)
{
    return QDir(previewFolder).filePath(QStringLiteral("%1_%2.wav").arg(pcmIndex).arg(entry));
}

std::optional<int> CacheFileBank(const QByteArray& fileName)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)_\\d+\\.wav$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(fileName));
    bool number = false;
    const int bank = match.hasMatch() ? match.captured(1).toInt(&number) : 0;
    if (!number)
        return std::nullopt;
    return bank;
}

std::expected<void, Error> ExtractPcmPreview(const QString& pcmFolder, const QString& bankFile, int pcmIndex,
                                             const QString& previewFolder, PreviewInfo& info, Catalogue* catalogue,
                                             FileSystem& files, const std::atomic<bool>* stop)
{
    // The directory's names let a failure tell which instrument it kept from the preview.
    auto bank = OpenBankAtRecords(pcmFolder, bankFile, files);
    if (!bank)
        return std::unexpected(bank.error());

    info.pcmIndex = pcmIndex;
    info.entriesKnown = 0;
    int firstIndex = 0;
    EntryIndex current = 0;
    // The cache is rebuilt at will, so its files are never flushed.
    WriteRun cache(Durability::None, files);
    const auto converted = ForEachSampleRecord(
        bank->file, bank->header.entryCount,
        [&](EntryIndex entry, const SampleRecordHeader& record, BankFile& file) -> std::expected<void, Error> {
            if (stop && *stop)
                return std::unexpected(Error{file.Name(), QStringLiteral("the preview was given up")});
            if (auto written = WriteWaveFile(PreviewCacheFile(previewFolder, pcmIndex, entry), file, record.dataLength,
                                             record.rate, cache);
                !written)
                return std::unexpected(InstrumentFailure(file, written.error()));
            if (entry < PreviewInfoSlots) {
                info.entries[entry] = PreviewSlot{SampleCountText(record.dataLength), QString::number(record.rate)};
                info.entriesKnown = entry + 1;
            }
            if (catalogue)
                RecordInCatalogue(*catalogue, firstIndex, pcmIndex, entry, record);
            return {};
        },
        [&](EntryIndex entry) { current = entry; });
    if (!converted)
        return std::unexpected(
            Error{bankFile,
                  QStringLiteral("\"%1\" (instrument %2) cannot be prepared: %3")
                      .arg(bank->entries[current].name, QString::number(current + 1), converted.error().what)});
    return {};
}
