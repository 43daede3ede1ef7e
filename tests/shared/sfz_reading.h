#pragma once

// Reading an SFZ instrument back as a sampler would: its regions with their
// opcodes, `sample` taking the rest of its line, and what every key plays.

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
