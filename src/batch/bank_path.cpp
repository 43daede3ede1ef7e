/*
 * Splits a bank argument into folder and file name, and words failures so that the bank is named
 * once.
 */
#include "bank_path.h"

#include "base/folder_path.h"

#include <QFileInfo>

std::expected<BankPath, Error> SplitBankPath(const QString& argument)
{
    // For "banks/RAM1.PCM" the folder is "banks"; for a bare "RAM1.PCM" it is ".".
    const QFileInfo info(FileSystemPath(argument));
    if (info.fileName().isEmpty())
        return std::unexpected(Error{argument, QStringLiteral("cannot be opened: it names no file")});
    return BankPath{info.path(), info.fileName()};
}

QString BankFailureText(const QString& argument, const Error& error)
{
    // The error may name the bank by file name or by the full argument.
    if (error.where == QFileInfo(FileSystemPath(argument)).fileName() || error.where == argument)
        return argument + QStringLiteral(": ") + error.what;
    return argument + QStringLiteral(": ") + error.text();
}
