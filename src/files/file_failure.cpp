/*
 * Pairs the path, in the platform's separators, with a fixed phrase and the reason.
 */
#include "file_failure.h"

#include <QDir>

Error CannotWrite(const QString& path, const QString& reason)
{
    return Error{QDir::toNativeSeparators(path), QStringLiteral("cannot be written: ") + reason};
}

Error CannotRead(const QString& path, const QString& reason)
{
    return Error{QDir::toNativeSeparators(path), QStringLiteral("cannot be read: ") + reason};
}

Error CannotWrite(const QString& path, int errorNumber)
{
    // ENOSPC, for one, ends as "cannot be written: the disk is full".
    return CannotWrite(path, FileFailureReason(errorNumber));
}
