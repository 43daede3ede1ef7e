#pragma once

// Reading FLAC and AIFF files back, with libsndfile and with sox, so a test
// compares what they hold with the bank's own samples.

#include <sndfile.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

// What libsndfile reads from a file.
struct DecodedSound {
    QString failure;  // empty when the file was read
    int rate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's major format and subtype
    QByteArray bigEndianSamples;
};

inline DecodedSound DecodeWithLibsndfile(const QString& path)
{
    DecodedSound decoded;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file) {
        decoded.failure = QString::fromUtf8(sf_strerror(nullptr));
        return decoded;
    }
    decoded.rate = info.samplerate;
    decoded.channels = info.channels;
    decoded.format = info.format;
    // A FLAC stream of no samples says it does not know its length, so the
    // samples are read until they end.
    std::vector<short> block(4096 * std::size_t(std::max(info.channels, 1)));
    for (sf_count_t read; (read = sf_read_short(file, block.data(), sf_count_t(block.size()))) > 0;) {
        for (sf_count_t k = 0; k < read; ++k) {
            const auto sample = std::uint16_t(block[std::size_t(k)]);
            decoded.bigEndianSamples.append(char(sample >> 8)).append(char(sample & 0xFF));
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR)
        decoded.failure = QString::fromUtf8(sf_strerror(file));
    sf_close(file);
    return decoded;
}

// What sox reads from a file: its rate and its samples as big-endian 16-bit
// bytes, or why it failed.
struct SoxReading {
    QString failure;
    int rate = 0;
    QByteArray bigEndianSamples;
};

inline bool SoxInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

inline SoxReading ReadWithSox(const QString& path)
{
    SoxReading reading;
    QProcess rate;
    rate.start(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-r"), path});
    rate.waitForFinished(30000);
    reading.rate = QString::fromUtf8(rate.readAllStandardOutput()).trimmed().toInt();
    QProcess samples;
    samples.start(QStringLiteral("sox"),
                  {QStringLiteral("-V1"), path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                   QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-B"),
                   QStringLiteral("-")});
    samples.waitForFinished(30000);
    reading.bigEndianSamples = samples.readAllStandardOutput();
    if (rate.exitCode() != 0 || samples.exitCode() != 0 || samples.exitStatus() != QProcess::NormalExit)
        reading.failure = QString::fromUtf8(rate.readAllStandardError() + samples.readAllStandardError());
    return reading;
}
