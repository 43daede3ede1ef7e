#pragma once

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "base/error.h"
#include "pitch/pitch.h"

#include <expected>
#include <optional>

// The pitch of the record whose header was just read: its data is read
// strictly forward in small chunks, which leaves the bank just after its
// last byte, as SkipSampleData does (an unpaired last byte is read and
// left out). No pitch (std::nullopt) for noise, drums, silence or a rate
// of 0; the failure of SkipSampleData when the file ends inside the data.
std::expected<std::optional<Pitch>, Error> ReadRecordPitch(BankFile& bank, const SampleRecordHeader& record,
                                                           int index = 0, int count = 0);
