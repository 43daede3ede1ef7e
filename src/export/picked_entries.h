#pragma once

#include "bank/bank_reader.h"
#include "export/export_run.h"

#include <QList>
#include <QString>
#include <QStringList>

// An instrument picked for export: its bank's line in the bank list and its
// entry in that bank.
struct PickedEntry {
    int pcmIndex = 0;
    EntryIndex entry = 0;
};

// The banks of `picked` in the order of the bank list `pcmFiles` (whose
// folder is `pcmFolder`), each with the entries picked of it, so one export
// run writes them all, bank after bank, and the later of two instruments of
// one name stays as in the export of whole banks. The banks are the
// listed ones; instruments of no listed bank are left out.
QList<ExportBank> PickedBanks(const QString& pcmFolder, const QStringList& pcmFiles, const QList<PickedEntry>& picked);
