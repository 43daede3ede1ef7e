#pragma once

#include "bank/error.h"
#include "files/file_system.h"

#include <QString>
#include <QStringList>

#include <expected>

// The banks of `folder`: names (without the folder) of the regular files,
// or links to them, ending in ".pcm" in any letter case and not hidden. Ordered by name
// without regard to case, with numbers in natural order (RAM2 before RAM10).
// A folder that cannot be listed is told as such, with the reason.
std::expected<QStringList, Error> ListPcmFiles(const QString& folder, FileSystem& files = SystemFiles());
