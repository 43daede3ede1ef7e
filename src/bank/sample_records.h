#pragma once

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "base/error.h"

#include <QString>

#include <expected>
#include <functional>

// Told that record `index` is about to be read, before its header is.
using BeforeSampleRecord = std::function<void(EntryIndex index)>;
// Handles record `index` once its header is read: the bank stands at the
// record's first data byte and must be left just after its last one, as
// WriteWaveFile and SkipSampleData leave it. A failure ends the pass.
using SampleRecordHandler =
    std::function<std::expected<void, Error>(EntryIndex index, const SampleRecordHeader& record, BankFile& bank)>;

// The pass over the sample records that every conversion of a whole bank
// makes: `bank` stands after the directory of `entryCount` entries, and the
// records are handed out in order until the last or the first failure; or
// only the first `records` of them, when a pass needs no more.
std::expected<void, Error> ForEachSampleRecord(BankFile& bank, int entryCount, const SampleRecordHandler& handle,
                                               const BeforeSampleRecord& before = {}, int records = -1);
