/*
 * Builds WAV files in memory and checks both how their layout is read and what bytes a sink would
 * then pull from them. Files come either from ExpectedWave or, for odd or broken shapes, from
 * FormatBody, ChunkOf and Riff nested in that order. ReadWaveLayout has to run on the open buffer
 * first, as WaveStream::Open takes its result together with the buffer itself. Played takes that
 * whole path and collects the sound to its end, while fileIsReadInBlocks opens a stream by hand to
 * watch how far the source has been read.
 */
#include "shell/wave_layout.h"
#include "shell/wave_stream.h"
#include "wave_expectations.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Samples as a bank holds them, big-endian, for ExpectedWave.
QByteArray BankData(const QList<qint16>& samples)
{
    QByteArray data;
    for (const qint16 sample : samples) {
        // The cast to quint16 makes the shift work on the plain bit pattern: -32768 becomes 0x8000
        // and is stored as 0x80, 0x00.
        data.append(char(quint16(sample) >> 8));
        data.append(char(quint16(sample) & 0xFF));
    }
    return data;
}

std::unique_ptr<QBuffer> Buffer(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The data goes in before the buffer opens, since QBuffer ignores setData while it is open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

QAudioFormat Format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Int16)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// Everything a sink would read from `wave` played as `format`, read in
// pieces of `piece` bytes as a sink asks for them.
QByteArray Played(const QByteArray& wave, const QAudioFormat& format, qint64 piece = 4096)
{
    auto file = Buffer(wave);
    const std::expected<WaveLayout, QString> layout = ReadWaveLayout(*file);
    // A failed QVERIFY leaves with a bare return, which a function that returns bytes cannot do,
    // so a broken precondition ends the whole run instead.
    if (!layout)
        qFatal("the test's file has no layout: %s", qPrintable(layout.error()));
    // The stream owns the buffer from here on, and `file` is null afterwards.
    std::expected<std::unique_ptr<WaveStream>, QString> stream = WaveStream::Open(std::move(file), *layout, format);
    if (!stream)
        qFatal("the stream does not open: %s", qPrintable(stream.error()));
    QByteArray played;
    while (!(*stream)->atEnd()) {
        const QByteArray bytes = (*stream)->read(piece);
        // An empty read does not bring the end nearer, so without this stop the loop could spin
        // forever.
        if (bytes.isEmpty())
            qFatal("the stream gave nothing before its end");
        played.append(bytes);
    }
    return played;
}

QList<qint16> Int16Samples(const QByteArray& bytes)
{
    // The division drops an odd last byte: 7 bytes give 3 samples. The bytes are taken in the
    // machine's own order, as QAudioFormat's Int16 means it.
    QList<qint16> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 2);
    return samples;
}

// A chunk of `id` holding `body`, padded to an even length.
QByteArray ChunkOf(const QByteArray& id, const QByteArray& body)
{
    QByteArray chunk = id;
    // The length counts the body without its pad byte: "abc" is stored with length 3 but takes 4 +
    // 4 + 3 + 1 = 12 bytes in the file.
    AppendLittleEndian(chunk, std::uint32_t(body.size()), 4);
    chunk.append(body);
    if (body.size() % 2)
        chunk.append('\0');
    return chunk;
}

// Always 16 bytes, so the chunk around it takes 24. The byte rate and the frame size are derived
// from the other fields: 22050 Hz, 1 channel and 16 bits give 2 bytes a frame and 44100 bytes a
// second.
QByteArray FormatBody(int tag, int channels, std::uint32_t rate, int bits)
{
    QByteArray body;
    AppendLittleEndian(body, std::uint32_t(tag), 2);
    AppendLittleEndian(body, std::uint32_t(channels), 2);
    AppendLittleEndian(body, rate, 4);
    AppendLittleEndian(body, rate * std::uint32_t(channels * bits / 8), 4);
    AppendLittleEndian(body, std::uint32_t(channels * bits / 8), 2);
    AppendLittleEndian(body, std::uint32_t(bits), 2);
    return body;
}

QByteArray Riff(const QByteArray& chunks)
{
    QByteArray wave("RIFF");
    // The 4 extra bytes are the "WAVE" that follows; "RIFF" and the length field itself are not
    // counted.
    AppendLittleEndian(wave, std::uint32_t(chunks.size() + 4), 4);
    return wave + "WAVE" + chunks;
}

}  // namespace

class TestWaveStream : public QObject {
    Q_OBJECT

private slots:
    void layoutOfFiles_data()
    {
        QTest::addColumn<QByteArray>("wave");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("bytes");
        // An empty failure marks a file whose layout must be read. In the other rows the rate,
        // offset and bytes are not looked at.
        QTest::addColumn<QString>("failure");

        // With the 12 bytes of the RIFF header this chunk ends at 36, so data right behind it
        // starts at 36 + 8 = 44. The 12 bytes of the "LIST" chunk below move it to 56.
        const QByteArray mono = ChunkOf("fmt ", FormatBody(1, 1, 22050, 16));
        QTest::newRow("the cache's own") << ExpectedWave(BankData({1, 2, 3}), 8000) << 8000 << qint64(44) << qint64(6)
                                         << QString();
        // An odd chunk before the data is skipped with its pad byte.
        QTest::newRow("chunk between") << Riff(mono + ChunkOf("LIST", "abc") + ChunkOf("data", "wxyz")) << 22050
                                       << qint64(56) << qint64(4) << QString();
        // The header promises 16 bytes but 2 follow, and the layout must report the 2 that exist.
        // The explicit size keeps the zero bytes of the length field.
        QTest::newRow("data cut short") << Riff(mono + "data" + QByteArray("\x10\0\0\0", 4) + "ab") << 22050
                                        << qint64(44) << qint64(2) << QString();
        QTest::newRow("1 Hz") << Riff(ChunkOf("fmt ", FormatBody(1, 1, 1, 16)) + ChunkOf("data", "ab")) << 1
                              << qint64(44) << qint64(2) << QString();
        QTest::newRow("rate 0") << ExpectedWave(BankData({1}), 0) << 0 << qint64(0) << qint64(0)
                                << QStringLiteral("its rate is 0 Hz");
        // This row and the next two each change one field of a good format, the channels, the bits
        // or the tag, and must all be refused in the same words.
        QTest::newRow("stereo") << Riff(ChunkOf("fmt ", FormatBody(1, 2, 8000, 16)) + ChunkOf("data", "abcd")) << 0
                                << qint64(0) << qint64(0) << QStringLiteral("it is not a 16-bit mono PCM WAV file");
        QTest::newRow("8-bit") << Riff(ChunkOf("fmt ", FormatBody(1, 1, 8000, 8)) + ChunkOf("data", "ab")) << 0
                               << qint64(0) << qint64(0) << QStringLiteral("it is not a 16-bit mono PCM WAV file");
        QTest::newRow("float") << Riff(ChunkOf("fmt ", FormatBody(3, 1, 8000, 16)) + ChunkOf("data", "ab")) << 0
                               << qint64(0) << qint64(0) << QStringLiteral("it is not a 16-bit mono PCM WAV file");
        QTest::newRow("no data") << Riff(mono) << 0 << qint64(0) << qint64(0)
                                 << QStringLiteral("its WAV file holds no sound data");
        // Both chunks are sound here; only their order is wrong.
        QTest::newRow("data first") << Riff(ChunkOf("data", "ab") + mono) << 0 << qint64(0) << qint64(0)
                                    << QStringLiteral("its sound data comes before its format");
        // The body falls well short of the 16 bytes that FormatBody writes.
        QTest::newRow("short format") << Riff(ChunkOf("fmt ", "\1\0\1\0")) << 0 << qint64(0) << qint64(0)
                                      << QStringLiteral("its WAV header is cut short");
        // One letter away from a real file, with the size given so that the zero bytes do not end
        // the text early.
        QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVE", 12) << 0 << qint64(0) << qint64(0)
                                  << QStringLiteral("it is not a WAV file");
        QTest::newRow("empty") << QByteArray() << 0 << qint64(0) << qint64(0) << QStringLiteral("it is not a WAV file");
    }

    void layoutOfFiles()
    {
        QFETCH(QByteArray, wave);
        QFETCH(int, rate);
        QFETCH(qint64, offset);
        QFETCH(qint64, bytes);
        QFETCH(QString, failure);
        const auto file = Buffer(wave);
        const std::expected<WaveLayout, QString> layout = ReadWaveLayout(*file);
        // Must come before the checks on the fields, which may only be read when the layout holds
        // a value.
        if (!failure.isEmpty()) {
            QVERIFY(!layout);
            QCOMPARE(layout.error(), failure);
            return;
        }
        // error() may not be called on an expected that holds a value, hence the choice inside the
        // message.
        QVERIFY2(layout, qPrintable(layout ? QString() : layout.error()));
        QCOMPARE(layout->rate, rate);
        QCOMPARE(layout->dataOffset, offset);
        QCOMPARE(layout->dataBytes, bytes);
    }

    // At its own rate the sound comes out sample for sample (an odd last
    // byte dropped), then the closing silence, however small the
    // pieces the sink asks for.
    void ownRateIsPassedThrough_data()
    {
        QTest::addColumn<qint64>("piece");
        QTest::newRow("large pieces") << qint64(1 << 20);
        QTest::newRow("one sample at a time") << qint64(2);
        // Seven bytes are three and a half samples, so pieces end in the middle of a sample and
        // must still join up without loss.
        QTest::newRow("odd pieces") << qint64(7);
    }

    void ownRateIsPassedThrough()
    {
        QFETCH(qint64, piece);
        QByteArray wave = ExpectedWave(BankData({-32768, -1, 0, 1, 32767}), 8000);
        // Byte 40 is the lowest byte of the data length in the 44-byte header. Five samples make
        // 10 bytes, and the byte appended next is the eleventh, which must not reach the sink.
        wave[40] = char(wave[40] + 1);  // a data length of 11 bytes
        wave.append('\x55');
        QList<qint16> expected{-32768, -1, 0, 1, 32767};
        expected.append(QList<qint16>(8000 / WaveStream::ClosingSilenceDivisor, 0));
        QCOMPARE(Int16Samples(Played(wave, Format(8000, 1), piece)), expected);
    }

    // The device rate equals the file's, so no converter blurs the values and they can be compared
    // exactly. The one channel is repeated for each channel of the device, and floats are scaled
    // by 32768: 16384 becomes 0.5.
    void channelsAndFloatSamplesAreMade()
    {
        const QByteArray wave = ExpectedWave(BankData({-32768, 16384}), 10000);
        const QByteArray stereo = Played(wave, Format(10000, 2));
        QCOMPARE(Int16Samples(stereo.left(8)), (QList<qint16>{-32768, -32768, 16384, 16384}));
        // A frame takes 4 bytes in both formats, as two 16-bit samples here and as one float
        // below; two frames of sound come before the silence.
        QCOMPARE(stereo.size(), (2 + 10000 / WaveStream::ClosingSilenceDivisor) * 4);

        const QByteArray floats = Played(wave, Format(10000, 1, QAudioFormat::Float));
        QCOMPARE(floats.size(), (2 + 10000 / WaveStream::ClosingSilenceDivisor) * 4);
        float values[2];
        std::memcpy(values, floats.constData(), sizeof values);
        QCOMPARE(values[0], -1.0F);
        QCOMPARE(values[1], 0.5F);
    }

    // A rate the device does not take is converted: the sound lasts as long
    // and keeps its level.
    void otherRatesAreConverted_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("deviceRate");
        QTest::addColumn<int>("samples");
        // The sample counts give sounds of whole seconds: 8 s here, then 2 s, 1 s and 2 s, so the
        // expected lengths divide without remainder.
        QTest::newRow("1 Hz") << 1 << 44100 << 8;
        QTest::newRow("49 Hz") << 49 << 48000 << 98;
        QTest::newRow("7999 Hz") << 7999 << 48000 << 7999;
        QTest::newRow("65535 Hz") << 65535 << 44100 << 131070;
    }

    void otherRatesAreConverted()
    {
        QFETCH(int, rate);
        QFETCH(int, deviceRate);
        QFETCH(int, samples);
        const qint16 level = 12000;
        const QList<qint16> played =
            Int16Samples(Played(ExpectedWave(BankData(QList<qint16>(samples, level)), rate), Format(deviceRate, 1)));
        // Multiplied first and in 64 bits: 131070 * 44100 does not fit in 32, and dividing 44100
        // by 65535 first would give 0. The result is 88200 samples.
        const qint64 sound = qint64(samples) * deviceRate / rate;
        const qint64 silence = deviceRate / WaveStream::ClosingSilenceDivisor;
        // The converter's filter may add or take a few samples at the ends
        // and ring a little after the steps there.
        QVERIFY2(std::abs(qint64(played.size()) - sound - silence) <= deviceRate / 100,
                 qPrintable(QStringLiteral("%1 samples for %2").arg(played.size()).arg(sound + silence)));
        // The three points lie far from the steps at the ends, so only the steady level counts,
        // within 600 of 12000. The length check above also keeps these indexes inside the list.
        for (const qint64 at : {sound / 4, sound / 2, 3 * sound / 4})
            QVERIFY2(std::abs(played[at] - level) < level / 20, qPrintable(QString::number(played[at])));
        // The closing silence must end in true zero, with nothing left of the filter's ringing.
        QCOMPARE(played.back(), qint16(0));
    }

    // The file is read as the sound plays, never all at once.
    void fileIsReadInBlocks()
    {
        const int samples = 10 * int(WaveStream::BlockSamples);
        auto file = Buffer(ExpectedWave(BankData(QList<qint16>(samples, 7)), 44100));
        // Ownership moves into the stream below, so this plain pointer is the one way left to see
        // the read position. It may be used only while the stream lives.
        QBuffer* source = file.get();
        const std::expected<WaveLayout, QString> layout = ReadWaveLayout(*file);
        QVERIFY(layout);
        std::expected<std::unique_ptr<WaveStream>, QString> stream =
            WaveStream::Open(std::move(file), *layout, Format(44100, 1));
        QVERIFY(stream);
        // Asks for all ten blocks at once; a single read must still hand out just one.
        const QByteArray first = (*stream)->read(qint64(samples) * 2);
        QCOMPARE(first.size(), WaveStream::BlockSamples * 2);
        // The 44 header bytes and one block of 2-byte samples: nothing has been read ahead.
        QCOMPARE(source->pos(), 44 + WaveStream::BlockSamples * 2);
    }
};

QTEST_GUILESS_MAIN(TestWaveStream)
#include "test_wave_stream.moc"
