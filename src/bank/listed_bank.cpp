#include "listed_bank.h"

#include "base/folder_path.h"

#include <QDir>
#include <QFileInfo>

Error ListedBankFailure(const QString& folder, const QString& bankText, const Error& failure)
{
    if (failure.where != bankText)
        return failure;
    const QFileInfo bank(PathInFolder(folder, bankText));
    // A link that leads nowhere is still there, and its own failure says so.
    if (bank.exists() || bank.isSymLink())
        return failure;
    return Error{bankText, QStringLiteral("cannot be opened: it was removed or renamed since the folder was listed")};
}
