#include "extraction.h"

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/pcm_directory.h"
#include "bank/sample_records.h"
#include "base/folder_path.h"
#include "encode/encode_pool.h"
#include "encode/encoded_writes.h"
#include "encode/sound_encoding.h"
#include "files/make_folder.h"
#include "wave/wave_writer.h"
#include "wave_names.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <expected>
#include <fcntl.h>
#include <optional>

std::expected<void, Error> MakeOutputFolder(const QString& folder, FileSystem& files)
{
    return MakeFolder(folder, QStringLiteral("the output folder"), files);
}

namespace {

// A skipped entry leaves whatever file has its name as it was, from an
// earlier export or an earlier entry of the run; the user could take that
// file for this entry's, so its skip says the file is kept. An earlier
// entry's file may still be encoding, not yet named: `begun` holds those.
QString WithKeptFile(const QString& refusal, const QString& path, const QSet<QString>& begun, FileSystem& files)
{
    const auto status = files.Status(AT_FDCWD, QFile::encodeName(path));
    const bool there = status && status->kind == NameStatus::Kind::RegularFile;
    if (!there && !begun.contains(path))
        return refusal;
    return refusal + QStringLiteral("; the older file of this name is kept");
}

// The output file names of all entries of the directory.
QStringList FileNames(const QList<DirectoryEntry>& entries, const QString& bankText, const NameChoices& choices,
                      SampleFormat format)
{
    QStringList names;
    names.reserve(entries.size());
    for (const DirectoryEntry& entry : entries)
        names.append(WaveFileName(entry.name, entry.sequence, bankText, choices, format));
    return names;
}

// The notification's numbers for each entry a scope writes: its place
// among them, from 1, and how many of the bank's entries they are.
class ScopeCount {
public:
    ScopeCount(const std::optional<QSet<EntryIndex>>& entries, int entryCount)
        : entries(entries), entryCount(entryCount)
    {
        count = entryCount;
        if (entries)
            count = int(std::count_if(entries->begin(), entries->end(),
                                      [&](EntryIndex index) { return index >= 0 && index < entryCount; }));
    }

    bool Includes(EntryIndex index) const { return !entries || entries->contains(index); }
    // How many records the pass reads: up to the last entry written, so a
    // damage past it is none of this scope's concern.
    int Records() const
    {
        if (!entries)
            return -1;
        const auto last = std::max_element(entries->begin(), entries->end());
        return last == entries->end() ? 0 : *last + 1;
    }
    // How many of the scope's entries come up to `last`, itself included.
    int Through(EntryIndex last) const
    {
        if (!entries)
            return last + 1;
        return int(std::count_if(entries->begin(), entries->end(),
                                 [&](EntryIndex index) { return index >= 0 && index <= last && index < entryCount; }));
    }
    // The place of the next entry written, as the entries come in order.
    int Next() { return ++reached; }
    int Count() const { return count; }

private:
    const std::optional<QSet<EntryIndex>>& entries;
    int entryCount = 0;
    int count = 0;
    int reached = 0;
};

}  // namespace

ExtractionResult ExtractPcmToWave(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                  const NameChoices& choices, const ExtractionOptions& options)
{
    std::optional<WriteRun> ownRun;
    WriteRun* run = options.run ? options.run : &ownRun.emplace(Durability::EachFile);
    ExtractionResult result;
    const auto fail = [&](const Error& error) {
        result.failure = error;
        return result;
    };
    if (auto folder = MakeOutputFolder(outputFolder, run->Files()); !folder)
        return fail(folder.error());
    auto bank = OpenBankAtRecords(pcmFolder, bankText, run->Files());
    if (!bank)
        return fail(bank.error());
    const int entryCount = bank->header.entryCount;
    const QStringList names = FileNames(bank->entries, bankText, choices, options.format);

    std::optional<EncodePool> ownPool;
    std::optional<EncodedWrites> encoded;
    // Without an encoding every file of the format is refused before it is begun.
    if (options.format != SampleFormat::Wav && options.encoding)
        encoded.emplace(options.pool ? *options.pool : ownPool.emplace(*options.encoding), *run, options.format);
    ScopeCount counted(options.entries, entryCount);
    QList<EntryIndex> skippedEntries;  // the entry of each skip, in step with result.skipped
    QSet<QString> begun;               // the paths of the bank's files written or being encoded
    const auto before = [&](EntryIndex index) {
        if (!counted.Includes(index))
            return;
        ++result.samplesStarted;
        const int k = counted.Next();
        if (options.notify)
            options.notify(bankText, k, counted.Count());
    };
    const auto write = [&](EntryIndex index, const SampleRecordHeader& record,
                           BankFile& file) -> std::expected<void, Error> {
        if (!counted.Includes(index))
            return SkipSampleData(file, record, index, entryCount);
        const QString& name = names[index];
        const QString path = PathInFolder(outputFolder, name);
        std::optional<QString> refusal = FileNameRefusal(outputFolder, name);
        if (!refusal)
            refusal = EncodingRefusal(options.encoding, options.format, record.rate);
        if (refusal) {
            // Data that ends inside the bank is the bank's failure alone, as
            // for an entry that is written.
            auto skipped = SkipSampleData(file, record, index, entryCount);
            if (skipped) {
                result.skipped.append(
                    Error{QDir::toNativeSeparators(path), WithKeptFile(*refusal, path, begun, run->Files())});
                skippedEntries.append(index);
            }
            return skipped;
        }
        begun.insert(path);
        if (encoded)
            return encoded->Write(index, path, file, record);
        auto written = WriteWaveFile(path, file, record.dataLength, record.rate, *run);
        if (written) {
            ++result.filesWritten;
            result.written.append(path);
        }
        return written;
    };
    auto pass = ForEachSampleRecord(bank->file, entryCount, write, before, counted.Records());
    if (encoded) {
        // A file begun before the pass stopped failed first, if any did.
        if (auto finished = encoded->Finish(); !finished)
            pass = std::unexpected(finished.error());
        result.filesWritten += int(encoded->Written().size());
        result.written += encoded->Written();
        // The bank ended at the failed file, as a WAV export's does, though
        // the reading had gone on past it: what it met there did not happen.
        if (const auto failed = encoded->FailedEntry()) {
            for (qsizetype k = skippedEntries.size() - 1; k >= 0 && skippedEntries[k] > *failed; --k)
                result.skipped.removeLast();
            result.samplesStarted = std::min(result.samplesStarted, counted.Through(*failed));
        }
    }
    if (!pass)
        return fail(pass.error());
    return result;
}
