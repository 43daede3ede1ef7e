#pragma once

#include <QStyledItemDelegate>

// Draws list lines as usual and gives a line whose text is not wholly in
// view (too long for the list, or scrolled partly out of it) its whole text
// as its tooltip. Elsewhere the list's own tooltip shows.
class LineToolTips : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether line `index` of `view` shows its whole text, drawn as `option` says.
    bool ShowsWhole(const QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};
