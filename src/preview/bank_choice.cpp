/*
 * Refuses from two selected banks up; an empty selection passes like a single one.
 */
#include "preview/bank_choice.h"

QString OneBankText()
{
    return QStringLiteral("Select one PCM at a time");
}

std::optional<QString> OneBankRefusal(const QList<int>& selectedBanks)
{
    if (selectedBanks.size() >= 2)
        return OneBankText();
    return std::nullopt;
}
