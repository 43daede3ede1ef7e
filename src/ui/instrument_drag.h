#pragma once

#include "bank/bank_reader.h"
#include "bank/error.h"
#include "bank/pcm_directory.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class MainForm;
class QMimeData;
class QMouseEvent;

// The folder dragged files are made in: inside the preview folder, so that
// emptying the cache takes them too. Empty when there is no preview folder.
QString DragFolder(const QString& previewFolder);

// Drags the selected lines of the instrument list out as WAV files, one per
// instrument, named as the export names them with the prefix boxes as they
// stand. Each file is a copy of the instrument's cache file, converted first
// when missing, so its bytes are the export's. A drag starts from a press on
// a line that is already selected; a press on any other line keeps its list
// meaning (drawing a selection). Dragging changes neither the selection nor
// the info panel: the press that may start a drag is held back until the
// mouse moves far enough or is released, and a release hands it on as the
// click it was. The main window owns it.
class InstrumentDrag : public QObject {
    Q_OBJECT

public:
    // Hands the mime data of a drag to the system; tests put a recorder here,
    // since no test can perform a real drag.
    using DragRunner = std::function<void(std::unique_ptr<QMimeData>)>;

    explicit InstrumentDrag(MainForm& form);
    ~InstrumentDrag() override;

    // Makes the WAV files of instrument list lines `rows` in the drag folder
    // and returns their URLs (text/uri-list) in the order of `rows`. A line
    // whose file cannot be made is left out with its reason in `failures`.
    // Names that meet twice in one drag get " (2)", " (3)" ... before ".wav",
    // so every instrument arrives.
    std::unique_ptr<QMimeData> MimeDataFor(const QList<int>& rows, QList<Error>& failures);
    // The selected lines of the instrument list, first to last.
    QList<int> SelectedRows() const;

    void SetDragRunner(DragRunner runner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What one drag has learnt so far, so each bank is read and converted
    // at most once however many of its lines are dragged.
    struct Batch {
        QHash<int, PcmDirectory> directories;
        QHash<int, std::optional<Error>> conversions;  // per bank converted: what failed, if anything
        QSet<QString> names;
    };

    bool HoldPress(const QMouseEvent& press);
    bool FollowMove(const QMouseEvent& move);
    void HandOnHeldPress();
    void StartDrag();
    bool SeveralBanksListed() const;
    void ReportFailures(const QList<Error>& failures);

    std::expected<QString, Error> MakeFile(int row, Batch& batch);
    std::expected<DirectoryEntry, Error> Entry(int pcmIndex, EntryIndex entry, Batch& batch) const;
    std::expected<QString, Error> EnsureCacheFile(int pcmIndex, EntryIndex entry, Batch& batch);
    std::optional<Error> Convert(int pcmIndex);
    QString UniqueName(const QString& name, Batch& batch) const;

    MainForm& form;
    DragRunner runDrag;
    // The press held back while it is not yet known to be a click or a drag.
    std::unique_ptr<QMouseEvent> heldPress;
    QPointF pressPlace;
    bool handingOn = false;
    bool afterDrag = false;
};
