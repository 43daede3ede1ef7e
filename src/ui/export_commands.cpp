#include "export_commands.h"

#include "export/progress_feed.h"
#include "shell/message_boxes.h"
#include "ui/export_report.h"
#include "ui/progress_form.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Selecting banks gives no sample count without reading them, so each
// selected bank is expected to hold this many.
constexpr std::int32_t EstimatedSamplesPerBank = 15;

}  // namespace

ExportCommands::ExportCommands(QWidget& window, const ExportControls& controls, MessageBoxes& messageBoxes,
                               const QString& pcmFolder, std::function<int()> instrumentCount,
                               const QString& outputFolder, const SampleFormat& format, FileSystem& files,
                               const SoundEncoding* encoding)
    : window(window), controls(controls), messageBoxes(messageBoxes), pcmFolder(pcmFolder),
      instrumentCount(std::move(instrumentCount)), outputFolder(outputFolder), format(format),
      runner([&files, encoding](const QList<ExportBank>& banks, const QString& folder, const NameChoices& choices,
                                ExportObserver* observer, SampleFormat format) {
          return RunExport(banks, folder, choices, observer, files, format, encoding);
      })
{
    connect(controls.convertSelected, &QPushButton::clicked, this, &ExportCommands::ConvertSelected);
    connect(controls.convertAll, &QPushButton::clicked, this, &ExportCommands::ConvertAll);
}

ExportCommands::~ExportCommands() = default;

void ExportCommands::ConvertSelected()
{
    const QList<ExportBank> banks = SelectedBanks();
    ExportChosen(banks, std::int32_t(banks.size()) * EstimatedSamplesPerBank);
}

void ExportCommands::ExportInstruments(const QList<PickedEntry>& picked)
{
    ExportChosen(PickedBanks(pcmFolder, BankTexts(), picked), std::int32_t(picked.size()));
}

void ExportCommands::ExportSamplerInstrument(const QList<PickedEntry>& picked)
{
    QList<ExportBank> banks = PickedBanks(pcmFolder, BankTexts(), picked);
    for (ExportBank& bank : banks)
        bank.oneInstrument = true;
    const SampleFormat sampler = format == SampleFormat::Sf2 ? SampleFormat::Sf2 : SampleFormat::Sfz;
    ExportChosen(banks, std::int32_t(picked.size()), sampler);
}

void ExportCommands::ExportChosen(const QList<ExportBank>& banks, std::int32_t total)
{
    ExportChosen(banks, total, format);
}

void ExportCommands::ExportChosen(const QList<ExportBank>& banks, std::int32_t total, SampleFormat chosen)
{
    emit ExportStarted();
    progressDone = 0;
    progressTotal = banks.isEmpty() ? 0 : total;
    if (progressTotal <= 0) {
        messageBoxes.Show(&window, QStringLiteral("Nothing selected"), MessageIcon::Warning);
    } else {
        ShowProgressForm();
        const ExportRunResult run = Run(banks, chosen);
        HideProgressForm();
        ReportFinished(run);
        ReportFailures(run);
    }
    emit ExportEnded();
    emit Finished();
}

void ExportCommands::ConvertAll()
{
    emit ExportStarted();
    ShowProgressForm();
    progressDone = 0;
    progressTotal = std::int32_t(instrumentCount());
    const QList<ExportBank> banks = ListedBanks();
    // The run makes the folder first, so it exists afterwards even when there
    // is no bank to extract; a bank that cannot make it reports why.
    const ExportRunResult run = Run(banks, format);
    HideProgressForm();
    emit ExportEnded();
    ReportFinished(run);
    ReportFailures(run);
    // With no bank to say so, the folder that could not be made is told here.
    if (run.folderFailure && banks.isEmpty())
        messageBoxes.Show(&window, run.folderFailure->text(), MessageIcon::Error);
    emit Finished();
}

QStringList ExportCommands::BankTexts() const
{
    QStringList texts;
    for (int row = 0; row < controls.banks->count(); ++row)
        texts.append(controls.banks->item(row)->text());
    return texts;
}

QList<ExportBank> ExportCommands::SelectedBanks() const
{
    QList<ExportBank> banks;
    for (int row = 0; row < controls.banks->count(); ++row) {
        if (controls.banks->item(row)->isSelected())
            banks.append(
                ExportBank{.folder = pcmFolder, .bankText = controls.banks->item(row)->text(), .listed = true});
    }
    return banks;
}

QList<ExportBank> ExportCommands::ListedBanks() const
{
    QList<ExportBank> banks;
    for (const QString& text : BankTexts())
        banks.append(ExportBank{.folder = pcmFolder, .bankText = text, .listed = true});
    return banks;
}

NameChoices ExportCommands::Choices() const
{
    return NameChoices{controls.includeSequence->isChecked(), controls.includeBankName->isChecked()};
}

void ExportCommands::ShowProgressForm()
{
    // Loaded on first use, so it is placed over the main window where that
    // window stands by then.
    if (!progress)
        progress = std::make_unique<ProgressForm>(window);
    progress->setEnabled(true);
    progress->show();
}

void ExportCommands::HideProgressForm()
{
    progress->setEnabled(false);
    progress->hide();
}

ExportRunResult ExportCommands::Run(const QList<ExportBank>& banks, SampleFormat chosen)
{
    ProgressFeed feed;
    ExportRunResult run;
    // The worker gets copies of all it reads and tells its progress to the
    // feed alone, so nothing it touches is touched by this thread meanwhile.
    std::unique_ptr<QThread> worker(
        QThread::create([&run, &feed, runner = runner, banks, outputFolder = outputFolder, choices = Choices(),
                         format = chosen] { run = runner(banks, outputFolder, choices, &feed, format); }));
    worker->setObjectName(QStringLiteral("export"));
    WaitShowingProgress(*worker, feed);
    progressDone = run.samplesStarted;
    return run;
}

// Starts the worker and runs this thread's events until it ends, showing
// what the feed collected at a steady pace, and at the end what is left.
void ExportCommands::WaitShowingProgress(QThread& worker, ProgressFeed& feed)
{
    QEventLoop waiting;
    connect(&worker, &QThread::finished, &waiting, &QEventLoop::quit);
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(ProgressInterval);
    connect(&pace, &QTimer::timeout, this, [this, &feed] { ShowExportProgress(feed.Take()); });
    worker.start();
    pace.start();
    waiting.exec();
    // A quitting application ends every loop early; the run is still let
    // finish, and its result is read only once the worker is done.
    worker.wait();
    pace.stop();
    ShowExportProgress(feed.Take());
}

void ExportCommands::ShowExportProgress(const QList<SampleProgress>& notifications)
{
    for (const SampleProgress& notification : notifications)
        ShowExportProgress(notification);
}

// The progress window's caption and bar, then the main caption.
void ExportCommands::ShowExportProgress(const SampleProgress& notification)
{
    progressDone = notification.samplesStarted;
    if (progress && progress->isVisible()) {
        progress->setWindowTitle(QStringLiteral("Converting ") + notification.bankText);
        progress->ShowSample(notification.bankText, notification.k, notification.n);
        progress->SetProgress(Percentage());
    }
    emit ProgressCaption(notification.bankText + QStringLiteral(" - ") + QString::number(notification.k) + u'/'
                         + QString::number(notification.n));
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

// The files the run wrote, not the samples it began: a run that could not
// write a file says so with its count.
void ExportCommands::ReportFinished(const ExportRunResult& run)
{
    messageBoxes.Show(&window,
                      QStringLiteral("Finished, ") + QString::number(run.FilesWritten())
                          + QStringLiteral(" wave files were extracted"),
                      MessageIcon::Information);
}

void ExportCommands::ReportFailures(const ExportRunResult& run)
{
    const QList<MessageParagraph> report = ExportReport(run.Unfinished(), run.unflushed);
    if (!report.isEmpty())
        messageBoxes.ShowList(&window, report, MessageIcon::Error);
}
