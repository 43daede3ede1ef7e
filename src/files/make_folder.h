#pragma once

#include "base/error.h"
#include "files/file_handle.h"
#include "files/file_system.h"

#include <QString>

#include <expected>
#include <optional>

#include <sys/types.h>

// Every folder the program makes is made here.

// Makes the folder `path` and every folder missing above it, each with
// `mode` less the umask; folders already there stay as they are. A link on
// the way is followed, as the system follows one in any path. The error is
// that of the first step that failed.
SystemResult<> MakeFolders(FileSystem& files, const QString& path, mode_t mode);

// Makes `folder` and the folders above it when missing, through `files`. A
// file or a link to nothing standing in its place is no folder, and is
// told as what it is; `role` names the folder in the message ("the output
// folder").
std::expected<void, Error> MakeFolder(const QString& folder, const QString& role, FileSystem& files = SystemFiles());

// A folder the program makes for itself inside a folder of the user's or
// the system's, such as "pa1x/drag/" inside the runtime folder: the last
// `ownNames` names of its path are the program's own. Whatever stands at
// one of them and is not a folder, a link above all, is removed as a name
// and never followed, so nothing is ever emptied or written through it. The
// folders above are the user's and are followed as any path is.

// Opens the folder `path`; no value when it is not there, or when what stood
// at one of its own names was not a folder (it is gone now).
SystemResult<std::optional<FileHandle>> OpenOwnFolder(FileSystem& files, const QString& path, int ownNames);
// Opens the folder `path`, making what is missing of it with `mode` (less
// the umask), the user's folders above it too; what was not a folder at one
// of its own names is replaced by one.
SystemResult<FileHandle> MakeOwnFolder(FileSystem& files, const QString& path, int ownNames, mode_t mode);
