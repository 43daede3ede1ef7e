#pragma once

#include "export/export_run.h"
#include "export/picked_entries.h"
#include "wave/sample_format.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class Catalogue;
class MessageBoxes;
class ProgressForm;
class QCheckBox;
class QListWidget;
class QPushButton;
class QWidget;

// The controls the export commands read.
struct ExportControls {
    QPushButton* convertAll = nullptr;       // "Convert All to WAV"
    QPushButton* convertSelected = nullptr;  // "Conv. Selected to WAV"
    QListWidget* banks = nullptr;            // ListPCM: its lines are the bank texts
    QCheckBox* includeSequence = nullptr;    // "Include Sequence Extension"
    QCheckBox* includeBankName = nullptr;    // "Include RAM Extension"
};

// The two export buttons and "Export Instruments…": every selected bank,
// every listed bank, or the instruments picked in the instrument list, run
// through the core's one export run into the output folder in the format
// the "Format" menu chose, with the progress window showing, then the
// number of files reported. The window
// follows through the signals: it is locked while the run goes, shows the
// progress caption, and resets itself when the command is done.
class ExportCommands : public QObject, private ExportObserver {
    Q_OBJECT

public:
    // `window` is the window the boxes and the progress window stand over;
    // `pcmFolder`, `catalogue` and `format` are the window's own, read at
    // each command.
    ExportCommands(QWidget& window, const ExportControls& controls, MessageBoxes& messageBoxes,
                   const QString& pcmFolder, const Catalogue& catalogue, const QString& outputFolder,
                   const SampleFormat& format);
    ~ExportCommands() override;

    // "Conv. Selected to WAV": the selected banks, first to last, against an
    // estimate of 15 samples per bank.
    void ConvertSelected();
    // "Convert All to WAV": every listed bank, against the catalogue count.
    void ConvertAll();
    // "Export Instruments…": the instruments `picked`, with the names and
    // prefixes of the bank export, against their count.
    void ExportInstruments(const QList<PickedEntry>& picked);

    // The samples whose extraction has begun, and the total expected; both
    // keep their values after a command until the next one resets them.
    std::int32_t ProgressDone() const { return progressDone; }
    std::int32_t ProgressTotal() const { return progressTotal; }
    // The progress window; null until the first export loads it.
    ProgressForm* Progress() const { return progress.get(); }

signals:
    // A command began: the window takes no other command until ExportEnded.
    void ExportStarted();
    void ExportEnded();
    // Before each sample: the caption for the window ("RAM2.PCM - 3/40").
    void ProgressCaption(const QString& caption);
    // The command is over and its messages shown; the window resets itself.
    void Finished();

private:
    void SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted) override;
    QStringList BankTexts() const;
    QList<ExportBank> SelectedBanks() const;
    QList<ExportBank> ListedBanks() const;
    // A command over `banks` against `total` samples; none to do is
    // "Nothing selected".
    void ExportChosen(const QList<ExportBank>& banks, std::int32_t total);
    NameChoices Choices() const;
    void ShowProgressForm();
    void HideProgressForm();
    ExportRunResult Run(const QList<ExportBank>& banks);
    void ReportFinished();
    void ReportFailures(const ExportRunResult& run);
    int Percentage() const;

    QWidget& window;
    ExportControls controls;
    MessageBoxes& messageBoxes;
    const QString& pcmFolder;
    const Catalogue& catalogue;
    QString outputFolder;
    const SampleFormat& format;
    std::unique_ptr<ProgressForm> progress;
    std::int32_t progressDone = 0;
    std::int32_t progressTotal = 0;
};
