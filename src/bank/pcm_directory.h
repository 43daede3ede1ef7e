#pragma once

#include "bank/bank_reader.h"
#include "bank/error.h"

#include <QList>
#include <QString>

#include <optional>

// What one pass over a bank's header and directory found.
struct PcmDirectory {
    QString fileSize;                // decimal file size (header value + 8); empty when the header was not read
    QList<DirectoryEntry> entries;   // cleaned, in directory order, up to any damage
    std::optional<Error> damage;     // why the bank could not be read whole
};

// Reads the header and directory of bank `fileName` in `folder`; the
// sample records are never read.
PcmDirectory ReadPcmDirectory(const QString& folder, const QString& fileName);
