#pragma once

#include "instrument/key_mapping.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One region of an SFZ instrument: a sample file beside the `.sfz` and the
// keys it plays.
struct SfzRegion {
    QString sample;  // the file name, relative to the `.sfz`
    KeyZone zone;
};

// The text of an SFZ instrument named `name` from the bank `bankText`:
// a comment naming both, a `<region>` per zone with `sample` alone on its
// line (a name may hold spaces) and `lokey`, `hikey`, `pitch_keycenter` and
// `tune` (whole cents) on the next, and a comment for each sample file of
// the instrument that plays no key.
QByteArray SfzText(const QString& name, const QString& bankText, const QList<SfzRegion>& regions,
                   const QStringList& unmapped);
