/*
 * Exports one bank: makes the output folder, opens the bank, reads its header and then the names
 * of all entries, and at last walks the sample records, writing a WAV file for each. Because the
 * names come first, a directory that cannot be read ends the export before any sample is written.
 * The first failure stops the work, while a refused file name only skips its sample.
 */
#include "extraction.h"

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/folder_path.h"
#include "bank/sample_records.h"
#include "make_folder.h"
#include "wave_names.h"
#include "wave_writer.h"

#include <QDir>
#include <QStringList>

#include <expected>
#include <optional>

std::expected<void, Error> MakeOutputFolder(const QString& folder, FileSystem& files)
{
    return MakeFolder(folder, QStringLiteral("the output folder"), files);
}

namespace {

// The output file names of all entries, read from the directory.
std::expected<QStringList, Error> ReadFileNames(BankFile& bank, int entryCount, const QString& bankText,
                                                bool includeSequence, bool includeBankName)
{
    QStringList names;
    names.reserve(entryCount);
    for (int k = 0; k < entryCount; ++k) {
        const auto entry = ReadDirectoryEntry(bank, k, entryCount);
        if (!entry)
            return std::unexpected(entry.error());
        names.append(WaveFileName(entry->name, entry->sequence, bankText, includeSequence, includeBankName));
    }
    return names;
}

} // namespace

ExtractionResult ExtractPcmToWave(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                  bool includeSequence, bool includeBankName, std::int32_t& progressDone,
                                  const ProgressNotification& notify, WriteRun* run)
{
    // Lives until the function returns, so that `run` points to a valid run below whether or not
    // the caller gave one.
    std::optional<WriteRun> ownRun;
    if (!run)
        run = &ownRun.emplace(Durability::EachFile);
    ExtractionResult result;
    // The result goes back with the files counted and the entries skipped so far, not with the
    // failure alone.
    const auto fail = [&](const Error& error) {
        result.failure = error;
        return result;
    };
    if (auto folder = MakeOutputFolder(outputFolder, run->Files()); !folder)
        return fail(folder.error());
    auto bank = BankFile::Open(PathInFolder(pcmFolder, bankText));
    if (!bank)
        return fail(bank.error());
    const auto header = ReadBankHeader(*bank);
    if (!header)
        return fail(header.error());
    const int entryCount = header->entryCount;
    const auto names = ReadFileNames(*bank, entryCount, bankText, includeSequence, includeBankName);
    if (!names)
        return fail(names.error());

    // Called before the record is read, so a sample that then fails is counted too. Index 0 of 40
    // entries is reported as 1 of 40.
    const auto before = [&](EntryIndex index) {
        ++progressDone;
        if (notify)
            notify(bankText, index + 1, entryCount);
    };
    const auto write = [&](EntryIndex index, const SampleRecordHeader& record,
                           BankFile& file) -> std::expected<void, Error> {
        const QString& name = (*names)[index];
        const QString path = PathInFolder(outputFolder, name);
        // The pass goes on after a refused name, so the sample's data is passed over in place of
        // being written; only a failure of that skip ends the bank.
        if (const auto refusal = FileNameRefusal(outputFolder, name)) {
            result.skipped.append(Error{QDir::toNativeSeparators(path), *refusal});
            return SkipSampleData(file, record, index, entryCount);
        }
        // The data is taken straight from the bank file, with the length and rate of the record
        // just read.
        auto written = WriteWaveFile(path, file, record.dataLength, record.rate, *run);
        if (written)
            ++result.filesWritten;
        return written;
    };
    if (auto pass = ForEachSampleRecord(*bank, entryCount, write, before); !pass)
        return fail(pass.error());
    return result;
}
