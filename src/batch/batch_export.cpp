#include "batch_export.h"

#include "bank_path.h"
#include "base/folder_path.h"
#include "entry_choice.h"
#include "export/export_run.h"
#include "formats/sndfile_encoding.h"
#include "wave/wave_header.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One line for each bank as it is done, telling how it went, followed by a
// line for each entry it skipped. Banks are named as the command line gave them.
class BankLines final : public ExportObserver {
public:
    BankLines(const QStringList& arguments, QTextStream& progress) : arguments(arguments), progress(progress) {}

    void BankFinished(const BankExport& bank, int number, int count) override
    {
        const QString& argument = arguments[number - 1];
        const ExtractionResult& result = bank.result;
        // One arg() call, so a '%' in a file name is never taken for a place holder.
        QString line =
            QStringLiteral("[%1/%2] %3: %4 wave files")
                .arg(QString::number(number), QString::number(count), argument, QString::number(result.filesWritten));
        if (!result.skipped.isEmpty())
            line += QStringLiteral(", %1 skipped").arg(result.skipped.size());
        if (result.failure)
            line += QStringLiteral(", then failed: ") + BankFailureText(argument, *result.failure);
        progress << line << '\n';
        for (const Error& skip : result.skipped)
            progress << QStringLiteral("  skipped ") << skip.text() << '\n';
        progress.flush();
    }

private:
    const QStringList& arguments;
    QTextStream& progress;
};

// An --only that picks nothing is taken for a mistyped name: nothing is
// exported, so the command can be run again as it was meant.
void ReportUnmatched(const EntryChoice& choice, QTextStream& progress)
{
    for (const QString& value : choice.unmatched)
        progress
            << QStringLiteral("veltrane-extract: --only \"%1\" matches no instrument of the banks given").arg(value)
            << '\n';
    for (const Error& unreadable : choice.unreadable)
        progress << QStringLiteral("  (not read whole: ") << unreadable.text() << ")\n";
    progress << BatchUsageHint() << '\n';
    progress.flush();
}

}  // namespace

ExitStatus ExportBanks(const BatchOptions& options, QTextStream& summary, QTextStream& progress)
{
    // Every writer patches the one shared header template, so it is filled first.
    InitWaveHeader();
    // Messages and the summary name the folder whole, wherever the command was started.
    const QString outputFolder = QDir::cleanPath(QFileInfo(FileSystemPath(options.outputFolder)).absoluteFilePath());
    QList<ExportBank> banks;
    for (const QString& argument : options.banks) {
        const auto bank = SplitBankPath(argument);
        banks.append(bank ? ExportBank{.folder = bank->folder, .bankText = bank->bankText}
                          : ExportBank{.folder = argument, .unusable = bank.error()});
    }
    if (!options.only.isEmpty()) {
        const EntryChoice choice = ChooseEntries(banks, options.only);
        if (!choice.unmatched.isEmpty()) {
            ReportUnmatched(choice, progress);
            return ExitStatus::WrongCommandLine;
        }
    }
    BankLines lines(options.banks, progress);
    const SndfileEncoding encoding;
    const ExportRunResult run =
        RunExport(banks, outputFolder, NameChoices{options.includeSequence, options.includeBankName}, &lines,
                  SystemFiles(), options.format, &encoding);
    // A file whose bytes may not be on the disk is named and not counted.
    for (const Error& failure : run.unflushed)
        progress << QStringLiteral("failed: ") << failure.text() << '\n';
    progress.flush();
    const QString shownFolder = QDir::toNativeSeparators(outputFolder);
    summary << QStringLiteral("%1 wave files were extracted to %2").arg(run.FilesWritten()).arg(shownFolder) << '\n';
    summary.flush();
    return run.AllDone() ? ExitStatus::Done : ExitStatus::BankFailed;
}
