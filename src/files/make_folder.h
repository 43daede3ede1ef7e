#pragma once

#include "base/error.h"
#include "files/file_system.h"

#include <QString>

#include <expected>

// Makes `folder` and the folders above it when missing, through `files`. A
// file or a link to nothing standing in its place is no folder, and is
// told as what it is; `role` names the folder in the message ("the output
// folder").
std::expected<void, Error> MakeFolder(const QString& folder, const QString& role, FileSystem& files = SystemFiles());
