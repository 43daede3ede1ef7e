#pragma once

#include "catalogue/folder_scan.h"
#include "shell/message_list.h"

#include <QList>

// The warning a scan leaves for the user: a folder that could not be
// listed, every bank that could not be read whole with what is wrong with
// it, every bank cut short with where it ends, and the instruments beyond
// the catalogue's capacity, a paragraph each. Empty when the scan found
// nothing to report.
QList<MessageParagraph> ScanReport(const FolderScan& scan);
// The sentence that leads the banks that could not be read whole, in the
// scan's warning and wherever such banks are found later.
QString UnreadableBanksSentence();
