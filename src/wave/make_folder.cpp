/*
 * Makes a folder with its missing parents, and treats one that already exists as success.
 */
#include "make_folder.h"

#include "file_failure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

std::expected<void, Error> MakeFolder(const QString& folder, const QString& role)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return {};
    const auto failed = [&](const QString& reason) {
        return std::unexpected(Error{QDir::toNativeSeparators(folder), role + QStringLiteral(" cannot be created: ") + reason});
    };
    // exists() follows links and is false for a broken one, so links are asked for separately.
    if (info.exists() || info.isSymLink())
        return failed(QStringLiteral("a file named \"%1\" is in its place").arg(info.fileName()));
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    if (!QDir().mkpath(folder))
        return failed(FileFailureReason(errno, QString()));
    return {};
}
