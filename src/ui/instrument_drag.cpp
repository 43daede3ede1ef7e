#include "instrument_drag.h"

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "preview/preview_session.h"
#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"
#include "ui/error_paragraph.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

bool IsLeftPress(const QMouseEvent& press)
{
    return press.button() == Qt::LeftButton && press.modifiers() == Qt::NoModifier;
}

} // namespace

InstrumentDrag::InstrumentDrag(QWidget& window, const DragControls& controls, MessageBoxes& messageBoxes,
                               PreviewSession& session, const InstrumentView& view, Catalogue& catalogue,
                               const SampleFormat& format)
    : window(window), controls(controls), messageBoxes(messageBoxes), session(session), view(view),
      catalogue(catalogue), format(format)
{
    setObjectName(QStringLiteral("InstrumentDrag"));
    QListWidget* list = controls.instruments;
    runDrag = [list](std::unique_ptr<QMimeData> mimeData) {
        // The system deletes the drag when it ends.
        auto* drag = new QDrag(list);
        drag->setMimeData(mimeData.release());
        drag->exec(Qt::CopyAction);
    };
    list->viewport()->installEventFilter(this);
}

InstrumentDrag::~InstrumentDrag() = default;

void InstrumentDrag::SetDragRunner(DragRunner runner)
{
    runDrag = std::move(runner);
}

bool InstrumentDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (handingOn || watched != controls.instruments->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        afterDrag = false;
        return HoldPress(static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseMove:
        return afterDrag || (heldPress && FollowMove(static_cast<const QMouseEvent&>(*event)));
    case QEvent::MouseButtonRelease:
        if (std::exchange(afterDrag, false))
            return true;
        if (heldPress)
            HandOnHeldPress();
        return false;
    default:
        return false;
    }
}

// Only a plain press on a selected line may begin a drag; the list would
// act on it at once (moving the current line, previewing), so it waits.
bool InstrumentDrag::HoldPress(const QMouseEvent& press)
{
    heldPress.reset();
    const QListWidget* list = controls.instruments;
    const QListWidgetItem* item = list->itemAt(press.position().toPoint());
    if (!IsLeftPress(press) || !item || !item->isSelected())
        return false;
    heldPress.reset(press.clone());
    pressPlace = press.position();
    return true;
}

bool InstrumentDrag::FollowMove(const QMouseEvent& move)
{
    if (!(move.buttons() & Qt::LeftButton)) {
        // The release went elsewhere; the press is forgotten, as a press
        // outside the list would be.
        heldPress.reset();
        return false;
    }
    if ((move.position() - pressPlace).manhattanLength() < QApplication::startDragDistance())
        return true;
    heldPress.reset();
    StartDrag();
    // The system's drag takes the release with it; when it comes back still
    // pressed, the rest of the gesture belongs to the drag, not to the list,
    // which never saw its press.
    afterDrag = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    return true;
}

// Not a drag after all: the list gets the press now, just before its
// release, and the two make the click they always were.
void InstrumentDrag::HandOnHeldPress()
{
    const std::unique_ptr<QMouseEvent> press = std::move(heldPress);
    handingOn = true;
    QCoreApplication::sendEvent(controls.instruments->viewport(), press.get());
    handingOn = false;
}

void InstrumentDrag::StartDrag()
{
    if (RefusedForSeveralBanks(window, messageBoxes, *controls.banks))
        return;
    QList<Error> failures;
    std::unique_ptr<QMimeData> mimeData = MimeDataFor(SelectedRowsOf(*controls.instruments), failures);
    if (!mimeData->urls().isEmpty())
        runDrag(std::move(mimeData));
    // After the drag, so no box stands in the way of the mouse meanwhile.
    ReportFailures(failures);
}

void InstrumentDrag::ReportFailures(const QList<Error>& failures)
{
    if (failures.isEmpty())
        return;
    messageBoxes.ShowList(&window,
        {ErrorParagraph(
            QStringLiteral("These instruments could not be handed over as %1 files:").arg(FormatName(format)),
            failures)},
        MessageIcon::Warning);
}

std::unique_ptr<QMimeData> InstrumentDrag::MimeDataFor(const QList<int>& rows, QList<Error>& failures)
{
    const DragFiles files = session.MakeDragFiles(rows, view, catalogue, controls.selectAll->isChecked(),
        NameChoices{controls.includeSequence->isChecked(), controls.includeBankName->isChecked()}, format);
    QList<QUrl> urls;
    for (const QString& path : files.paths)
        urls.append(QUrl::fromLocalFile(path));
    failures.append(files.failures);
    auto mimeData = std::make_unique<QMimeData>();
    mimeData->setUrls(urls);
    return mimeData;
}
