#include "picked_entries.h"

#include <QMap>
#include <QSet>

QList<ExportBank> PickedBanks(const QString& pcmFolder, const QStringList& pcmFiles, const QList<PickedEntry>& picked)
{
    QMap<int, QSet<EntryIndex>> entries;
    for (const PickedEntry& instrument : picked) {
        if (instrument.pcmIndex >= 0 && instrument.pcmIndex < pcmFiles.size())
            entries[instrument.pcmIndex].insert(instrument.entry);
    }
    QList<ExportBank> banks;
    for (auto bank = entries.cbegin(); bank != entries.cend(); ++bank)
        banks.append(ExportBank{pcmFolder, pcmFiles[bank.key()], std::nullopt, true, bank.value()});
    return banks;
}
