#include "qt_functions.h"

#include <QStandardPaths>

QString QtFunctions::GetTempFolder() const
{
    QString folder = CutAtNull(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
