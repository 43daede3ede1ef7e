/*
 * Known error numbers get fixed wording whatever the system's text says; the rest fall back to
 * that text, or to a stock phrase when it is empty or meaningless.
 */
#include "files/failure_reason.h"

#include <cerrno>
#include <cstring>

QString FileFailureReason(int errorNumber, const QString& systemText)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
#ifdef EDQUOT
    // Not every platform defines this number, so the case is compiled only where it exists.
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
#endif
    case EFBIG:
        return QStringLiteral("the file is larger than the disk or the system allows");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long for the file system");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("the file system refuses this name");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    case ENOTDIR:
        return QStringLiteral("part of the path is a file, not a folder");
    case EISDIR:
        return QStringLiteral("a folder of that name is in the way");
    case EEXIST:
        return QStringLiteral("something of that name is already there");
    case EIO:
        return QStringLiteral("the disk reported an input/output error");
    default:
        break;
    }
    // Qt answers some failures with an empty or meaningless text.
    if (systemText.isEmpty() || systemText == QLatin1String("Unknown error"))
        return QStringLiteral("the system refused it");
    // Reached only by a number without a case above: EBUSY, for one, keeps the system's own
    // wording.
    return systemText;
}

QString FileFailureReason(int errorNumber)
{
    // strerror answers in the locale's encoding and may reuse its buffer on the next call, so the
    // text is decoded into a QString at once.
    return FileFailureReason(errorNumber, QString::fromLocal8Bit(std::strerror(errorNumber)));
}
