#include "sample_records.h"

#include "base/folder_path.h"

#include <algorithm>
#include <utility>

std::expected<void, Error> ForEachSampleRecord(BankFile& bank, int entryCount, const SampleRecordHandler& handle,
                                               const BeforeSampleRecord& before, int records)
{
    const int passed = records < 0 ? entryCount : std::min(records, entryCount);
    for (EntryIndex index = 0; index < passed; ++index) {
        if (before)
            before(index);
        const auto record = ReadSampleRecordHeader(bank, index, entryCount);
        if (!record)
            return std::unexpected(record.error());
        if (auto handled = handle(index, *record, bank); !handled)
            return handled;
    }
    return {};
}

std::expected<OpenedBank, Error> OpenBankAtRecords(const QString& folder, const QString& fileName,
                                                   EntryNames names)
{
    auto bank = BankFile::Open(PathInFolder(folder, fileName));
    if (!bank)
        return std::unexpected(bank.error());
    const auto header = ReadBankHeader(*bank);
    if (!header)
        return std::unexpected(header.error());
    OpenedBank opened{std::move(*bank), *header, {}};
    if (names == EntryNames::Skipped) {
        if (auto skipped = SkipDirectory(opened.file, header->entryCount); !skipped)
            return std::unexpected(skipped.error());
        return opened;
    }
    for (int k = 0; k < header->entryCount; ++k) {
        const auto entry = ReadDirectoryEntry(opened.file, k, header->entryCount);
        if (!entry)
            return std::unexpected(entry.error());
        opened.names.append(entry->name);
    }
    return opened;
}
