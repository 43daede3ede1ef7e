#pragma once

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "base/error.h"
#include "files/file_system.h"

#include <QList>
#include <QString>

#include <expected>
#include <optional>

// What one pass over a bank's header and directory found.
struct PcmDirectory {
    QString fileSize;               // decimal file size (header value + 8); empty when the header was not read
    QList<DirectoryEntry> entries;  // cleaned, in directory order, up to any damage
    std::optional<Error> damage;    // why the bank could not be read whole
    // A whole directory in a file shorter than its header says: the samples
    // past the end of the file cannot be read.
    std::optional<Error> cutShort;
};

// Reads the header and directory of bank `fileName` in `folder` through
// `files`; the sample records are never read, and a bank cut short is
// found from the file's length alone.
PcmDirectory ReadPcmDirectory(const QString& folder, const QString& fileName, FileSystem& files = SystemFiles());

// A bank read up to its first sample record, with the header that says how
// many records follow and the whole directory, entry k for record k.
struct OpenedBank {
    BankFile file;
    BankHeader header;
    QList<DirectoryEntry> entries;
};

// Opens `fileName` in `folder` through `files` and reads its header and
// its whole directory, failing as ReadPcmDirectory tells the damage: the
// start of every pass over the records.
std::expected<OpenedBank, Error> OpenBankAtRecords(const QString& folder, const QString& fileName,
                                                   FileSystem& files = SystemFiles());
