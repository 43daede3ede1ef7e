#pragma once

#include "base/error.h"
#include "files/file_system.h"

#include <QString>

// What a failure to read bank `bankText` of `folder`, a bank the listing of
// its folder found, is told as: when `files` sees nothing at its name any
// more, that it was removed or renamed since the listing, and otherwise
// `failure` itself.
Error ListedBankFailure(const QString& folder, const QString& bankText, const Error& failure,
                        FileSystem& files = SystemFiles());
