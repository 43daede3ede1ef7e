#pragma once

#include "wave/extraction.h"

#include <QList>
#include <QString>

// How the extraction of one bank of an export went.
struct BankExport {
    QString bankText;
    ExtractionResult result;
};

// The error an export leaves for the user: each bank that ended early with
// the reason, and each name that was skipped. Empty when every bank was
// extracted whole.
QString ExportReport(const QList<BankExport>& banks);
