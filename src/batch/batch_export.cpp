#include "batch_export.h"

#include "bank_path.h"
#include "bank/folder_path.h"
#include "wave/extraction.h"
#include "wave/wave_header.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>

namespace {

// The line that tells how bank `number` of `count` went, followed by a line
// for each entry it skipped.
void ReportBank(QTextStream& progress, int number, int count, const QString& argument,
                const ExtractionResult& result)
{
    // One arg() call, so a '%' in a file name is never taken for a place holder.
    QString line = QStringLiteral("[%1/%2] %3: %4 wave files")
                       .arg(QString::number(number), QString::number(count), argument,
                            QString::number(result.filesWritten));
    if (!result.skipped.isEmpty())
        line += QStringLiteral(", %1 skipped").arg(result.skipped.size());
    if (result.failure)
        line += QStringLiteral(", then failed: ") + BankFailureText(argument, *result.failure);
    progress << line << '\n';
    for (const Error& skip : result.skipped)
        progress << QStringLiteral("  skipped ") << skip.text() << '\n';
    progress.flush();
}

ExtractionResult ExtractBank(const QString& argument, const BatchOptions& options, const QString& outputFolder,
                             std::int32_t& progressDone)
{
    const auto bank = SplitBankPath(argument);
    if (!bank) {
        ExtractionResult result;
        result.failure = bank.error();
        return result;
    }
    return ExtractPcmToWave(bank->folder, bank->bankText, outputFolder, options.includeSequence,
                            options.includeBankName, progressDone, {});
}

} // namespace

ExitStatus ExportBanks(const BatchOptions& options, QTextStream& summary, QTextStream& progress)
{
    // Every writer patches the one shared header template, so it is filled first.
    InitWaveHeader();
    // Messages and the summary name the folder whole, wherever the command was started.
    const QString outputFolder =
        QDir::cleanPath(QFileInfo(FileSystemPath(options.outputFolder)).absoluteFilePath());
    std::int32_t progressDone = 0;
    int written = 0;
    bool allDone = true;
    const int count = int(options.banks.size());
    for (int k = 0; k < count; ++k) {
        const QString& argument = options.banks[k];
        const ExtractionResult result = ExtractBank(argument, options, outputFolder, progressDone);
        ReportBank(progress, k + 1, count, argument, result);
        written += result.filesWritten;
        allDone = allDone && !result.failure && result.skipped.isEmpty();
    }
    const QString shownFolder = QDir::toNativeSeparators(outputFolder);
    summary << QStringLiteral("%1 wave files were extracted to %2").arg(written).arg(shownFolder) << '\n';
    summary.flush();
    return allDone ? ExitStatus::Done : ExitStatus::BankFailed;
}
