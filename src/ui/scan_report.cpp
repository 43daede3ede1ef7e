/*
 * Turns the outcome of a folder scan into warning paragraphs, in a fixed order: the listing
 * failure, the damaged banks, the banks cut short and the instruments left out. Each part is
 * tested on its own, so one scan can yield up to four paragraphs and a failed listing does not
 * hide the rest.
 */
#include "scan_report.h"

#include "ui/error_paragraph.h"

#include <QStringList>

namespace {

QString LeftOutText(int leftOut, const QString& firstBank)
{
    return QString::number(leftOut) + QStringLiteral(" instruments were left out: the catalogue holds at most ")
        + QString::number(CatalogueCapacity) + QStringLiteral(" instruments; the first of them is in ") + firstBank
        + QStringLiteral(".");
}

}  // namespace

QString UnreadableBanksSentence()
{
    return QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:");
}

QList<MessageParagraph> ScanReport(const FolderScan& scan)
{
    QList<MessageParagraph> paragraphs;
    if (scan.listingFailure)
        paragraphs.append(MessageParagraph{scan.listingFailure->text(), {}});
    if (!scan.damaged.isEmpty())
        paragraphs.append(ErrorParagraph(UnreadableBanksSentence(), scan.damaged));
    if (!scan.cutShort.isEmpty())
        paragraphs.append(ErrorParagraph(QStringLiteral("These PCM files are shorter than their headers say; all their "
                                                        "instruments are listed, but those past the end of the file "
                                                        "cannot be previewed or exported:"),
                                         scan.cutShort));
    // The bank named in firstLeftOut goes into the text only when at least one instrument was left
    // out.
    if (scan.leftOut > 0)
        paragraphs.append(MessageParagraph{LeftOutText(scan.leftOut, scan.firstLeftOut), {}});
    return paragraphs;
}
