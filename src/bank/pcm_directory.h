#pragma once

#include "bank/bank_reader.h"
#include "base/error.h"

#include <QList>
#include <QString>

#include <optional>

// What one pass over a bank's header and directory found.
struct PcmDirectory {
    QString fileSize;                // decimal file size (header value + 8); empty when the header was not read
    QList<DirectoryEntry> entries;   // cleaned, in directory order, up to any damage
    std::optional<Error> damage;     // why the bank could not be read whole
    // A whole directory in a file shorter than its header says: the samples
    // past the end of the file cannot be read.
    std::optional<Error> cutShort;
};

// Reads the header and directory of bank `fileName` in `folder`; the
// sample records are never read, and a bank cut short is found from the
// file's length alone.
PcmDirectory ReadPcmDirectory(const QString& folder, const QString& fileName);
