#include "extraction.h"

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/folder_path.h"
#include "file_failure.h"
#include "sample_records.h"
#include "wave_names.h"
#include "wave_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <expected>

namespace {

std::expected<void, Error> MakeOutputFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return {};
    const auto failed = [&](const QString& reason) {
        return std::unexpected(Error{QDir::toNativeSeparators(folder),
                                     QStringLiteral("the output folder cannot be created: ") + reason});
    };
    if (info.exists() || info.isSymLink())
        return failed(QStringLiteral("a file named \"%1\" is in its place").arg(info.fileName()));
    errno = 0;
    if (!QDir().mkpath(folder))
        return failed(FileFailureReason(errno, QString()));
    return {};
}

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
                                  const ProgressNotification& notify)
{
    ExtractionResult result;
    const auto fail = [&](const Error& error) {
        result.failure = error;
        return result;
    };
    if (auto folder = MakeOutputFolder(outputFolder); !folder)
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

    const auto before = [&](EntryIndex index) {
        ++progressDone;
        if (notify)
            notify(bankText, index + 1, entryCount);
    };
    const auto write = [&](EntryIndex index, const SampleRecordHeader& record,
                           BankFile& file) -> std::expected<void, Error> {
        const QString& name = (*names)[index];
        const QString path = PathInFolder(outputFolder, name);
        if (const auto refusal = FileNameRefusal(outputFolder, name)) {
            result.skipped.append(Error{QDir::toNativeSeparators(path), *refusal});
            return SkipSampleData(file, record, index, entryCount);
        }
        auto written = WriteWaveFile(path, file, record.dataLength, record.rate);
        if (written)
            ++result.filesWritten;
        return written;
    };
    if (auto pass = ForEachSampleRecord(*bank, entryCount, write, before); !pass)
        return fail(pass.error());
    return result;
}
