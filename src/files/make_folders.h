#pragma once

#include "files/file_system.h"

#include <QString>

#include <sys/types.h>

// Makes the folder `path` and every folder missing above it, each with
// `mode` less the umask; folders already there stay as they are. A link on
// the way is followed, as the system follows one in any path. The error is
// that of the first step that failed.
SystemResult<> MakeFolders(FileSystem& files, const QString& path, mode_t mode);
