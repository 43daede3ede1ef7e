#include "scan_report.h"

#include <QStringList>

namespace {

QString DamagedBanksText(const QList<Error>& damaged)
{
    QStringList lines{QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:")};
    for (const Error& error : damaged)
        lines.append(error.text());
    return lines.join(u'\n');
}

QString LeftOutText(int leftOut)
{
    return QString::number(leftOut) + QStringLiteral(" instruments were left out: the catalogue holds at most ")
        + QString::number(CatalogueCapacity) + QStringLiteral(" instruments.");
}

} // namespace

QString ScanReport(const FolderScan& scan)
{
    QStringList parts;
    if (!scan.damaged.isEmpty())
        parts.append(DamagedBanksText(scan.damaged));
    if (scan.leftOut > 0)
        parts.append(LeftOutText(scan.leftOut));
    return parts.join(QStringLiteral("\n\n"));
}
