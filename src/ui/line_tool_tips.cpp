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
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        QStringList lines;
        if (!ShowsWhole(view, option, index))
            lines.append(index.data(Qt::DisplayRole).toString());
        if (detail) {
            if (const QString text = detail(index.row()); !text.isEmpty())
                lines.append(text);
        }
        if (!lines.isEmpty()) {
            // A line's text is never markup, and each line of the tooltip stays one line.
            const QString text = Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNoWrap);
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
