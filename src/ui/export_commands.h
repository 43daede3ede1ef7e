#pragma once

#include "encode/sample_format.h"
#include "export/export_run.h"
#include "export/picked_entries.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class MessageBoxes;
class ProgressFeed;
class ProgressForm;
class QCheckBox;
class QListWidget;
class QPushButton;
class QThread;
class QWidget;
struct SampleProgress;

// The controls the export commands read.
struct ExportControls {
    QPushButton* convertAll = nullptr;       // "Convert All to WAV"
    QPushButton* convertSelected = nullptr;  // "Conv. Selected to WAV"
    QListWidget* banks = nullptr;            // ListPCM: its lines are the bank texts
    QCheckBox* includeSequence = nullptr;    // "Include Sequence Extension"
    QCheckBox* includeBankName = nullptr;    // "Include RAM Extension"
};

// The export run a command hands its banks to: RunExport, or a test's
// wrapping of it. It runs on a worker thread and may call nothing but the
// observer it is given.
using ExportRunner =
    std::function<ExportRunResult(const QList<ExportBank>& banks, const QString& outputFolder,
                                  const NameChoices& choices, ExportObserver* observer, SampleFormat format)>;

// The two export buttons and "Export Instruments…": every selected bank,
// every listed bank, or the instruments picked in the instrument list, run
// through the core's one export run into the output folder in the format
// the "Format" menu chose, with the progress window showing, then the
// number of files reported. The window
// follows through the signals: it is locked while the run goes, shows the
// progress caption, and resets itself when the command is done.
//
// The run goes on a worker thread while this thread waits in an event loop
// of its own, so the windows repaint and answer throughout, even inside one
// long sample, and the commands still return only when the run is over.
// The progress shows at a steady pace, not once per sample.
class ExportCommands : public QObject {
    Q_OBJECT

public:
    // How often the progress window and the main caption show the run's
    // progress: 25 times a second looks smooth and costs the run next to
    // nothing.
    static constexpr std::chrono::milliseconds ProgressInterval{40};

    // `window` is the window the boxes and the progress window stand over;
    // `pcmFolder`, `format` and the catalogue's `instrumentCount` are the
    // window's own, read at each command; the files are written through
    // `files`, FLAC and AIFF files encoded through `encoding`.
    ExportCommands(QWidget& window, const ExportControls& controls, MessageBoxes& messageBoxes,
                   const QString& pcmFolder, std::function<int()> instrumentCount, const QString& outputFolder,
                   const SampleFormat& format, FileSystem& files, const SoundEncoding* encoding);
    ~ExportCommands() override;

    // "Conv. Selected to WAV": the selected banks, first to last, against an
    // estimate of 15 samples per bank.
    void ConvertSelected();
    // "Convert All to WAV": every listed bank, against the catalogue count.
    void ConvertAll();
    // "Export Instruments…": the instruments `picked`, with the names and
    // prefixes of the bank export, against their count.
    void ExportInstruments(const QList<PickedEntry>& picked);
    // "Export as Sampler Instrument…": the instruments `picked` of each bank
    // as one instrument, in SF2 when that is the format chosen, else in SFZ.
    void ExportSamplerInstrument(const QList<PickedEntry>& picked);

    // The samples whose extraction has begun, written or not, and the total
    // expected; both keep their values after a command until the next one
    // resets them.
    std::int32_t ProgressDone() const { return progressDone; }
    std::int32_t ProgressTotal() const { return progressTotal; }
    // The progress window; null until the first export loads it.
    ProgressForm* Progress() const { return progress.get(); }
    // Replaces the export run for the commands after this call.
    void UseRunner(ExportRunner newRunner) { runner = std::move(newRunner); }

signals:
    // A command began: the window takes no other command until ExportEnded.
    void ExportStarted();
    void ExportEnded();
    // The progress shown: the caption for the window ("RAM2.PCM - 3/40").
    void ProgressCaption(const QString& caption);
    // The command is over and its messages shown; the window resets itself.
    void Finished();

private:
    QStringList BankTexts() const;
    QList<ExportBank> SelectedBanks() const;
    QList<ExportBank> ListedBanks() const;
    // A command over `banks` against `total` samples; none to do is
    // "Nothing selected".
    void ExportChosen(const QList<ExportBank>& banks, std::int32_t total);
    void ExportChosen(const QList<ExportBank>& banks, std::int32_t total, SampleFormat chosen);
    NameChoices Choices() const;
    void ShowProgressForm();
    void HideProgressForm();
    ExportRunResult Run(const QList<ExportBank>& banks, SampleFormat chosen);
    void WaitShowingProgress(QThread& worker, ProgressFeed& feed);
    void ShowExportProgress(const QList<SampleProgress>& notifications);
    void ShowExportProgress(const SampleProgress& notification);
    void ReportFinished(const ExportRunResult& run);
    void ReportFailures(const ExportRunResult& run);
    int Percentage() const;

    QWidget& window;
    ExportControls controls;
    MessageBoxes& messageBoxes;
    const QString& pcmFolder;
    std::function<int()> instrumentCount;
    QString outputFolder;
    const SampleFormat& format;
    std::unique_ptr<ProgressForm> progress;
    // RunExport through `files` and the encoding, unless a test hands in another.
    ExportRunner runner;
    std::int32_t progressDone = 0;
    std::int32_t progressTotal = 0;
};
