#pragma once

#include "bank/error.h"

#include <QString>

#include <expected>

// Makes `folder` and the folders above it when missing. A file or a link
// standing in its place is no folder; `role` names the folder in the
// message ("the output folder").
std::expected<void, Error> MakeFolder(const QString& folder, const QString& role);
