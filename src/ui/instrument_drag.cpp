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
#include <QUrl>

#include <utility>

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
}

InstrumentDrag::~InstrumentDrag() = default;

void InstrumentDrag::SetDragRunner(DragRunner runner)
{
    runDrag = std::move(runner);
}

void InstrumentDrag::StartDrag()
{
    // The window answers while a bank converts or a drag's files are made;
    // a drag begun then would change the cache under them, so the gesture
    // does nothing and can be made again once the busy pointer is gone.
    if (session.Converting())
        return;
    if (RefusedForSeveralBanks(window, messageBoxes, *controls.banks))
        return;
    QList<Error> failures;
    gestureEnded = false;
    qApp->installEventFilter(this);
    std::unique_ptr<QMimeData> mimeData = MimeDataFor(SelectedRowsOf(*controls.instruments), failures);
    qApp->removeEventFilter(this);
    // The bank list changed meanwhile: the lines dragged are gone.
    if (!mimeData)
        return;
    // A button let go while the files were made ends the gesture, even
    // when it is pressed again: there is nothing to drop.
    if (!mimeData->urls().isEmpty() && !gestureEnded && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        runDrag(std::move(mimeData));
    // After the drag, so no box stands in the way of the mouse meanwhile.
    ReportFailures(failures);
}

bool InstrumentDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        gestureEnded = true;
    return QObject::eventFilter(watched, event);
}

void InstrumentDrag::ReportFailures(const QList<Error>& failures)
{
    if (failures.isEmpty())
        return;
    messageBoxes.ShowList(
        &window,
        {ErrorParagraph(
            QStringLiteral("These instruments could not be handed over as %1 files:").arg(FormatName(DraggedFormat())),
            failures)},
        MessageIcon::Warning);
}

// A drag hands over loose files: WAV files where the format makes instruments.
SampleFormat InstrumentDrag::DraggedFormat() const
{
    return IsSamplerFormat(format) ? SampleFormat::Wav : format;
}

std::unique_ptr<QMimeData> InstrumentDrag::MimeDataFor(const QList<int>& rows, QList<Error>& failures)
{
    const DragFiles files = session.MakeDragFiles(
        rows, view, catalogue, controls.selectAll->isChecked(),
        NameChoices{controls.includeSequence->isChecked(), controls.includeBankName->isChecked()}, DraggedFormat());
    if (files.superseded)
        return nullptr;
    QList<QUrl> urls;
    for (const QString& path : files.paths)
        urls.append(QUrl::fromLocalFile(path));
    failures.append(files.failures);
    auto mimeData = std::make_unique<QMimeData>();
    mimeData->setUrls(urls);
    return mimeData;
}
