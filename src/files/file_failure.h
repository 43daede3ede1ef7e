#pragma once

#include "base/error.h"
#include "files/failure_reason.h"

#include <QString>

// "<path>: cannot be written: <reason>", the one form every failure to
// write a file takes.
Error CannotWrite(const QString& path, const QString& reason);
// The same for a failed system call, worded from its error number.
Error CannotWrite(const QString& path, int errorNumber);
// "<path>: cannot be read: <reason>", for a file the program reads back.
Error CannotRead(const QString& path, const QString& reason);
