#pragma once

#include "exit_status.h"

#include <QStringList>
#include <QTextStream>

// The whole batch command: reads `arguments` (the program's name first) and
// exports, lists or explains. Results go to `out`, progress, failures and
// command-line mistakes to `err`.
ExitStatus RunBatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
