/*
 * Turns fuzz bytes into a batch command line with its banks, and back; only decoding rewrites
 * arguments, so one that breaks the path rules comes back changed.
 */
#include "batch_input.h"

#include "fuzz_input.h"

namespace {

// Long enough for a folder name beyond any file system's limit.
constexpr qsizetype MaxArgumentBytes = 300;

QString RelativeFrom(QString text)
{
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    return text;
}

// Slashes go last, first at the front of the argument and then after its first "=":
// "--output=//a/../b" becomes "--output=a/__/b".
QString StayInside(const QByteArray& line)
{
    QString argument = QString::fromUtf8(line.left(MaxArgumentBytes));
    argument.replace(QChar(0), u'_').replace(QStringLiteral(".."), QStringLiteral("__"));
    argument = RelativeFrom(argument);
    const qsizetype equals = argument.indexOf(u'=');
    if (equals >= 0)
        argument = argument.left(equals + 1) + RelativeFrom(argument.mid(equals + 1));
    return argument;
}

}  // namespace

BatchInput DecodeBatchInput(QByteArrayView input)
{
    const QList<QByteArray> parts = SplitFuzzInput(input, BatchInputMaxBanks + 1);
    BatchInput batch;
    // Splitting an empty part would give one empty argument instead of none.
    if (!parts.first().isEmpty()) {
        for (const QByteArray& line : parts.first().split('\n').mid(0, BatchInputMaxArguments))
            batch.arguments.append(StayInside(line));
    }
    batch.banks = parts.mid(1);
    return batch;
}

QByteArray EncodeBatchInput(const QStringList& arguments, const QList<QByteArray>& banks)
{
    return JoinFuzzInput(QList<QByteArray>{arguments.join(u'\n').toUtf8()} + banks);
}
