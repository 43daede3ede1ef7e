/*
 * Turns a byte length into sample-count text by integer halving, without floating-point rounding.
 */
#include "preview/preview_info.h"

QString SampleCountText(std::int32_t dataLength)
{
    if (dataLength <= 0)
        return QStringLiteral("0");
    QString text = QString::number(dataLength / 2);
    if (dataLength % 2 != 0)
        text += QStringLiteral(".5");
    return text;
}
