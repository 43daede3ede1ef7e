/*
 * Reads a bank's header and then its directory entries in order, stopping at the first failure.
 * The result carries whatever was read before it, together with the reason.
 */
#include "pcm_directory.h"

#include "bank/folder_path.h"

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
    // Set only once the header is read, so an empty size means there was none.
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
    return directory;
}
