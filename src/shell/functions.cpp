/*
 * A NUL at the very start gives an empty text.
 */
#include "functions.h"

QString CutAtNull(const QString& text)
{
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return end < 0 ? text : text.left(end);
}
