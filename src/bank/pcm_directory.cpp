/*
 * Walks a bank's header and directory once and offers the result in two forms. ReadPcmDirectory
 * keeps what was found before any damage, for showing it, while OpenBankAtRecords gives either a
 * bank ready for its first record or just the error. Both take their result from WalkDirectory,
 * whose DirectoryPass holds a file only when there is no damage.
 */
#include "pcm_directory.h"

#include "base/folder_path.h"

namespace {

// A file longer than its header says is not damaged: only a shorter one
// loses samples.
std::optional<Error> CutShort(const BankFile& file, const BankHeader& header)
{
    const qint64 size = file.Size();
    // A length that cannot be told proves nothing, so it is not reported as a cut.
    if (size < 0 || std::uint64_t(size) >= header.fileSize)
        return std::nullopt;
    return Error{
        file.Name(),
        QStringLiteral("the file is %1 bytes long but its header says %2; the samples past byte %1 cannot be read")
            .arg(size)
            .arg(header.fileSize)};
}

// The one walk over a bank's header and directory: the entries up to any
// damage and, when there is none, the bank standing at its first record.
struct DirectoryPass {
    // Set only at the end of a walk without damage, and then the header is set as well; both
    // callers rely on this when they dereference them.
    std::optional<BankFile> file;
    std::optional<BankHeader> header;
    QList<DirectoryEntry> entries;
    std::optional<Error> damage;
};

DirectoryPass WalkDirectory(const QString& folder, const QString& fileName, FileSystem& files)
{
    DirectoryPass pass;
    auto file = BankFile::Open(PathInFolder(folder, fileName), files);
    if (!file) {
        pass.damage = file.error();
        return pass;
    }
    const auto header = ReadBankHeader(*file);
    if (!header) {
        pass.damage = header.error();
        return pass;
    }
    // Stored before the entries are read, so that damage in the directory still leaves the
    // header's file size to show.
    pass.header = *header;
    pass.entries.reserve(header->entryCount);
    for (int k = 0; k < header->entryCount; ++k) {
        auto entry = ReadDirectoryEntry(*file, k, header->entryCount);
        if (!entry) {
            pass.damage = entry.error();
            return pass;
        }
        pass.entries.append(std::move(*entry));
    }
    // Moved last: the early returns above leave the file empty and drop the opened bank.
    pass.file = std::move(*file);
    return pass;
}

}  // namespace

PcmDirectory ReadPcmDirectory(const QString& folder, const QString& fileName, FileSystem& files)
{
    DirectoryPass pass = WalkDirectory(folder, fileName, files);
    PcmDirectory directory;
    if (pass.header)
        directory.fileSize = QString::number(pass.header->fileSize);
    directory.entries = std::move(pass.entries);
    directory.damage = std::move(pass.damage);
    // The bank must still be open here, since its length is asked of the open file. Damage and
    // cutShort therefore never come together.
    if (pass.file)
        directory.cutShort = CutShort(*pass.file, *pass.header);
    return directory;
}

std::expected<OpenedBank, Error> OpenBankAtRecords(const QString& folder, const QString& fileName, FileSystem& files)
{
    DirectoryPass pass = WalkDirectory(folder, fileName, files);
    // Past this check the file and the header are both present. A file shorter than its header
    // says is not refused here.
    if (pass.damage)
        return std::unexpected(std::move(*pass.damage));
    return OpenedBank{std::move(*pass.file), *pass.header, std::move(pass.entries)};
}
