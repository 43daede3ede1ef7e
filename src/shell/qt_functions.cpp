/*
 * Asks QStandardPaths for each folder and ends it with a slash, so a file name can be appended
 * directly to a non-empty result.
 */
#include "qt_functions.h"

#include <QStandardPaths>

namespace {

QString WithSeparator(QString folder)
{
    // An empty folder stays empty: adding the slash would turn it into the root folder.
    folder = CutAtNull(folder);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString QtFunctions::GetTempFolder() const
{
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString QtFunctions::GetCacheFolder() const
{
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}
