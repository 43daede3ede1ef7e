#pragma once

#include "export/picked_entries.h"

#include <QList>
#include <QObject>

#include <optional>

class Catalogue;
class Clipboard;
class InstrumentView;
class MessageBoxes;
class QAction;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;

// The controls the menu reads.
struct InstrumentMenuControls {
    QListWidget* instruments = nullptr;  // ListInstruments: the menu is its own
    QListWidget* banks = nullptr;        // ListPCM: which bank the per-bank lines are
    QAction* openWavFolder = nullptr;    // the File menu's "Open WAV Folder", shared
};

// The instrument list's context menu, opened by a right click or by the
// Menu key (or Shift+F10), as InstrumentListInput tells: "Play" plays the current instrument as Space
// does, "Copy Name" puts its name on the clipboard, "Export Instruments…"
// exports the selected lines, "Export as Sampler Instrument…" makes one
// instrument of them, and "Open WAV Folder" is the File menu's.
class InstrumentMenu : public QObject {
    Q_OBJECT

public:
    // `window` is the window its boxes stand over; `view` and `catalogue`
    // are the window's own.
    InstrumentMenu(QWidget& window, const InstrumentMenuControls& controls, Clipboard& clipboard,
                   MessageBoxes& messageBoxes, const InstrumentView& view, const Catalogue& catalogue);

    // The menu, shown or not.
    QMenu& Menu() const { return *menu; }
    QAction& Play() const { return *play; }
    QAction& CopyName() const { return *copyName; }
    QAction& ExportInstruments() const { return *exportInstruments; }
    QAction& ExportSampler() const { return *exportSampler; }

    // Opens the menu at `globalPlace`, its items enabled as the list stands.
    void ShowAt(const QPoint& globalPlace);
    // Opens it below the current line, as a menu opened from the keyboard
    // stands in a list.
    void ShowBelowCurrentLine();

signals:
    // "Play": the current instrument is to play again.
    void PlayRequested();
    // "Export Instruments…": the instruments of the selected lines, in
    // their order.
    void ExportRequested(const QList<PickedEntry>& instruments);
    // "Export as Sampler Instrument…": the same lines, to play as one
    // instrument.
    void SamplerExportRequested(const QList<PickedEntry>& instruments);

private:
    void CopyCurrentName();
    // The instruments of the selected lines; none, after telling why, when
    // they cannot be told apart.
    std::optional<QList<PickedEntry>> SelectedInstruments();
    QPoint KeyboardPlace() const;

    QWidget& window;
    InstrumentMenuControls controls;
    Clipboard& clipboard;
    MessageBoxes& messageBoxes;
    const InstrumentView& view;
    const Catalogue& catalogue;
    QMenu* menu = nullptr;  // a child of the list, which deletes it
    QAction* play = nullptr;
    QAction* copyName = nullptr;
    QAction* exportInstruments = nullptr;
    QAction* exportSampler = nullptr;
};
