#include "pcm_directory.h"

#include "base/folder_path.h"

namespace {

// A file longer than its header says is not damaged: only a shorter one
// loses samples.
std::optional<Error> CutShort(const BankFile& file, const BankHeader& header)
{
    const qint64 size = file.Size();
    if (size < 0 || std::uint64_t(size) >= header.fileSize)
        return std::nullopt;
    return Error{file.Name(),
        QStringLiteral("the file is %1 bytes long but its header says %2; the samples past byte %1 cannot be read")
            .arg(size).arg(header.fileSize)};
}

} // namespace

PcmDirectory ReadPcmDirectory(const QString& folder, const QString& fileName)
{
    PcmDirectory directory;
    auto file = BankFile::Open(PathInFolder(folder, fileName));
    if (!file) {
        directory.damage = file.error();
        return directory;
    }
    const auto header = ReadBankHeader(*file);
    if (!header) {
        directory.damage = header.error();
        return directory;
    }
    directory.fileSize = QString::number(header->fileSize);
    directory.entries.reserve(header->entryCount);
    for (int k = 0; k < header->entryCount; ++k) {
        auto entry = ReadDirectoryEntry(*file, k, header->entryCount);
        if (!entry) {
            directory.damage = entry.error();
            break;
        }
        directory.entries.append(std::move(*entry));
    }
    if (!directory.damage)
        directory.cutShort = CutShort(*file, *header);
    return directory;
}
