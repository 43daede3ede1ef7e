#include "listed_bank.h"

#include "base/folder_path.h"
#include "files/file_handle.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// Whether nothing, not even a link, has the bank's name; a name that
// cannot be looked at is not taken for gone.
bool Gone(const QString& path, FileSystem& files)
{
    const QFileInfo bank(path);
    const auto folder = files.OpenFolder(QFile::encodeName(bank.path()));
    if (!folder)
        return folder.error().number == ENOENT;
    const FileHandle handle(files, *folder);
    const auto status = files.Status(handle.Descriptor(), QFile::encodeName(bank.fileName()));
    return status && status->kind == NameStatus::Kind::Missing;
}

}  // namespace

Error ListedBankFailure(const QString& folder, const QString& bankText, const Error& failure, FileSystem& files)
{
    if (failure.where != bankText || !Gone(PathInFolder(folder, bankText), files))
        return failure;
    return Error{bankText, QStringLiteral("cannot be opened: it was removed or renamed since the folder was listed")};
}
