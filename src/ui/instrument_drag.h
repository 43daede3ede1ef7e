#pragma once

#include "base/error.h"
#include "encode/sample_format.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>

class Catalogue;
class InstrumentView;
class MessageBoxes;
class PreviewSession;
class QCheckBox;
class QListWidget;
class QMimeData;
class QMouseEvent;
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
// them from its cache files, so their bytes are the export's. A drag starts from a press on a line that is
// already selected; a press on any other line keeps its list meaning
// (drawing a selection). Dragging changes neither the selection nor the
// info panel: the press that may start a drag is held back until the mouse
// moves far enough or is released, and a release hands it on as the click
// it was.
class InstrumentDrag : public QObject {
    Q_OBJECT

public:
    // Hands the mime data of a drag to the system; tests put a recorder here,
    // since no test can perform a real drag.
    using DragRunner = std::function<void(std::unique_ptr<QMimeData>)>;

    // `window` is the window its boxes stand over; `view`, `catalogue` and
    // `format` are the window's own.
    InstrumentDrag(QWidget& window, const DragControls& controls, MessageBoxes& messageBoxes,
                   PreviewSession& session, const InstrumentView& view, Catalogue& catalogue,
                   const SampleFormat& format);
    ~InstrumentDrag() override;

    // Makes the files of instrument list lines `rows` in the drag folder
    // and returns their URLs (text/uri-list) in the order of `rows`. A line
    // whose file cannot be made is left out with its reason in `failures`.
    std::unique_ptr<QMimeData> MimeDataFor(const QList<int>& rows, QList<Error>& failures);
    void SetDragRunner(DragRunner runner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SampleFormat DraggedFormat() const;
    bool HoldPress(const QMouseEvent& press);
    bool FollowMove(const QMouseEvent& move);
    void HandOnHeldPress();
    void StartDrag();
    void ReportFailures(const QList<Error>& failures);

    QWidget& window;
    DragControls controls;
    MessageBoxes& messageBoxes;
    PreviewSession& session;
    const InstrumentView& view;
    Catalogue& catalogue;
    const SampleFormat& format;
    DragRunner runDrag;
    // The press held back while it is not yet known to be a click or a drag.
    std::unique_ptr<QMouseEvent> heldPress;
    QPointF pressPlace;
    bool handingOn = false;
    bool afterDrag = false;
};
