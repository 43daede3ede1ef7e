/*
 * Drives the pass over a bank's sample records, leaving each record's data to the handler.
 */
#include "sample_records.h"

#include <algorithm>

std::expected<void, Error> ForEachSampleRecord(BankFile& bank, int entryCount, const SampleRecordHandler& handle,
                                               const BeforeSampleRecord& before, int records)
{
    // A negative limit means all records, and one above the entry count is lowered to it: 5 of 3
    // gives 3.
    const int passed = records < 0 ? entryCount : std::min(records, entryCount);
    for (EntryIndex index = 0; index < passed; ++index) {
        if (before)
            before(index);
        const auto record = ReadSampleRecordHeader(bank, index, entryCount);
        if (!record)
            return std::unexpected(record.error());
        // The next header is read from wherever the handler left the bank.
        if (auto handled = handle(index, *record, bank); !handled)
            return handled;
    }
    return {};
}
