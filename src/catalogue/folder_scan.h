#pragma once

#include "base/error.h"
#include "catalogue/catalogue.h"
#include "files/file_system.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a scan of the PCM folder found.
struct FolderScan {
    QStringList pcmFiles;  // the PCM file list: line k is bank k
    Catalogue catalogue;
    QString message;        // the bank-count text, "N PCM files"
    QString lastBankSize;   // decimal file size of the bank read last; empty when none was
    QList<Error> damaged;   // banks that could not be read whole or opened at all, with the reason
    QList<Error> cutShort;  // banks read whole to their directory but shorter than their header says
    int leftOut = 0;        // instruments beyond the catalogue's capacity
    QString firstLeftOut;   // the bank of the first of them; empty when none was
    // Why the folder could not be listed; no bank is listed then.
    std::optional<Error> listingFailure;
};

// "N PCM files", as the bank-count label reads.
QString PcmFileCountText(int count);

// Lists the banks of `folder` through `files` and indexes every instrument
// of every bank. A damaged bank keeps its line and the entries read before
// the damage.
FolderScan ScanPcmFolder(const QString& folder, FileSystem& files = SystemFiles());
