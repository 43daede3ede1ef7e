#pragma once

#include "base/error.h"

#include <QString>

#include <expected>

// A generated bank on disk and the number of sample data bytes it holds.
struct BankOnDisk {
    QString folder;
    QString file;
    qint64 dataBytes = 0;
};

// The inputs of the benchmarks, each generated on first use into one
// temporary folder (under TMPDIR) that is removed when the run ends.
const std::expected<BankOnDisk, Error>& LargeBank();         // 256 samples of 1 MB
const std::expected<BankOnDisk, Error>& SmallSamplesBank();  // 1365 samples of 2 KB
const std::expected<BankOnDisk, Error>& PreviewBank();       // 64 samples of 1 MB
// 300 banks holding 8000 instruments, each bank larger than the reader's
// buffer as real banks are; `file` is empty.
const std::expected<BankOnDisk, Error>& ScanFolder();

// A folder under the temporary one for `name`'s output, not yet created.
QString OutputFolderFor(const QString& name);
