#pragma once

// What the WAV tests expect of written files, and small file helpers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>

inline void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A canonical mono 16-bit WAV file of `data` (big-endian samples, as the bank
// holds them), built field by field from the WAV format itself.
inline QByteArray ExpectedWave(const QByteArray& data, int rate)
{
    QByteArray wave("RIFF");
    AppendLittleEndian(wave, std::uint32_t(data.size() + 36), 4);
    wave.append("WAVEfmt ");
    AppendLittleEndian(wave, 16, 4);
    AppendLittleEndian(wave, 1, 2);
    AppendLittleEndian(wave, 1, 2);
    AppendLittleEndian(wave, std::uint32_t(rate), 4);
    AppendLittleEndian(wave, std::uint32_t(rate) * 2, 4);
    AppendLittleEndian(wave, 2, 2);
    AppendLittleEndian(wave, 16, 2);
    wave.append("data");
    AppendLittleEndian(wave, std::uint32_t(data.size()), 4);
    for (qsizetype j = 0; j + 1 < data.size(); j += 2)
        wave.append(data[j + 1]).append(data[j]);
    return wave;
}

inline QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Everything in `folder`, hidden files included, so a stray temporary file shows.
inline QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
