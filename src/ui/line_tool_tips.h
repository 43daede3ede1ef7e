#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws list lines as usual and gives a line whose text is not wholly in
// view (too long for the list, or scrolled partly out of it) its whole text
// as its tooltip, and a line with a detail (its sample's pitch) that
// detail below. Elsewhere the list's own tooltip shows.
class LineToolTips : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether line `index` of `view` shows its whole text, drawn as `option` says.
    bool ShowsWhole(const QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // What a line's tooltip adds below its text, by row; empty for nothing.
    void SetDetail(std::function<QString(int row)> lineDetail) { detail = std::move(lineDetail); }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    std::function<QString(int row)> detail;
};
