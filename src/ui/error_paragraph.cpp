/*
 * Copies the failures' texts in list order into one paragraph; none leaves the opening alone.
 */
#include "error_paragraph.h"

MessageParagraph ErrorParagraph(const QString& opening, const QList<Error>& failures)
{
    MessageParagraph paragraph{opening, {}};
    for (const Error& failure : failures)
        paragraph.lines.append(failure.text());
    return paragraph;
}
