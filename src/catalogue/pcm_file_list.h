#pragma once

#include "base/error.h"
#include "files/file_system.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

// The banks of a folder as the program can open them by name.
struct PcmFileList {
    QStringList names;
    // Banks whose file names are not valid in the system's encoding (UTF-8),
    // so they cannot be opened by the name the program knows them by.
    QList<Error> unnamable;
};

// The banks of `folder`: names (without the folder) of the regular files,
// or links to them, ending in ".pcm" in any letter case and not hidden. Ordered by name
// without regard to case, with numbers in natural order (RAM2 before RAM10).
// A folder that cannot be listed is told as such, with the reason.
std::expected<PcmFileList, Error> ListPcmFiles(const QString& folder, FileSystem& files = SystemFiles());
