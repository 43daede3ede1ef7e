#pragma once

#include <QString>
#include <QStringList>

// The banks of `folder`: names (without the folder) of the regular files,
// or links to them, ending in ".pcm" in any letter case. Ordered by name
// without regard to case, with numbers in natural order (RAM2 before RAM10).
// A folder that cannot be listed gives an empty list.
QStringList ListPcmFiles(const QString& folder);
