#pragma once

#include "base/error.h"
#include "files/failure_reason.h"

class BankFile;

#include <QString>

// "<path>: cannot be written: <reason>", the one form every failure to
// write a file takes.
Error CannotWrite(const QString& path, const QString& reason);
// The same for a failed system call, worded from its error number.
Error CannotWrite(const QString& path, int errorNumber);

// The bank ended or failed inside the data of the sample meant for the
// file at `path`; the error names the bank, as every damage does.
Error DamagedSampleData(const BankFile& bank, const QString& path);
