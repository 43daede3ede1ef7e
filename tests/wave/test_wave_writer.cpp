#include "bank_builder.h"
#include "child_process.h"
#include "wave_expectations.h"
#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "wave/wave_header.h"
#include "wave/wave_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

namespace {

// Marks the bytes just after a sample's data, to see where the writer left the bank.
const QByteArray NextRecord = QByteArrayLiteral("NEXT");

} // namespace

class TestWaveWriter : public QObject {
    Q_OBJECT

private:
    // A stream standing in for a bank positioned at a record's data: the
    // data bytes, then the start of the next record.
    // `leadIn` bytes come first and are read past, as a record header would be.
    BankFile OpenStream(const QString& folder, const QByteArray& data, int leadIn = 0)
    {
        const QString path = QDir(folder).filePath("stream.pcm");
        Put(path, QByteArray(leadIn, 'h') + data + NextRecord);
        auto bank = BankFile::Open(path);
        if (!bank || !bank->Skip(leadIn))
            qFatal("cannot open %s", qPrintable(path));
        return std::move(*bank);
    }

    // Reads the rest of the stream, which must be the next record's start.
    static QByteArray Rest(BankFile& bank)
    {
        QByteArray rest(NextRecord.size(), '\0');
        return bank.Read(rest.data(), rest.size()) ? rest : QByteArray("<short>");
    }

private slots:
    void init() { InitWaveHeader(); }

    void headerTemplate()
    {
        const std::array<std::uint8_t, WaveHeaderSize> filled = {
            82, 73, 70, 70, 0, 0, 0, 0, 87, 65, 86, 69, 102, 109, 116, 32, 16, 0, 0, 0, 1, 0, 1, 0,
            0, 0, 0, 0, 136, 88, 1, 0, 2, 0, 16, 0, 100, 97, 116, 97, 0, 0, 0, 0};
        QCOMPARE(WaveHeader, filled);

        // Each file patches the shared template, which keeps its values...
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), BigEndianSamples({1, 2}));
        QVERIFY(WriteWaveFile(folder.filePath("a.wav"), bank, 4, 22050));
        QCOMPARE(WaveHeader[4], 40);
        QCOMPARE(WaveHeader[24], 0x22);
        QCOMPARE(WaveHeader[25], 0x56);
        QCOMPARE(WaveHeader[40], 4);
        // ...until InitWaveHeader restores it.
        InitWaveHeader();
        QCOMPARE(WaveHeader, filled);
    }

    void twoByteExample()
    {
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), QByteArray("\x12\x34", 2));
        const QString path = folder.filePath("example.wav");
        QVERIFY(WriteWaveFile(path, bank, 2, 44100));
        const QByteArray expected = QByteArray::fromHex(
            "52494646" "26000000" "57415645" "666d7420" "10000000" "0100" "0100"
            "44ac0000" "88580100" "0200" "1000" "64617461" "02000000" "3412");
        QCOMPARE(Contents(path), expected);
    }

    void writesFile_data()
    {
        QTest::addColumn<QByteArray>("data");        // the bytes the stream holds
        QTest::addColumn<int>("dataLength");         // as the record header gives it
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("written");            // data bytes the file must hold

        QTest::newRow("2-byte example") << QByteArray("\x12\x34", 2) << 2 << 44100 << 2;
        QTest::newRow("1000 bytes, one whole block") << SineSamples(500) << 1000 << 44100 << 1000;
        QTest::newRow("1002 bytes, blocks of 1000 and 2") << SineSamples(501) << 1002 << 44100 << 1002;
        QTest::newRow("22050 Hz") << SineSamples(300, 440, 22050) << 600 << 22050 << 600;
        QTest::newRow("highest rate") << SineSamples(10) << 20 << 65535 << 20;
        QTest::newRow("odd length drops the unpaired byte") << QByteArray("\x01\x02\x03\x04\x05", 5) << 5 << 44100 << 4;
        QTest::newRow("odd length after a block") << SineSamples(501) + 'x' << 1003 << 32000 << 1002;
        QTest::newRow("one byte") << QByteArray("\x7f", 1) << 1 << 44100 << 0;
        QTest::newRow("zero length") << QByteArray() << 0 << 44100 << 0;
        QTest::newRow("negative length") << QByteArray() << -1 << 44100 << 0;
        QTest::newRow("record length 0") << QByteArray() << -34 << 8000 << 0;
        // The file goes out in chunks, header included: around their edges.
        constexpr int InFirstChunk = WaveChunkSize - 44;
        QTest::newRow("fills the first chunk") << SineSamples(InFirstChunk / 2) << InFirstChunk << 44100 << InFirstChunk;
        QTest::newRow("unpaired byte after a full chunk")
            << SineSamples(InFirstChunk / 2) + 'x' << InFirstChunk + 1 << 44100 << InFirstChunk;
        QTest::newRow("one pair past the first chunk")
            << SineSamples(InFirstChunk / 2 + 1) << InFirstChunk + 2 << 44100 << InFirstChunk + 2;
        QTest::newRow("several chunks, odd") << SineSamples(1024000) + 'x' << 2048001 << 48000 << 2048000;
    }
    void writesFile()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, dataLength);
        QFETCH(int, rate);
        QFETCH(int, written);

        // Data at the start of the file, and at an odd place as in a bank.
        for (const int leadIn : {0, 42 + 36 + 24 * 3 + 1}) {
            QTemporaryDir folder;
            BankFile bank = OpenStream(folder.path(), data, leadIn);
            const QString path = folder.filePath("sample.wav");
            const auto result = WriteWaveFile(path, bank, dataLength, rate);
            QVERIFY2(result, qPrintable(result ? QString() : result.error().text()));

            QVERIFY2(Contents(path) == ExpectedWave(data.left(written), rate), qPrintable(QString::number(leadIn)));
            // All the record's data is consumed, the unpaired byte too; nothing more.
            QCOMPARE(bank.Position(), leadIn + qint64(std::max(dataLength, 0)));
            QCOMPARE(Rest(bank), NextRecord);
        }
    }

    void followsTheRecordHeader()
    {
        // Records read through the bank reader line up after each file.
        QTemporaryDir folder;
        BankBuilder builder;
        builder.Add("odd", 0, 44100, QByteArray("\x01\x02\x03", 3));
        builder.Add("empty", 1, 22050, QByteArray());
        builder.RecordLength(1, 10);
        builder.Add("last", 2, 11025, BigEndianSamples({0x1234, -2}));
        auto bank = BankFile::Open(builder.Write(folder.path(), "bank.pcm"));
        QVERIFY(bank);
        QVERIFY(ReadBankHeader(*bank));
        QVERIFY(SkipDirectory(*bank, 3));
        const QList<int> rates = {44100, 22050, 11025};
        const QList<QByteArray> written = {QByteArray("\x01\x02", 2), QByteArray(), BigEndianSamples({0x1234, -2})};
        for (int k = 0; k < 3; ++k) {
            const auto record = ReadSampleRecordHeader(*bank, k, 3);
            QVERIFY(record);
            const QString path = folder.filePath(QString::number(k) + ".wav");
            QVERIFY(WriteWaveFile(path, *bank, record->dataLength, record->rate));
            QCOMPARE(Contents(path), ExpectedWave(written[k], rates[k]));
        }
    }

    void shorterOverLonger()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("same.wav");
        BankFile longer = OpenStream(folder.path(), SineSamples(501));
        QVERIFY(WriteWaveFile(path, longer, 1002, 44100));
        QCOMPARE(QFileInfo(path).size(), 44 + 1002);

        BankFile shorter = OpenStream(folder.path(), QByteArray("\x12\x34", 2));
        QVERIFY(WriteWaveFile(path, shorter, 2, 44100));
        QCOMPARE(Contents(path), ExpectedWave(QByteArray("\x12\x34", 2), 44100));
        QCOMPARE(Listing(folder.path()), QStringList({"same.wav", "stream.pcm"}));
    }

    void failureKeepsEarlierFile_data()
    {
        QTest::addColumn<int>("available");      // data bytes the bank really holds
        QTest::addColumn<bool>("readOnly");      // the earlier file is marked read-only
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");

        QTest::newRow("bank ends inside the data") << 1500 << false << "stream.pcm"
                                                   << "the bank is damaged: the file ends at byte 1504";
        QTest::newRow("bank ends at the first data byte") << 0 << false << "stream.pcm"
                                                          << "the bank is damaged: the file ends at byte 4";
        QTest::newRow("read-only earlier file") << 3000 << true << "old.wav" << "the existing file is read-only";
    }
    void failureKeepsEarlierFile()
    {
        QFETCH(int, available);
        QFETCH(bool, readOnly);
        QFETCH(QString, where);
        QFETCH(QString, reason);

        QTemporaryDir folder;
        const QString path = folder.filePath("old.wav");
        const QByteArray earlier = ExpectedWave(BigEndianSamples({7, 8, 9}), 44100);
        Put(path, earlier);
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // The stream is cut short by dropping the marker, so a damaged bank
        // ends right after its `available` bytes; the length comes after 4 bytes.
        const QByteArray data = QByteArray("HDR:") + SineSamples(available / 2);
        const QString streamPath = folder.filePath("stream.pcm");
        Put(streamPath, data);
        auto bank = BankFile::Open(streamPath);
        QVERIFY(bank);
        QVERIFY(bank->Skip(4));

        const auto result = WriteWaveFile(path, *bank, 3000, 44100);
        QVERIFY(!result);
        QVERIFY2(result.error().where.endsWith(where), qPrintable(result.error().text()));
        QVERIFY2(result.error().what.contains(reason), qPrintable(result.error().text()));
        QCOMPARE(Contents(path), earlier);
        QCOMPARE(Listing(folder.path()), QStringList({"old.wav", "stream.pcm"}));
    }

    void damagedBankLeavesNoNewFile()
    {
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), SineSamples(100));
        const QString path = folder.filePath("new.wav");
        const auto result = WriteWaveFile(path, bank, 100000, 44100);
        QVERIFY(!result);
        QCOMPARE(result.error().where, QStringLiteral("stream.pcm"));
        QVERIFY2(result.error().what.contains("inside the sample data meant for new.wav"), qPrintable(result.error().what));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(Listing(folder.path()), QStringList({"stream.pcm"}));
    }

    void targetRefused_data()
    {
        QTest::addColumn<QString>("target");     // relative to the test folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder of that name") << "taken.wav" << "a folder of that name is in the way";
        QTest::newRow("folder missing") << "missing/a.wav" << "the folder does not exist";
        QTest::newRow("a file in place of the folder") << "stream.pcm/a.wav" << "part of the path is a file, not a folder";
        QTest::newRow("name too long") << QString(300, 'n') + ".wav" << "the name is too long for the file system";
    }
    void targetRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);

        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("taken.wav"));
        BankFile bank = OpenStream(folder.path(), BigEndianSamples({1, 2, 3}));
        const QString path = folder.filePath(target);
        const auto result = WriteWaveFile(path, bank, 6, 44100);
        QVERIFY(!result);
        QCOMPARE(result.error().where, QDir::toNativeSeparators(path));
        QCOMPARE(result.error().what, "cannot be written: " + reason);
        QCOMPARE(Listing(folder.path()), QStringList({"stream.pcm", "taken.wav"}));
        QVERIFY(Listing(folder.filePath("taken.wav")).isEmpty());
    }

    void fullDiskKeepsEarlierFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("piano.wav");
        const QByteArray earlier = ExpectedWave(BigEndianSamples({1, 2, 3}), 44100);
        Put(path, earlier);
        const QString streamPath = folder.filePath("stream.pcm");
        Put(streamPath, SineSamples(100000));

        // The disk fills 64 KiB into a 200 000-byte sample.
        const auto report = RunInChild({.fileSizeLimit = 64 * 1024}, [&] {
            auto bank = BankFile::Open(streamPath);
            if (!bank)
                return QStringLiteral("no bank");
            const auto result = WriteWaveFile(path, *bank, 200000, 44100);
            return result ? QStringLiteral("written") : result.error().text();
        });
        QVERIFY(report);
        QCOMPARE(*report, QDir::toNativeSeparators(path)
                     + ": cannot be written: the file is larger than the disk or the system allows");
        QCOMPARE(Contents(path), earlier);
        QCOMPARE(Listing(folder.path()), QStringList({"piano.wav", "stream.pcm"}));
    }

    void unwritableFolderKeepsWritableFile()
    {
        // The old file itself could be written, but only by writing into it
        // directly, which a failure would leave half overwritten.
        QTemporaryDir folder;
        const QString path = folder.filePath("piano.wav");
        const QByteArray earlier = ExpectedWave(BigEndianSamples({4, 5}), 44100);
        Put(path, earlier);
        const QString streamPath = folder.filePath("stream.pcm");
        Put(streamPath, SineSamples(10));
        const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        const auto enterable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(path, readable | writable));
        QVERIFY(QFile::setPermissions(folder.path(), readable | enterable));

        const auto report = RunInChild({.fileSizeLimit = std::nullopt, .unprivileged = true}, [&] {
            auto bank = BankFile::Open(streamPath);
            if (!bank)
                return QStringLiteral("no bank");
            const auto result = WriteWaveFile(path, *bank, 20, 44100);
            return result ? QStringLiteral("written") : result.error().text();
        });
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner));
        QVERIFY(report);
        QCOMPARE(*report, QDir::toNativeSeparators(path) + ": cannot be written: permission denied");
        QCOMPARE(Contents(path), earlier);
        QCOMPARE(Listing(folder.path()), QStringList({"piano.wav", "stream.pcm"}));
    }

    void readsInStandardTool_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("rate");
        QTest::newRow("44100 Hz") << 4410 << 44100;
        QTest::newRow("22050 Hz, more than a chunk") << 600001 << 22050;
    }
    void readsInStandardTool()
    {
        QFETCH(int, samples);
        QFETCH(int, rate);
        const QString sox = QStandardPaths::findExecutable("sox");
        if (sox.isEmpty())
            QSKIP("sox is not installed");

        QTemporaryDir folder;
        const QByteArray data = SineSamples(samples, 440, rate);
        BankFile bank = OpenStream(folder.path(), data);
        const QString path = folder.filePath("tone.wav");
        QVERIFY(WriteWaveFile(path, bank, int(data.size()), rate));

        const auto run = [&](const QStringList& arguments) {
            QProcess process;
            process.start(sox, arguments);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                return QByteArray("<sox failed: ") + process.readAllStandardError() + ">";
            return process.readAllStandardOutput();
        };
        QCOMPARE(run({"--i", "-c", path}).trimmed(), QByteArray("1"));
        QCOMPARE(run({"--i", "-b", path}).trimmed(), QByteArray("16"));
        QCOMPARE(run({"--i", "-e", path}).trimmed(), QByteArray("Signed Integer PCM"));
        QCOMPARE(run({"--i", "-r", path}).trimmed(), QByteArray::number(rate));
        QCOMPARE(run({"--i", "-s", path}).trimmed(), QByteArray::number(samples));
        // sox decodes the samples to what the bank held, big-endian again.
        const QByteArray decoded = run({path, "-t", "raw", "-e", "signed", "-b", "16", "-B", "-"});
        QCOMPARE(decoded.size(), data.size());
        QVERIFY(decoded == data);
    }
};

QTEST_GUILESS_MAIN(TestWaveWriter)
#include "test_wave_writer.moc"
