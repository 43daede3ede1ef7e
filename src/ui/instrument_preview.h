#pragma once

#include "preview/preview_info.h"
#include "preview/preview_session.h"

#include <QObject>

#include <optional>

class Audio;
class Catalogue;
class InstrumentView;
class MessageBoxes;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QThread;
class QWidget;
class WaveformView;

// The controls a preview reads and fills.
struct PreviewControls {
    QListWidget* instruments = nullptr;  // ListInstruments: its current line is previewed
    QListWidget* banks = nullptr;        // ListPCM: which bank the per-bank lines are
    QPushButton* play = nullptr;         // "Play"
    QCheckBox* selectAll = nullptr;      // "Select All": statistics go into the catalogue too
    QCheckBox* autoPlay = nullptr;       // "Auto Play"
    QLabel* pcmFile = nullptr;
    QLabel* sequence = nullptr;
    QLabel* waveSize = nullptr;
    QLabel* waveRate = nullptr;
    QLabel* waveDutartion = nullptr;
    QLabel* wavePitch = nullptr;
    WaveformView* waveform = nullptr;
};

// Auditions an instrument: a click on the instrument list or a keyboard
// move of its current line (as InstrumentListInput tells), or "Play", has
// the preview session make the instrument's cache file, fills the info
// panel with what it answers and, with "Auto Play" checked, plays the file.
class InstrumentPreview : public QObject {
    Q_OBJECT

public:
    // `window` is the window its boxes stand over and that is repainted
    // after a conversion; `view` and `catalogue` are the window's own.
    InstrumentPreview(QWidget& window, const PreviewControls& controls, Audio& audio, MessageBoxes& messageBoxes,
                      PreviewSession& session, const InstrumentView& view, Catalogue& catalogue);

    // Previews the instrument of the instrument list's current line.
    void PreviewInstrument();
    // The same preview, and it plays whether "Auto Play" is checked or not:
    // the keyboard's way to hear the current instrument again.
    void PlayInstrument();
    // A scan rebuilt the bank list: a preview still waiting on a conversion
    // is void.
    void ForgetBanks();

    // The pitch label of line `line` of the instrument list, when its
    // bank's samples are in the cache (its pitch is then analysed, once);
    // empty otherwise, or while several banks are selected.
    QString LinePitch(int line);

    // The statistics of the bank converted last; pcmIndex -1 after a rescan.
    const PreviewInfo& Info() const { return session.Info(); }
    // How many bank conversions the previews have run so far.
    int Extractions() const { return extractions; }

private:
    void Preview(bool playAlways);
    void PreviewCurrentLine(bool playAlways);
    void PreviewWaiting();
    void WaitForConversion(QThread& worker);
    void Show(const PreviewAnswer& answer);
    void ShowStatistics(const std::optional<WaveLabels>& labels);
    void ShowWaveform(const QString& cacheFile);
    void ShowPitch(const PreviewTarget& target);

    QWidget& window;
    PreviewControls controls;
    Audio& audio;
    MessageBoxes& messageBoxes;
    PreviewSession& session;
    const InstrumentView& view;
    Catalogue& catalogue;
    int extractions = 0;
    // A preview asked for while a conversion ran, and whether it plays
    // whatever "Auto Play" says.
    std::optional<bool> waiting;
    // A preview is under way (it may be waiting for its conversion).
    bool previewing = false;
    // Counts the scans; a preview that waited for a conversion checks
    // afterwards whether a rescan superseded it.
    int scanGeneration = 0;
};
