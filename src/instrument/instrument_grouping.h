#pragma once

#include "bank/bank_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Samples of a bank that play as one instrument.
struct InstrumentGroup {
    QString name;
    // The entries, by their 0-based position in the bank, in bank order.
    QList<EntryIndex> entries;
    // The note each entry's name carries, in step with `entries`.
    QList<std::optional<int>> nameNotes;
};

// Groups the entries named `names` (the bank's directory in order) into
// instruments: entries whose stems (SplitEntryName) are equal, ignoring
// letter case, belong together wherever they stand in the bank. The
// instruments come in the order of their first entries and are named after
// the first entry's stem; entries with an empty stem (a name that is only
// a note or a number) form one instrument named `unnamed`. Only the
// entries of `only` are grouped when it is given.
QList<InstrumentGroup> GroupInstruments(const QStringList& names, const QString& unnamed,
                                        const std::optional<QList<EntryIndex>>& only = std::nullopt);

// The entries `entries` as one instrument, whatever their names, named
// after the first one's stem (or `unnamed` when that is empty).
InstrumentGroup OneInstrument(const QStringList& names, const QList<EntryIndex>& entries, const QString& unnamed);
