#pragma once

#include "base/error.h"
#include "pitch/pitch.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the record of an entry tells, once it is read.
struct RecordFacts {
    int rate = 0;
    std::int32_t dataLength = 0;
    std::optional<Pitch> pitch;  // analysed only when asked for; none also for a sample without one
};

// One entry of a bank's directory.
struct ListedInstrument {
    int position = 0;  // 0-based, in the directory
    int sequence = 0;
    QString name;                      // cleaned
    std::optional<RecordFacts> facts;  // none when its sample record could not be read
};

// The catalogue of one bank.
struct BankListing {
    QString bankText;                     // the bank's file name, or the argument when it names no file
    std::optional<qint64> size;           // the file's length in bytes, when it is there
    QList<ListedInstrument> instruments;  // one per directory entry that could be read
    std::optional<Error> damage;          // why the bank could not be read whole
};

// The header line above the listing lines; `pitch` adds the pitch column.
QString BankListingHeader(bool pitch);

// One tab-separated line per instrument: bank, position, sequence, name,
// rate and samples (and with `pitch` the pitch, "A4 +3 cents" or "none"),
// the facts empty when the entry's sample record could not be read.
QStringList BankListingLines(const BankListing& listing, bool pitch);

// The listing as a JSON object: {"bank", "size", "instruments": [{"position",
// "name", "sequence", "rate", "samples"} and with `pitch` "pitch": {"note",
// "name", "cents", "confidence"} or null], and for a damaged bank "error",
// why, naming the file only when it is not the bank}.
// Rate, samples and pitch are null for an entry whose record could not be read.
QJsonObject BankListingJson(const BankListing& listing, bool pitch);

// Lists the bank at `argument` (a path to a bank file): its directory, then
// the rate and length of each sample record, skipping the sample data, or
// reading it strictly forward for its pitch when `pitch` asks for it.
BankListing ListBank(const QString& argument, bool pitch = false);
