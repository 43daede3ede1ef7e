#pragma once

#include <QString>

// Why a file or folder could not be written, read or listed, in words a
// user understands: the system error number caught right after the failing
// call, or, when it says nothing useful, the system's own text.
QString FileFailureReason(int errorNumber, const QString& systemText);
// The same, worded from the error number alone.
QString FileFailureReason(int errorNumber);
