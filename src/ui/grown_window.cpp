/*
 * Fits a window's controls to the sizes they need and returns the area that then holds them.
 * TextNeed measures a single control.
 */
#include "grown_window.h"

#include "ui/growing_layout.h"

#include <QLabel>
#include <QWidget>

QSize GrowControls(const QList<std::pair<QWidget*, QSize>>& needs, const QSize& area)
{
    QList<Growth> growths;
    for (const auto& [control, need] : needs)
        growths.append(Growth{control->geometry(), control->geometry(), need, false});
    const QRect bounds(QPoint(0, 0), area);
    // Last and stretching, so its far edges move with the controls and grown.last() is the new
    // window size.
    growths.append(Growth{bounds, bounds, area});
    const QList<QRect> grown = GrowPlaces(growths);
    for (qsizetype k = 0; k < needs.size(); ++k)
        needs[k].first->setGeometry(grown[k]);
    return grown.last().size();
}

QSize TextNeed(const QWidget& control)
{
    const auto* label = qobject_cast<const QLabel*>(&control);
    if (!label)
        return control.sizeHint();
    const QSize border = label->size() - label->contentsRect().size();
    if (label->wordWrap())
        return QSize(label->width(), label->heightForWidth(label->width()));
    // Without a wrap flag, lines break only at the text's own newlines.
    const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 16, 1 << 16),
                                                         int(Qt::AlignLeft | Qt::AlignTop), label->text());
    return text.size() + border;
}
