#include "column_splitter.h"

#include "ui/growing_layout.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSplitter>

#include <algorithm>

namespace {

// Labels and check boxes of the client area only hold their text: they move
// with the columns and keep their width.
bool StretchesInClient(const QWidget* control)
{
    return !qobject_cast<const QLabel*>(control) && !qobject_cast<const QCheckBox*>(control);
}

// Inside the frame the labels reach to its margin and widen with it, so a
// long value has the room; only the check box keeps its size.
bool StretchesInFrame(const QWidget* control)
{
    return !qobject_cast<const QCheckBox*>(control);
}

int RightOf(const QRect& place)
{
    return place.x() + place.width();
}
int BottomOf(const QRect& place)
{
    return place.y() + place.height();
}

}  // namespace

ColumnSplitter::ColumnSplitter(QWidget& client, const QList<QWidget*>& columns)
    : QObject(&client), client(client), columns(columns), smallest(client.minimumSize())
{
    for (QWidget* control : client.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        clientBases.append(Base{control, control->geometry(), StretchesInClient(control)});
    QWidget* frame = columns.last();
    for (QWidget* control : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        frameBases.append(Base{control, control->geometry(), StretchesInFrame(control)});

    QList<int> lefts;
    for (const QWidget* column : columns) {
        lefts.append(column->x());
        columnRights.append(RightOf(column->geometry()));
    }
    const QList<int>& rights = columnRights;
    // Each handle fills the narrowest gap between two columns, so neither
    // handle lies under a control.
    int handle = std::numeric_limits<int>::max();
    for (qsizetype k = 1; k < columns.size(); ++k)
        handle = std::min(handle, lefts[k] - rights[k - 1]);
    handle = std::max(handle, 1);
    int top = columns.first()->y();
    int bottom = BottomOf(columns.first()->geometry());
    for (const QWidget* column : columns)
        bottom = std::min(bottom, BottomOf(column->geometry()));
    splitterPlace = QRect(lefts.first(), top, rights.last() - lefts.first(), bottom - top);

    splitter = new QSplitter(Qt::Horizontal, &client);
    splitter->setObjectName(QStringLiteral("SplitterColumns"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(handle);
    for (qsizetype k = 0; k < columns.size(); ++k) {
        auto* pane = new QWidget(splitter);
        const int end = k + 1 < columns.size() ? lefts[k + 1] - handle : rights[k];
        paneMinimums.append(end - lefts[k]);
        pane->setMinimumWidth(paneMinimums.last());
        splitter->addWidget(pane);
        splitter->setStretchFactor(int(k), 1);
        // The panes resize when the handles move, however they are moved.
        pane->installEventFilter(this);
        panes.append(pane);
    }
    splitter->setGeometry(splitterPlace);
    splitter->setSizes(paneMinimums);
    // Under every control: only the handles, in the gaps, are ever seen.
    splitter->lower();
    client.installEventFilter(this);
}

bool ColumnSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == &client || panes.contains(qobject_cast<QWidget*>(watched))))
        Arrange();
    return QObject::eventFilter(watched, event);
}

void ColumnSplitter::Arrange()
{
    const int extraWidth = std::max(0, client.width() - smallest.width());
    const int extraHeight = std::max(0, client.height() - smallest.height());
    const QRect place = splitterPlace.adjusted(0, 0, extraWidth, extraHeight);
    if (splitter->geometry() != place) {
        splitter->setGeometry(place);
        // A hidden splitter would share the width only when it shows.
        splitter->refresh();
    }
    // Every edge at or right of a column's right edge as laid out moves by
    // that column's widening.
    QList<EdgeShift> acrossClient;
    for (qsizetype k = 0; k < columns.size(); ++k)
        acrossClient.append(EdgeShift{columnRights[k], std::max(0, panes[k]->width() - paneMinimums[k])});
    const int columnsBottom = BottomOf(splitterPlace);
    const QList<EdgeShift> downClient{{columnsBottom, extraHeight}};
    for (const Base& base : clientBases) {
        if (base.control != splitter)
            base.control->setGeometry(ShiftedPlace(base.place, base.stretches, acrossClient, downClient));
    }
    const int frameWidening = acrossClient.last().by;
    int frameRight = 0;
    int frameBottom = 0;
    for (const Base& base : frameBases) {
        if (base.stretches) {
            frameRight = std::max(frameRight, RightOf(base.place));
            frameBottom = std::max(frameBottom, BottomOf(base.place));
        }
    }
    const QList<EdgeShift> acrossFrame{{frameRight, frameWidening}};
    const QList<EdgeShift> downFrame{{frameBottom, extraHeight}};
    for (const Base& base : frameBases)
        base.control->setGeometry(ShiftedPlace(base.place, base.stretches, acrossFrame, downFrame));
}
