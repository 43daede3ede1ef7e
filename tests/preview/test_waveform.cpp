/*
 * Checks ReadWaveform against small WAV files with known samples, by comparing the lowest and
 * highest sample it reports for a column. Each test stores its samples with WriteWave in one
 * shared temporary folder, then reads them back with a chosen number of columns. A readable file
 * without samples must give an empty list, while a missing or cut-off file must give no result at
 * all.
 */
#include "preview/waveform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <vector>

namespace {

// A minimal 16-bit mono WAV file holding `samples`.
void WriteWave(const QString& path, const std::vector<std::int16_t>& samples)
{
    // The header stays zero except for the data length in bytes at offset 40, low byte first: 400
    // samples make 800 bytes, stored as 20 03 00 00 in hex. The tests thus count on ReadWaveform
    // needing no other header field.
    QByteArray bytes(44, '\0');
    const auto length = quint32(samples.size() * 2);
    for (int i = 0; i < 4; ++i)
        bytes[40 + i] = char((length >> (8 * i)) & 0xFF);
    for (const std::int16_t sample : samples) {
        // The unsigned cast keeps the bit pattern of a negative sample: -100 becomes 0xFF9C and is
        // stored as 9C FF.
        bytes.append(char(std::uint16_t(sample) & 0xFF));
        bytes.append(char(std::uint16_t(sample) >> 8));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestWaveform : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole class, so each test needs its own file names, and missing.wav
    // must never be written.
    QTemporaryDir folder;

private slots:
    void squareWaveFillsEveryColumn()
    {
        std::vector<std::int16_t> square;
        // A period lasts 20 samples and a column covers 4000 / 100 = 40, so both extremes fall
        // into every column.
        for (int i = 0; i < 4000; ++i)
            square.push_back((i / 10) % 2 == 0 ? 32767 : -32768);
        WriteWave(folder.filePath("square.wav"), square);
        const auto columns = ReadWaveform(folder.filePath("square.wav"), 100);
        QVERIFY(columns);
        QCOMPARE(columns->size(), size_t(100));
        for (const WaveformColumn& column : *columns) {
            QCOMPARE(column.minimum, std::int16_t(-32768));
            QCOMPARE(column.maximum, std::int16_t(32767));
        }
    }

    void columnsFollowTheSamples()
    {
        // A ramp: each column holds its own slice of the values.
        std::vector<std::int16_t> ramp;
        for (int i = 0; i < 400; ++i)
            ramp.push_back(std::int16_t(i));
        WriteWave(folder.filePath("ramp.wav"), ramp);
        const auto columns = ReadWaveform(folder.filePath("ramp.wav"), 4);
        QVERIFY(columns);
        QCOMPARE(columns->size(), size_t(4));
        QCOMPARE((*columns)[0].minimum, std::int16_t(0));
        QCOMPARE((*columns)[0].maximum, std::int16_t(99));
        QCOMPARE((*columns)[3].minimum, std::int16_t(300));
        QCOMPARE((*columns)[3].maximum, std::int16_t(399));
    }

    void silenceIsTheZeroLine()
    {
        WriteWave(folder.filePath("silence.wav"), std::vector<std::int16_t>(1000, 0));
        const auto columns = ReadWaveform(folder.filePath("silence.wav"), 50);
        QVERIFY(columns);
        for (const WaveformColumn& column : *columns) {
            QCOMPARE(column.minimum, std::int16_t(0));
            QCOMPARE(column.maximum, std::int16_t(0));
        }
    }

    void emptySampleHasNoColumns()
    {
        WriteWave(folder.filePath("empty.wav"), {});
        const auto columns = ReadWaveform(folder.filePath("empty.wav"), 50);
        QVERIFY(columns);
        QVERIFY(columns->empty());
    }

    void fewerSamplesThanColumns()
    {
        WriteWave(folder.filePath("short.wav"), {100, -100});
        const auto columns = ReadWaveform(folder.filePath("short.wav"), 10);
        QVERIFY(columns);
        // Each sample holds across the columns up to the next one: no gaps.
        for (int column = 0; column < 5; ++column)
            QCOMPARE((*columns)[column].maximum, std::int16_t(100));
        for (int column = 5; column < 10; ++column)
            QCOMPARE((*columns)[column].minimum, std::int16_t(-100));
    }

    void unreadableFile()
    {
        QVERIFY(!ReadWaveform(folder.filePath("missing.wav"), 10));
        // This file exists but ends after four bytes, short of the 44-byte header.
        QFile stub(folder.filePath("stub.wav"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("RIFF");
        stub.close();
        QVERIFY(!ReadWaveform(folder.filePath("stub.wav"), 10));
    }
};

QTEST_GUILESS_MAIN(TestWaveform)
#include "test_waveform.moc"
