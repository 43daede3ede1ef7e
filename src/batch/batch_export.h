#pragma once

#include "batch_options.h"
#include "exit_status.h"

#include <QTextStream>

// Exports every bank of `options` into its output folder, bank after bank,
// as "Convert All to WAV" does: one line per bank on `progress`, the count
// of files written on `summary`. A bank that fails is named on `progress`
// and the banks after it are still done.
ExitStatus ExportBanks(const BatchOptions& options, QTextStream& summary, QTextStream& progress);
