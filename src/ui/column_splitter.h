#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QSplitter;
class QWidget;

// Lets the main window grow beyond its smallest arrangement. A splitter
// shares the width beyond the smallest one between three columns (the bank
// list, the instrument list and the Info frame), the extra height goes to
// the columns, and every other control follows the column edges it stands
// beside, as it was laid out: the search box keeps the instrument list's
// left edge and width, the export buttons the frame's, the controls below
// the columns move down. The splitter keeps its position for the run.
class ColumnSplitter : public QObject {
    Q_OBJECT

public:
    // `client` holds its controls at their smallest places and has that
    // size as its minimum; `columns` are its three column controls from the
    // left, the last a frame whose own controls follow its edges the same
    // way. The splitter lies under the controls, its handles in the gaps
    // between the columns.
    ColumnSplitter(QWidget& client, const QList<QWidget*>& columns);

    QSplitter* Splitter() const { return splitter; }

protected:
    // A resize of the client area or of a pane arranges the controls anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control at its smallest place; whether its width and height follow
    // the edges it spans, or only its position does.
    struct Base {
        QWidget* control = nullptr;
        QRect place;
        bool stretches = true;
    };
    static QList<Base> BasesOf(const QWidget& parent);
    void Arrange();

    QWidget& client;
    QList<QWidget*> columns;
    QList<Base> clientBases;
    QList<Base> frameBases;
    QList<QWidget*> panes;
    QList<int> paneMinimums;
    QList<int> columnRights;  // as laid out
    QRect splitterPlace;      // at the smallest arrangement
    QSize smallest;
    QSplitter* splitter = nullptr;
};
