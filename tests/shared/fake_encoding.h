#pragma once

// A stand-in for the FLAC and AIFF encoding, so the core's tests see exactly
// what the pool, the run and the drag-out hand an encoder: each file holds a
// line naming the format and the rate, then the samples as they came, in
// the bank's big-endian order.

#include "encode/sound_encoding.h"
#include "files/file_failure.h"
#include "files/whole_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <QtEndian>

#include <memory>
#include <vector>

// What the fake encoding writes for `samples` (big-endian, as a bank holds
// them; an unpaired last byte is not a sample) at `rate`.
inline QByteArray FakeEncoded(SampleFormat format, int rate, const QByteArray& samples)
{
    return QStringLiteral("%1 at %2 Hz\n").arg(FormatName(format)).arg(rate).toLatin1()
        + samples.left(samples.size() & ~qsizetype(1));
}

class FakeEncoding final : public SoundEncoding {
public:
    // The one rate neither format holds.
    int refusedRate = 0;
    // The files, by name, whose encoder fails at its end, after writing all.
    QStringList failingAtFinish;

    bool Holds(SampleFormat, int rate) const override { return rate != refusedRate; }

    std::expected<std::unique_ptr<SoundEncoder>, Error> Open(WholeFile& file, const QString& path, SampleFormat format,
                                                             int rate) const override
    {
        const QByteArray header = FakeEncoded(format, rate, {});
        if (auto written = file.Write(header.constData(), header.size()); !written)
            return std::unexpected(written.error());
        return std::make_unique<Encoder>(file, path, failingAtFinish.contains(QFileInfo(path).fileName()));
    }

private:
    class Encoder final : public SoundEncoder {
    public:
        Encoder(WholeFile& file, const QString& path, bool failing) : file(file), path(path), failing(failing) {}

        std::expected<void, Error> Write(const std::int16_t* samples, qint64 count) override
        {
            std::vector<std::int16_t> bigEndian(static_cast<std::size_t>(count));
            qToBigEndian<std::int16_t>(samples, count, bigEndian.data());
            return file.Write(reinterpret_cast<const char*>(bigEndian.data()), 2 * count);
        }

        std::expected<void, Error> Finish() override
        {
            if (failing)
                return std::unexpected(CannotWrite(path, QStringLiteral("the fake encoder failed")));
            return {};
        }

    private:
        WholeFile& file;
        QString path;
        bool failing;
    };
};
