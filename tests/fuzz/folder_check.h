#pragma once

#include <QByteArrayView>
#include <QStringList>

// Makes the folder that `input` describes (folder_input.h) in a fresh
// temporary folder, scans it, lists the selected banks and searches the
// catalogue as the instrument list does, and returns every way the results
// disagree with the files: the bank list, the catalogue's records and
// names, the damage reports, the size label, the per-bank listing against
// the catalogue, and the search result and its lines' instruments. Empty
// when all agree.
QStringList CheckFolderBytes(QByteArrayView input);
