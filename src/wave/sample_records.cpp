/*
 * Walks the records of a bank in index order, handing each header with the open bank to the
 * handler. The first error ends the walk, and zero entries succeed without a call.
 */
#include "sample_records.h"

std::expected<void, Error> ForEachSampleRecord(BankFile& bank, int entryCount, const SampleRecordHandler& handle,
                                               const BeforeSampleRecord& before)
{
    for (EntryIndex index = 0; index < entryCount; ++index) {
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
