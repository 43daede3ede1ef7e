/*
 * Asks Qt for each folder and makes it end in a slash, so a file name can be appended directly.
 */
#include "desktop_functions.h"

#include <QStandardPaths>

namespace {

QString WithSeparator(QString folder)
{
    folder = CutAtNull(folder);
    // An empty path stays empty, since a slash alone would mean the root folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

}  // namespace

QString DesktopFunctions::GetTempFolder() const
{
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString DesktopFunctions::GetCacheFolder() const
{
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}
