/*
 * Resolves the --only values against the directories of the banks, storing the picked positions in
 * each usable bank.
 */
#include "entry_choice.h"

#include "bank/pcm_directory.h"

#include <QSet>

#include <algorithm>

bool PicksEntry(const QString& value, const DirectoryEntry& entry, EntryIndex position)
{
    if (value == entry.name)
        return true;
    // The digit test rejects forms toInt would accept, such as "+7" or " 7". "007" picks position
    // 7, while an empty or overflowing number fails in toInt.
    const bool digits = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool number = false;
    const int asked = value.toInt(&number);
    return digits && number && asked == position;
}

EntryChoice ChooseEntries(QList<ExportBank>& banks, const QStringList& values)
{
    EntryChoice choice;
    QSet<QString> used;
    for (ExportBank& bank : banks) {
        if (bank.unusable)
            continue;
        const PcmDirectory directory = ReadPcmDirectory(bank.folder, bank.bankText);
        // Entries read before the damage can still be picked.
        if (directory.damage)
            choice.unreadable.append(*directory.damage);
        QSet<EntryIndex> picked;
        for (EntryIndex position = 0; position < directory.entries.size(); ++position) {
            for (const QString& value : values) {
                if (PicksEntry(value, directory.entries[position], position)) {
                    picked.insert(position);
                    // One match in any bank is enough for a value to count as used.
                    used.insert(value);
                }
            }
        }
        bank.entries = picked;
    }
    for (const QString& value : values) {
        // A value given twice is reported once.
        if (!used.contains(value) && !choice.unmatched.contains(value))
            choice.unmatched.append(value);
    }
    return choice;
}
