/*
 * Returns fixed label openings, each ending in a space so a value can follow directly.
 */
#include "label_prefixes.h"

QString SizePrefix()
{
    return QStringLiteral("Size : ");
}

QString RatePrefix()
{
    return QStringLiteral("Rate : ");
}

QString DurationPrefix()
{
    return QStringLiteral("Dutartion : ");
}
