/*
 * Checks a folder on disk against a map of expected names and contents and words each difference
 * as text. CompareFolder puts every listed entry through CompareEntry, then walks the map for
 * names the listing lacked. Files that differ are described by their WAV length fields, read with
 * LittleEndianField.
 */
#include "folder_compare.h"

#include "wave/wave_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The facts of a WAV file that matter when it is not what was expected.
QString DescribeWave(const QByteArray& bytes)
{
    if (bytes.size() < WaveHeaderSize)
        return QStringLiteral("%1 bytes, shorter than a WAV header").arg(bytes.size());
    return QStringLiteral("%1 bytes, RIFF length %2, data length %3")
        .arg(bytes.size())
        .arg(LittleEndianField(bytes, 4))
        .arg(LittleEndianField(bytes, 40));
}

// When one array is the start of the other, the byte reported is the shorter one's length: 44
// bytes against a longer 46 part at byte 44.
QString DescribeMismatch(const QString& path, const QByteArray& actual, const QByteArray& expected)
{
    qsizetype first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    return QStringLiteral("%1 holds %2, expected %3; they part at byte %4")
        .arg(path, DescribeWave(actual), DescribeWave(expected))
        .arg(first);
}

QStringList CompareEntry(const QFileInfo& info, const QMap<QString, QByteArray>& expected)
{
    if (!expected.contains(info.fileName()))
        return {QStringLiteral("unexpected %1 %2").arg(info.isDir() ? "folder" : "file", info.filePath())};
    // isFile() follows links, so a link to a good file needs its own test. Both come before the
    // open, which could wait forever on a named pipe.
    if (info.isSymLink() || !info.isFile())
        return {QStringLiteral("%1 is not a plain file").arg(info.filePath())};
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("%1 cannot be read back").arg(info.filePath())};
    const QByteArray actual = file.readAll();
    const QByteArray& wanted = expected[info.fileName()];
    if (actual != wanted)
        return {DescribeMismatch(info.filePath(), actual, wanted)};
    return {};
}

}  // namespace

std::uint32_t LittleEndianField(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down, so 24 01 00 00 gives 0x124. The caller must keep at + 3
    // inside the array. The cast stops a byte such as 0x80 from being sign-extended over the
    // higher bits.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

QStringList CompareFolder(const QString& folder, const QMap<QString, QByteArray>& expected)
{
    QStringList breaches;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList seen;
    for (const QFileInfo& info : entries) {
        seen.append(info.fileName());
        breaches += CompareEntry(info, expected);
    }
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!seen.contains(it.key()))
            breaches.append(QStringLiteral("%1 is missing").arg(QDir(folder).filePath(it.key())));
    }
    return breaches;
}
