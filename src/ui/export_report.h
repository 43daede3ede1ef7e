#pragma once

#include "export/export_run.h"

#include <QList>
#include <QString>

// The error an export leaves for the user: each bank that ended early with
// the reason, and each name that was skipped. Empty when every bank was
// extracted whole.
QString ExportReport(const QList<BankExport>& banks);
