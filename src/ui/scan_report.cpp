#include "scan_report.h"

#include <QStringList>

namespace {

// A heading, then each bank with what is wrong with it on a line of its own.
QString BanksText(const QString& heading, const QList<Error>& banks)
{
    QStringList lines{heading};
    for (const Error& error : banks)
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
        parts.append(BanksText(
            QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:"),
            scan.damaged));
    if (!scan.cutShort.isEmpty())
        parts.append(BanksText(QStringLiteral("These PCM files are shorter than their headers say; all their "
                                              "instruments are listed, but those past the end of the file cannot "
                                              "be previewed or exported:"),
            scan.cutShort));
    if (scan.leftOut > 0)
        parts.append(LeftOutText(scan.leftOut));
    return parts.join(QStringLiteral("\n\n"));
}
