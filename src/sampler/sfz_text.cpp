/*
 * Builds the whole text as one QString, unmapped samples first and then the regions in list order,
 * and encodes it as UTF-8 only at the end.
 */
#include "sampler/sfz_text.h"

#include <cmath>

QByteArray SfzText(const QString& name, const QString& bankText, const QList<SfzRegion>& regions,
                   const QStringList& unmapped)
{
    QString text = QStringLiteral("// %1, from %2\n").arg(name, bankText);
    for (const QString& sample : unmapped)
        text += QStringLiteral("// %1 plays no key\n").arg(sample);
    for (const SfzRegion& region : regions) {
        // Halves round away from zero, so a tune of -12.5 is written as -13.
        const long tune = std::lround(region.zone.tune);
        text += QStringLiteral("\n<region>\nsample=%1\nlokey=%2 hikey=%3 pitch_keycenter=%4 tune=%5\n")
                    .arg(region.sample)
                    .arg(region.zone.lowKey)
                    .arg(region.zone.highKey)
                    .arg(region.zone.keyCenter)
                    .arg(tune);
    }
    return text.toUtf8();
}
