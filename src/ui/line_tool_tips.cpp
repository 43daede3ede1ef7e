#include "line_tool_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool LineToolTips::ShowsWhole(const QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    // The line's box is as wide as the widest line; its own text may be shorter.
    const int left = option.rect.x();
    const int right = left + sizeHint(option, index).width();
    return left >= 0 && right <= view->viewport()->width();
}

bool LineToolTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid() && !ShowsWhole(view, option, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
