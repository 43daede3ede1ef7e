/*
 * Collects entries into instruments by the stem their names split into. The indexes are first put
 * in ascending order without duplicates, so a single pass meets each group's first entry before
 * its others and fills the entry and note lists in step. Indexes outside the name list are
 * skipped.
 */
#include "instrument/instrument_grouping.h"

#include "instrument/entry_name_parts.h"

#include <QHash>

#include <algorithm>

namespace {

QList<EntryIndex> AllEntries(qsizetype count)
{
    QList<EntryIndex> entries;
    for (EntryIndex index = 0; index < count; ++index)
        entries.append(index);
    return entries;
}

QList<EntryIndex> InBankOrder(QList<EntryIndex> entries)
{
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

QString NameOf(const QString& stem, const QString& unnamed)
{
    return stem.isEmpty() ? unnamed : stem;
}

}  // namespace

QList<InstrumentGroup> GroupInstruments(const QStringList& names, const QString& unnamed,
                                        const std::optional<QList<EntryIndex>>& only)
{
    QList<InstrumentGroup> groups;
    QHash<QString, qsizetype> groupOfStem;
    for (const EntryIndex index : only ? InBankOrder(*only) : AllEntries(names.size())) {
        if (index < 0 || index >= names.size())
            continue;
        const EntryNameParts parts = SplitEntryName(names[index]);
        // `Piano C2` and `PIANO_3` both fold to `piano` and share a group, which keeps the first
        // spelling, `Piano`, as its name.
        const QString key = parts.stem.toCaseFolded();
        auto found = groupOfStem.find(key);
        if (found == groupOfStem.end()) {
            // The size before the append is the new group's position; a position stays valid when
            // the list grows, where a pointer might not.
            found = groupOfStem.insert(key, groups.size());
            groups.append(InstrumentGroup{NameOf(parts.stem, unnamed), {}, {}});
        }
        groups[*found].entries.append(index);
        groups[*found].nameNotes.append(parts.note);
    }
    return groups;
}

InstrumentGroup OneInstrument(const QStringList& names, const QList<EntryIndex>& entries, const QString& unnamed)
{
    InstrumentGroup group;
    for (const EntryIndex index : InBankOrder(entries)) {
        if (index < 0 || index >= names.size())
            continue;
        const EntryNameParts parts = SplitEntryName(names[index]);
        // Tests the entries, not the name, so the first index in range names the group; with none
        // in range the name stays empty, not `unnamed`.
        if (group.entries.isEmpty())
            group.name = NameOf(parts.stem, unnamed);
        group.entries.append(index);
        group.nameNotes.append(parts.note);
    }
    return group;
}
