#pragma once

#include "exit_status.h"

#include <QStringList>
#include <QTextStream>

// Prints the header line and the catalogue lines of every bank in `banks`
// on `listing`; each bank that cannot be read whole is named on `failures`,
// and the banks after it are still listed.
ExitStatus ListBanks(const QStringList& banks, QTextStream& listing, QTextStream& failures);
