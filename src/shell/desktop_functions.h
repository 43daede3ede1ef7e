#pragma once

#include "shell/functions.h"

// Folders found through QStandardPaths.
class DesktopFunctions final : public Functions {
public:
    // Qt's per-user runtime folder, which Qt creates private to the user and
    // checks. A fixed folder in the shared /tmp would let another local user
    // plant links or files where the program empties and writes.
    QString GetTempFolder() const override;
    // The program's folder in the user's cache folder (~/.cache/Veltrane).
    QString GetCacheFolder() const override;
};
