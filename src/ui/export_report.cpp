#include "export_report.h"

#include <QStringList>

namespace {

// The reason alone when it concerns the bank file, which the line already
// names; with its file or folder otherwise.
QString FailureLine(const QString& bankText, const Error& failure)
{
    const QString reason = failure.where == bankText ? failure.what : failure.text();
    return bankText + QStringLiteral(": ") + reason;
}

QStringList BankLines(const BankExport& bank)
{
    QStringList lines;
    if (bank.result.failure)
        lines.append(FailureLine(bank.bankText, *bank.result.failure));
    for (const Error& skipped : bank.result.skipped)
        lines.append(bank.bankText + QStringLiteral(": skipped ") + skipped.text());
    return lines;
}

}  // namespace

QList<MessageParagraph> ExportReport(const QList<BankExport>& banks, const QList<Error>& unflushed)
{
    QStringList lines;
    bool failed = !unflushed.isEmpty();
    for (const BankExport& bank : banks) {
        lines.append(BankLines(bank));
        failed = failed || bank.result.failure;
    }
    for (const Error& failure : unflushed)
        lines.append(failure.text());
    if (lines.isEmpty())
        return {};
    // The banks after a failed one are still written, and a skipped entry
    // stops nothing, so the opening never speaks of files "before".
    const QString opening = failed
        ? QStringLiteral("Some wave files could not be extracted; every file written is kept:")
        : QStringLiteral("Some wave files were left out; all the others were written:");
    return {MessageParagraph{opening, lines}};
}
