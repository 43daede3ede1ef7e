#pragma once

#include "catalogue/instrument_view.h"
#include "preview/preview_info.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class MainForm;

// Auditions an instrument: a click on the instrument list, a keyboard move
// of its current line, or "Play" converts the instrument's bank into the
// preview cache when its file is missing, fills the info panel and, with
// "Auto Play" checked, plays the file. The main window owns it; it keeps the
// per-bank statistics for the whole run.
class InstrumentPreview : public QObject {
    Q_OBJECT

public:
    explicit InstrumentPreview(MainForm& form);

    // Previews the instrument of the instrument list's current line.
    void PreviewInstrument();
    // The same preview, and it plays whether "Auto Play" is checked or not:
    // the keyboard's way to hear the current instrument again.
    void PlayInstrument();

    // The bank the per-bank view's lines belong to: the bank list's current
    // line, or its one selected line when the current one is not selected;
    // -1 when there is none.
    int SelectedBank() const;

    // The statistics of the bank converted last; pcmIndex -1 after a rescan.
    const PreviewInfo& Info() const { return info; }
    // How many bank conversions the previews have run so far.
    int Extractions() const { return extractions; }

protected:
    // Watches the instrument list's input so that one click or key press
    // previews once, and list changes made by the program preview nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The instrument a preview works on, fixed before any conversion runs.
    struct Target {
        int pcmIndex = 0;
        EntryIndex entry = 0;
        int catalogueIndex = 0;  // 0 in the per-bank view
        InstrumentView::Kind kind = InstrumentView::Kind::PerBank;
        QString cacheFile;
    };

    void ConnectTriggers();
    void OnCurrentRowChanged(int row);
    void OnSelectionChanged();
    void OnItemClicked();
    void PreviewOncePerInput();
    void ForgetBanks();

    void Preview(bool playAlways);
    void EnsurePreviewFolder() const;
    bool TooManyBanksSelected() const;
    std::optional<Target> Resolve(int line) const;
    bool NeedsExtraction(const Target& target) const;
    void Extract(const Target& target);
    void ReportDamage(int pcmIndex, const QString& text);
    void ShowNoStatistics();
    void ShowStatistics(const Target& target);
    void ShowInstrument(const Target& target);
    void ShowWaveform(const QString& cacheFile);

    MainForm& form;
    PreviewInfo info;
    // Banks whose damage was reported since the last scan, so a bank that
    // cannot be converted is reported once, not on every click.
    QSet<int> reportedBanks;
    int extractions = 0;
    // Counts the previews and the scans; a preview that lets pending events
    // run checks afterwards whether a newer preview or a rescan superseded it.
    int previewGeneration = 0;
    int scanGeneration = 0;
    // Set while the instrument list handles a key press or a mouse press,
    // so that only changes made by the user preview.
    bool inUserInput = false;
    bool inputIsKey = false;
    bool previewedInInput = false;
    // The press of the current click already previewed by moving the
    // current line; the click that ends it must not preview again.
    bool pressPreviewed = false;
};
