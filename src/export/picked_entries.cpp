/*
 * Groups picked entries by bank file, giving one ExportBank for each file with a valid pick.
 */
#include "picked_entries.h"

#include <QMap>
#include <QSet>

QList<ExportBank> PickedBanks(const QString& pcmFolder, const QStringList& pcmFiles, const QList<PickedEntry>& picked)
{
    // The map orders banks by file index and the sets drop repeats: picks 2/5, 0/1, 2/5 give bank
    // 0 with entry 1, then bank 2 with entry 5.
    QMap<int, QSet<EntryIndex>> entries;
    for (const PickedEntry& instrument : picked) {
        if (instrument.pcmIndex >= 0 && instrument.pcmIndex < pcmFiles.size())
            entries[instrument.pcmIndex].insert(instrument.entry);
    }
    QList<ExportBank> banks;
    for (auto bank = entries.cbegin(); bank != entries.cend(); ++bank)
        banks.append(
            ExportBank{.folder = pcmFolder, .bankText = pcmFiles[bank.key()], .listed = true, .entries = bank.value()});
    return banks;
}
