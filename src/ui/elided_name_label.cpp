#include "elided_name_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace {

constexpr QChar Ellipsis = u'\u2026';

// The first and last characters of `text` around an ellipsis, `length`
// characters in all; the end keeps the extra one, since names differ there
// more often ("...RAM1.PCM", "...RAM2.PCM").
QString ElideMiddle(const QString& text, int length)
{
    const int kept = length - 1;
    const int head = kept / 2;
    return text.left(head) + Ellipsis + text.right(kept - head);
}

}  // namespace

ElidedNameLabel::ElidedNameLabel(const QString& text, int characterLimit, QWidget* parent)
    : QLabel(text, parent), characterLimit(characterLimit)
{
}

QString ElidedNameLabel::ShownText() const
{
    const QString whole = text();
    const QString shortened = whole.size() > characterLimit ? ElideMiddle(whole, characterLimit) : whole;
    const int width = contentsRect().width();
    if (fontMetrics().horizontalAdvance(shortened) <= width)
        return shortened;
    return fontMetrics().elidedText(whole, Qt::ElideMiddle, width);
}

bool ElidedNameLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // A name is never markup, whatever characters it holds.
        if (ShownText() != text())
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text(), Qt::WhiteSpaceNoWrap), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ElidedNameLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}
