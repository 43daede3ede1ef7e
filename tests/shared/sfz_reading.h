#pragma once

// Reading an SFZ instrument back as a sampler would: its regions with their
// opcodes, `sample` taking the rest of its line, and what every key plays.

#include "sound_decoding.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

using SfzOpcodes = QHash<QString, QString>;

inline QList<SfzOpcodes> ReadSfzRegions(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<SfzOpcodes> regions;
    static const QRegularExpression opcode(QStringLiteral("([a-z_]+)=(\\S+)"));
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (const auto comment = line.indexOf(QStringLiteral("//")); comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("<region>"))) {
            regions.append(SfzOpcodes());
            line = line.mid(8).trimmed();
        } else if (line.startsWith(u'<')) {
            continue;
        }
        if (regions.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("sample="))) {
            regions.last().insert(QStringLiteral("sample"), line.mid(7));
            continue;
        }
        for (auto match = opcode.globalMatch(line); match.hasNext();) {
            const auto found = match.next();
            regions.last().insert(found.captured(1), found.captured(2));
        }
    }
    return regions;
}

// How many regions each key 0 to 127 plays.
inline QList<int> RegionsOfEachKey(const QList<SfzOpcodes>& regions)
{
    QList<int> keys(128, 0);
    for (const SfzOpcodes& region : regions) {
        const int low = region.value(QStringLiteral("lokey"), QStringLiteral("0")).toInt();
        const int high = region.value(QStringLiteral("hikey"), QStringLiteral("127")).toInt();
        for (int key = std::max(low, 0); key <= std::min(high, 127); ++key)
            ++keys[key];
    }
    return keys;
}

// What is wrong with the instruments of the SFZ folder `folder`, each told
// in a line: every referenced file must exist and decode as 16-bit WAV;
// every key 0 to 127 of a tonal instrument plays exactly one region, and a
// drum kit's regions each play one key at its own speed, from C1 upward,
// no other key sounding.
inline QStringList SfzProblems(const QString& folder)
{
    QStringList problems;
    const QDir dir(folder);
    const QStringList instruments = dir.entryList({QStringLiteral("*.sfz")}, QDir::Files, QDir::Name);
    if (instruments.isEmpty())
        problems.append(QStringLiteral("%1 holds no .sfz").arg(folder));
    for (const QString& name : instruments) {
        const QList<SfzOpcodes> regions = ReadSfzRegions(dir.filePath(name));
        if (regions.isEmpty())
            problems.append(QStringLiteral("%1 has no region").arg(name));
        bool kit = true;
        for (qsizetype k = 0; k < regions.size(); ++k) {
            const SfzOpcodes& region = regions[k];
            const QString key = QString::number(36 + k);
            kit = kit && region.value(QStringLiteral("lokey")) == key && region.value(QStringLiteral("hikey")) == key
                && region.value(QStringLiteral("pitch_keycenter")) == key;
            const QString sample = region.value(QStringLiteral("sample"));
            const DecodedSound decoded = DecodeWithLibsndfile(dir.filePath(sample));
            if (!decoded.failure.isEmpty() || decoded.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16))
                problems.append(QStringLiteral("%1: %2 does not decode: %3").arg(name, sample, decoded.failure));
        }
        const QList<int> keys = RegionsOfEachKey(regions);
        QList<int> expected(128, 1);
        if (kit) {
            expected.fill(0);
            for (qsizetype k = 0; k < regions.size(); ++k)
                expected[36 + k] = 1;
        }
        if (keys != expected)
            problems.append(QStringLiteral("%1: its keys do not each play exactly one region").arg(name));
    }
    return problems;
}
