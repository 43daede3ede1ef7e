/*
 * Splits at separators from the left until one part short of the limit, then adds the remainder
 * whole, so even empty input yields one part; JoinFuzzInput puts parts together again.
 */
#include "fuzz_input.h"

QList<QByteArray> SplitFuzzInput(QByteArrayView input, int maxParts)
{
    const QByteArrayView separator(FuzzPartSeparator);
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() + 1 < maxParts) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0)
            break;
        parts.append(input.sliced(from, at - from).toByteArray());
        from = at + separator.size();
    }
    parts.append(input.sliced(from).toByteArray());
    return parts;
}

QByteArray JoinFuzzInput(const QList<QByteArray>& parts)
{
    return parts.isEmpty() ? QByteArray() : parts.join(QByteArrayView(FuzzPartSeparator));
}
