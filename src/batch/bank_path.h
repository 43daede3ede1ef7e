#pragma once

#include "base/error.h"

#include <QString>

#include <expected>

// A bank named on the command line, split as the window holds its banks:
// the folder, and the file name that the bank list shows and that leads
// the exported names.
struct BankPath {
    QString folder;
    QString bankText;
};

// Splits `argument` into folder and file name; a path that ends in a
// separator names no file and is refused.
std::expected<BankPath, Error> SplitBankPath(const QString& argument);

// The line that names a failure of the bank given as `argument`: the reason
// alone when it concerns the bank file, which the argument already names,
// or with its file or folder otherwise.
QString BankFailureText(const QString& argument, const Error& error);
