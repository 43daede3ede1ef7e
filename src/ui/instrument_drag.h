#pragma once

#include "base/error.h"
#include "encode/sample_format.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class Catalogue;
class InstrumentView;
class MessageBoxes;
class PreviewSession;
class QCheckBox;
class QListWidget;
class QMimeData;
class QWidget;

// The controls a drag reads.
struct DragControls {
    QListWidget* instruments = nullptr;    // ListInstruments: its selected lines are dragged
    QListWidget* banks = nullptr;          // ListPCM: which bank the per-bank lines are
    QCheckBox* selectAll = nullptr;        // "Select All": statistics go into the catalogue too
    QCheckBox* includeSequence = nullptr;  // "Include Sequence Extension"
    QCheckBox* includeBankName = nullptr;  // "Include RAM Extension"
};

// Drags the selected lines of the instrument list out as files of the
// format the "Format" menu chose, one per instrument, named as the export
// names them with the prefix boxes as they stand; the preview session makes
// them from its cache files, so their bytes are the export's. When a drag
// begins is InstrumentListInput's to decide (from a press on a line that is
// already selected); dragging changes neither the selection nor the info
// panel.
class InstrumentDrag : public QObject {
    Q_OBJECT

public:
    // Hands the mime data of a drag to the system; tests put a recorder here,
    // since no test can perform a real drag.
    using DragRunner = std::function<void(std::unique_ptr<QMimeData>)>;

    // `window` is the window its boxes stand over; `view`, `catalogue` and
    // `format` are the window's own.
    InstrumentDrag(QWidget& window, const DragControls& controls, MessageBoxes& messageBoxes, PreviewSession& session,
                   const InstrumentView& view, Catalogue& catalogue, const SampleFormat& format);
    ~InstrumentDrag() override;

    // Makes the files of instrument list lines `rows` in the drag folder
    // and returns their URLs (text/uri-list) in the order of `rows`. A line
    // whose file cannot be made is left out with its reason in `failures`.
    // The window answers meanwhile; null when the bank list changed or the
    // cache was emptied before the files were made.
    std::unique_ptr<QMimeData> MimeDataFor(const QList<int>& rows, QList<Error>& failures);
    void SetDragRunner(DragRunner runner);
    // Drags the selected lines out, unless two banks are selected or a
    // bank is converting, once their files are made, if the button has been
    // held all the while; what cannot be made is told after the drag.
    void StartDrag();

protected:
    // While the files are made: whether the gesture's button was let go.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SampleFormat DraggedFormat() const;
    void ReportFailures(const QList<Error>& failures);

    QWidget& window;
    DragControls controls;
    MessageBoxes& messageBoxes;
    PreviewSession& session;
    const InstrumentView& view;
    Catalogue& catalogue;
    const SampleFormat& format;
    DragRunner runDrag;
    // The button was let go while the drag's files were made.
    bool gestureEnded = false;
};
