#pragma once

#include "catalogue/folder_scan.h"

#include <QString>

// The warning a scan leaves for the user: every bank that could not be read
// whole with what is wrong with it, every bank cut short with where it ends,
// and the instruments beyond the catalogue's capacity. Empty when the scan found nothing to report.
QString ScanReport(const FolderScan& scan);
