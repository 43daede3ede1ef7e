#include "export_commands.h"

#include "ui/main_form.h"
#include "ui/progress_form.h"
#include "wave/wave_names.h"
#include "wave/write_run.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Selecting banks gives no sample count without reading them, so each
// selected bank is expected to hold this many.
constexpr std::int32_t EstimatedSamplesPerBank = 15;

} // namespace

ExportCommands::ExportCommands(MainForm& form)
    : form(form)
{
    const MainControls& c = form.Controls();
    connect(c.buttonConvertSelectedlWave, &QPushButton::clicked, this, &ExportCommands::ConvertSelected);
    connect(c.buttonConvertAllWave, &QPushButton::clicked, this, &ExportCommands::ConvertAll);
}

ExportCommands::~ExportCommands() = default;

void ExportCommands::ConvertSelected()
{
    form.setEnabled(false);
    const QStringList banks = SelectedBanks();
    progressDone = 0;
    progressTotal = std::int32_t(banks.size()) * EstimatedSamplesPerBank;
    if (progressTotal <= 0) {
        form.Services().messageBoxes.Show(&form, QStringLiteral("Nothing selected"), MessageIcon::Warning);
    } else {
        ShowProgressForm();
        ExtractBanks(banks);
        HideProgressForm();
        ReportFinished();
        ReportFailures();
    }
    form.setEnabled(true);
    form.RunStartUp();
}

void ExportCommands::ConvertAll()
{
    form.setEnabled(false);
    ShowProgressForm();
    // The folder exists afterwards even when there is no bank to extract;
    // a bank that cannot make it reports why.
    const QString outputFolder = OutputFolder(form.State().programFolder);
    const bool folderMade = MainForm::DirExists(outputFolder) || QDir().mkpath(outputFolder);
    progressDone = 0;
    progressTotal = std::int32_t(form.State().catalogue.Count());
    const QStringList banks = ListedBanks();
    ExtractBanks(banks);
    HideProgressForm();
    form.setEnabled(true);
    ReportFinished();
    ReportFailures();
    // With no bank to say so, the folder that could not be made is told here.
    if (!folderMade && banks.isEmpty())
        form.Services().messageBoxes.Show(&form,
            QDir::toNativeSeparators(outputFolder) + QStringLiteral(": the folder cannot be created"),
            MessageIcon::Error);
    form.RunStartUp();
}

QStringList ExportCommands::SelectedBanks() const
{
    QStringList banks;
    const QListWidget* list = form.Controls().listPcm;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            banks.append(list->item(row)->text());
    }
    return banks;
}

QStringList ExportCommands::ListedBanks() const
{
    QStringList banks;
    const QListWidget* list = form.Controls().listPcm;
    for (int row = 0; row < list->count(); ++row)
        banks.append(list->item(row)->text());
    return banks;
}

void ExportCommands::ShowProgressForm()
{
    // Loaded on first use, so it is placed over the main window where that
    // window stands by then.
    if (!progress)
        progress = std::make_unique<ProgressForm>(form);
    progress->setEnabled(true);
    progress->show();
}

void ExportCommands::HideProgressForm()
{
    progress->setEnabled(false);
    progress->hide();
}

// A bank that ends early keeps the files written before, and the banks after
// it are still extracted.
void ExportCommands::ExtractBanks(const QStringList& banks)
{
    const MainState& state = form.State();
    const QString outputFolder = OutputFolder(state.programFolder);
    const auto notify = [this](const QString& bankText, int k, int n) { ShowExportProgress(bankText, k, n); };
    unfinished.clear();
    WriteRun run(Durability::Run);
    for (const QString& bankText : banks) {
        const MainControls& c = form.Controls();
        ExtractionResult result = ExtractPcmToWave(state.pcmFolder, bankText, outputFolder, c.checkSeq->isChecked(),
            c.checkRam->isChecked(), progressDone, notify, &run);
        if (result.failure || !result.skipped.isEmpty())
            unfinished.append(BankExport{bankText, std::move(result)});
    }
    // Every file is on the disk before "Finished" says so.
    unflushed = run.Finish();
}

void ExportCommands::ShowExportProgress(const QString& bankText, int k, int n)
{
    // Outside an export there is no progress window to update.
    if (progress && progress->isVisible()) {
        progress->setWindowTitle(QStringLiteral("Converting ") + bankText);
        progress->SetProgress(Percentage());
    }
    form.setWindowTitle(bankText + QStringLiteral(" - ") + QString::number(k) + u'/' + QString::number(n));
    form.repaint();
    QCoreApplication::processEvents();
}

// Rounded to the nearest whole number, halves to even; an empty bar when no
// total is expected.
int ExportCommands::Percentage() const
{
    if (progressTotal <= 0)
        return 0;
    const double percent = std::nearbyint(double(progressDone) / double(progressTotal) * 100.0);
    return int(std::min(percent, double(std::numeric_limits<int>::max())));
}

void ExportCommands::ReportFinished()
{
    form.Services().messageBoxes.Show(&form,
        QStringLiteral("Finished, ") + QString::number(progressDone) + QStringLiteral(" wave files were extracted"),
        MessageIcon::Information);
}

void ExportCommands::ReportFailures()
{
    const QString report = ExportReport(unfinished, unflushed);
    if (!report.isEmpty())
        form.Services().messageBoxes.Show(&form, report, MessageIcon::Error);
}
