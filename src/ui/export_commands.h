#pragma once

#include "ui/export_report.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class MainForm;
class ProgressForm;

// The two export buttons: every selected bank, or every listed bank,
// extracted into the output folder with the progress window showing, the
// number of files reported, and the window reset by the start-up sequence.
class ExportCommands : public QObject {
    Q_OBJECT

public:
    // Connects to `form`'s export buttons; `form` outlives this object.
    explicit ExportCommands(MainForm& form);
    ~ExportCommands() override;

    // "Conv. Selected to WAV": the selected banks, first to last, against an
    // estimate of 15 samples per bank.
    void ConvertSelected();
    // "Convert All to WAV": every listed bank, against the catalogue count.
    void ConvertAll();
    // Before each sample: the captions and the bar, then pending window events.
    void ShowExportProgress(const QString& bankText, int k, int n);

    // The samples whose extraction has begun, and the total expected; both
    // keep their values after a command until the next one resets them.
    std::int32_t ProgressDone() const { return progressDone; }
    std::int32_t ProgressTotal() const { return progressTotal; }
    // The progress window; null until the first export loads it.
    ProgressForm* Progress() const { return progress.get(); }

private:
    QStringList SelectedBanks() const;
    QStringList ListedBanks() const;
    void ShowProgressForm();
    void HideProgressForm();
    void ExtractBanks(const QStringList& banks);
    void ReportFinished();
    void ReportFailures();
    int Percentage() const;

    MainForm& form;
    std::unique_ptr<ProgressForm> progress;
    std::int32_t progressDone = 0;
    std::int32_t progressTotal = 0;
    QList<BankExport> unfinished;  // the banks of this command that ended early or skipped names
    QList<Error> unflushed;        // the files of this command that may not have reached the disk
};
