#include "line_tool_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QTextDocument>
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
        // A line's text is never markup, and its tooltip stays one line as the line does.
        const QString text = Qt::convertFromPlainText(index.data(Qt::DisplayRole).toString(), Qt::WhiteSpaceNoWrap);
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
