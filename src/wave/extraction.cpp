#include "extraction.h"

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/sample_records.h"
#include "file_failure.h"
#include "files/file_handle.h"
#include "files/make_folders.h"
#include "wave_names.h"
#include "wave_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <expected>
#include <optional>

namespace {

// New folders get what the user's umask leaves of every permission, as
// any program's do.
constexpr mode_t OutputFolderMode = 0777;

// Why the name of `folder` cannot become a folder when something else
// stands there; nothing when nothing does, or when that cannot be seen.
std::optional<QString> InTheWay(const QString& folder, FileSystem& files)
{
    const QFileInfo info(folder);
    const auto parent = files.OpenFolder(QFile::encodeName(info.path()));
    if (!parent)
        return std::nullopt;
    const FileHandle handle(files, *parent);
    const auto status = files.Status(handle.Descriptor(), QFile::encodeName(info.fileName()));
    if (!status)
        return std::nullopt;
    using Kind = NameStatus::Kind;
    if (status->kind == Kind::Link && status->target == Kind::Missing)
        return QStringLiteral("\"%1\" is a link to something that does not exist").arg(info.fileName());
    if (status->kind == Kind::Missing || status->kind == Kind::Folder
        || (status->kind == Kind::Link && status->target == Kind::Folder))
        return std::nullopt;
    return QStringLiteral("a file named \"%1\" is in its place").arg(info.fileName());
}

} // namespace

std::expected<void, Error> MakeOutputFolder(const QString& folder, FileSystem& files)
{
    // A folder, or a link to one, is there already.
    if (const auto opened = files.OpenFolder(QFile::encodeName(folder))) {
        (void)files.Close(*opened);
        return {};
    }
    const auto failed = [&](const QString& reason) {
        return std::unexpected(Error{QDir::toNativeSeparators(folder),
                                     QStringLiteral("the output folder cannot be created: ") + reason});
    };
    if (const auto obstacle = InTheWay(folder, files))
        return failed(*obstacle);
    if (const auto made = MakeFolders(files, folder, OutputFolderMode); !made)
        return failed(FileFailureReason(made.error().number));
    return {};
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
    std::optional<WriteRun> ownRun;
    if (!run)
        run = &ownRun.emplace(Durability::EachFile);
    ExtractionResult result;
    const auto fail = [&](const Error& error) {
        result.failure = error;
        return result;
    };
    if (auto folder = MakeOutputFolder(outputFolder, run->Files()); !folder)
        return fail(folder.error());
    auto bank = BankFile::Open(QDir(pcmFolder).filePath(bankText));
    if (!bank)
        return fail(bank.error());
    const auto header = ReadBankHeader(*bank);
    if (!header)
        return fail(header.error());
    const int entryCount = header->entryCount;
    const auto names = ReadFileNames(*bank, entryCount, bankText, includeSequence, includeBankName);
    if (!names)
        return fail(names.error());

    const QDir output(outputFolder);
    const auto before = [&](EntryIndex index) {
        ++progressDone;
        if (notify)
            notify(bankText, index + 1, entryCount);
    };
    const auto write = [&](EntryIndex index, const SampleRecordHeader& record,
                           BankFile& file) -> std::expected<void, Error> {
        const QString& name = (*names)[index];
        const QString path = output.filePath(name);
        if (const auto refusal = FileNameRefusal(outputFolder, name)) {
            result.skipped.append(Error{QDir::toNativeSeparators(path), *refusal});
            return SkipSampleData(file, record, index, entryCount);
        }
        auto written = WriteWaveFile(path, file, record.dataLength, record.rate, *run);
        if (written)
            ++result.filesWritten;
        return written;
    };
    if (auto pass = ForEachSampleRecord(*bank, entryCount, write, before); !pass)
        return fail(pass.error());
    return result;
}
