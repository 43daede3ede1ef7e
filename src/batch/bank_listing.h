#pragma once

#include "base/error.h"

#include <QStringList>

#include <optional>

// The catalogue of one bank as tab-separated lines.
struct BankListing {
    // One per directory entry that could be read: bank, position, sequence,
    // name, rate and samples, the last two empty when the entry's sample
    // record could not be read.
    QStringList lines;
    std::optional<Error> damage;  // why the bank could not be read whole
};

// The header line above the listing lines.
QString BankListingHeader();

// Lists the bank at `argument` (a path to a bank file): its directory, then
// the rate and length of each sample record, skipping the sample data.
BankListing ListBank(const QString& argument);
