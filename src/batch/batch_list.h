#pragma once

#include "exit_status.h"

#include <QStringList>
#include <QTextStream>

// Prints the catalogue of every bank in `banks` on `listing`: the header
// line and the tab-separated lines, or with `json` one JSON array of an
// object per bank; `pitch` adds each sample's pitch. Each bank that cannot
// be read whole is named on `failures` (and in its JSON object), and the
// banks after it are still listed.
ExitStatus ListBanks(const QStringList& banks, bool pitch, bool json, QTextStream& listing, QTextStream& failures);
