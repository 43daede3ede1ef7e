#pragma once

#include "bank/bank_reader.h"
#include "base/error.h"
#include "export/export_run.h"

#include <QList>
#include <QStringList>

// What the values of --only pick from the banks of a command line.
struct EntryChoice {
    // The values that pick no instrument of any bank.
    QStringList unmatched;
    // The banks whose directory could not be read whole, which may hold
    // what an unmatched value was meant for.
    QList<Error> unreadable;
};

// Whether `value` picks the instrument `entry` at `position` in its bank:
// its cleaned name as given, or, for a value of digits alone, its 0-based
// position.
bool PicksEntry(const QString& value, const DirectoryEntry& entry, EntryIndex position);

// Gives each usable bank of `banks` the entries the values pick, reading
// the banks' directories only; the values that pick nothing are told.
EntryChoice ChooseEntries(QList<ExportBank>& banks, const QStringList& values);
