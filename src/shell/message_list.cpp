#include "message_list.h"

#include <algorithm>
#include <numeric>

namespace {

QString ParagraphText(const MessageParagraph& paragraph, qsizetype shown)
{
    QStringList lines{paragraph.opening};
    lines.append(paragraph.lines.mid(0, shown));
    if (shown < paragraph.lines.size())
        lines.append(QStringLiteral("… and %1 more").arg(paragraph.lines.size() - shown));
    return lines.join(u'\n');
}

// Shares `shownLines` among the paragraphs: the short ones show whole and
// the rest divide what is left evenly, the longest taking any odd line.
QList<qsizetype> Shares(const QList<MessageParagraph>& paragraphs, int shownLines)
{
    QList<qsizetype> order(paragraphs.size());
    std::iota(order.begin(), order.end(), 0);
    // Paragraphs of one length keep their order. (std::sort with the index
    // as the tie-break: libstdc++ 12's stable_sort warns under newer clangs.)
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const qsizetype linesA = paragraphs[a].lines.size();
        const qsizetype linesB = paragraphs[b].lines.size();
        return linesA != linesB ? linesA < linesB : a < b;
    });
    QList<qsizetype> shares(paragraphs.size(), 0);
    qsizetype left = std::max(shownLines, 0);
    qsizetype sharing = std::count_if(paragraphs.begin(), paragraphs.end(),
                                      [](const MessageParagraph& paragraph) { return !paragraph.lines.isEmpty(); });
    for (const qsizetype index : order) {
        const qsizetype count = paragraphs[index].lines.size();
        if (count == 0)
            continue;
        const qsizetype share = std::min(count, left / sharing);
        shares[index] = share;
        left -= share;
        --sharing;
    }
    return shares;
}

QString Joined(const QList<MessageParagraph>& paragraphs, const QList<qsizetype>& shown)
{
    QStringList texts;
    for (qsizetype index = 0; index < paragraphs.size(); ++index)
        texts.append(ParagraphText(paragraphs[index], shown[index]));
    return texts.join(QStringLiteral("\n\n"));
}

}  // namespace

ShortenedMessage ShortenMessage(const QList<MessageParagraph>& paragraphs, int shownLines)
{
    QList<qsizetype> whole;
    for (const MessageParagraph& paragraph : paragraphs)
        whole.append(paragraph.lines.size());
    const QList<qsizetype> shown = Shares(paragraphs, shownLines);
    const QString wholeText = Joined(paragraphs, whole);
    if (shown == whole)
        return ShortenedMessage{wholeText, QString()};
    return ShortenedMessage{Joined(paragraphs, shown), wholeText};
}
