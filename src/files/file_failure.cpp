#include "file_failure.h"

#include "bank/bank_file.h"

#include <QDir>
#include <QFileInfo>

Error CannotWrite(const QString& path, const QString& reason)
{
    return Error{QDir::toNativeSeparators(path), QStringLiteral("cannot be written: ") + reason};
}

Error CannotWrite(const QString& path, int errorNumber)
{
    return CannotWrite(path, FileFailureReason(errorNumber));
}

Error DamagedSampleData(const BankFile& bank, const QString& path)
{
    return Error{bank.Name(), QStringLiteral("the bank is damaged: %1, inside the sample data meant for %2")
                                  .arg(bank.ShortReadReason(), QFileInfo(path).fileName())};
}
