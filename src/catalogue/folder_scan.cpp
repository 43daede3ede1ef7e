/*
 * Turns a folder into a numbered bank list and a catalogue. The listing fixes each bank's index,
 * then every bank's directory is read in that order and its entries are added, while damage and
 * shortfalls are gathered beside them.
 */
#include "folder_scan.h"

#include "bank/listed_bank.h"
#include "bank/pcm_directory.h"
#include "catalogue/pcm_file_list.h"

namespace {

// Adds the bank's entries while there is room and counts the rest.
void IndexBank(FolderScan& scan, int pcmIndex, const QList<DirectoryEntry>& entries)
{
    for (EntryIndex k = 0; k < entries.size(); ++k) {
        if (scan.catalogue.Add(pcmIndex, k, entries[k].name))
            continue;
        // The loop goes on after the catalogue is full so that `leftOut` counts every remaining
        // entry; only the first one records its bank.
        if (scan.leftOut++ == 0)
            scan.firstLeftOut = scan.pcmFiles[pcmIndex];
    }
}

}  // namespace

QString PcmFileCountText(int count)
{
    return QString::number(count) + QStringLiteral(" PCM files");
}

FolderScan ScanPcmFolder(const QString& folder, FileSystem& files)
{
    FolderScan scan;
    if (auto listed = ListPcmFiles(folder, files)) {
        scan.pcmFiles = std::move(listed->names);
        scan.damaged = std::move(listed->unnamable);
    } else {
        // `pcmFiles` stays empty here, so the loop below does nothing and the message reads "0 PCM
        // files".
        scan.listingFailure = listed.error();
    }
    for (int k = 0; k < scan.pcmFiles.size(); ++k) {
        const PcmDirectory directory = ReadPcmDirectory(folder, scan.pcmFiles[k], files);
        if (!directory.fileSize.isEmpty())
            scan.lastBankSize = directory.fileSize;
        IndexBank(scan, k, directory.entries);
        // A damaged bank keeps its line, so every later bank keeps its index.
        if (directory.damage)
            scan.damaged.append(ListedBankFailure(folder, scan.pcmFiles[k], *directory.damage, files));
        if (directory.cutShort)
            scan.cutShort.append(*directory.cutShort);
    }
    scan.message = PcmFileCountText(int(scan.pcmFiles.size()));
    return scan;
}
