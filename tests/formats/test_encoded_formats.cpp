#include "bank_builder.h"
#include "encode/encode_pool.h"
#include "encode/sound_encoding.h"
#include "export/extraction.h"
#include "export/wave_names.h"
#include "faulty_file_system.h"
#include "formats/sndfile_encoding.h"
#include "sound_decoding.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>
#include <optional>

Q_DECLARE_METATYPE(SampleFormat)

namespace {

// `count` samples of a sine with noise on it: the kind of signal whose
// encoding exercises every part of a FLAC encoder.
QByteArray Signal(int count, quint32 seed = 1)
{
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(2 * count);
    for (int k = 0; k < count; ++k) {
        const int value = int(12000 * std::sin(k * 0.05)) + random.bounded(-300, 300);
        bytes.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    }
    return bytes;
}

int MajorFormat(SampleFormat format)
{
    return format == SampleFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_AIFF;
}

// The audio frames of a FLAC file: what follows its last metadata block.
QByteArray FlacFrames(const QByteArray& file)
{
    qsizetype at = 4;  // "fLaC"
    while (at + 4 <= file.size()) {
        const auto header = reinterpret_cast<const unsigned char*>(file.constData() + at);
        const qsizetype length = (qsizetype(header[1]) << 16) | (qsizetype(header[2]) << 8) | header[3];
        at += 4 + length;
        if (header[0] & 0x80)
            return file.mid(at);
    }
    return {};
}

}  // namespace

class TestEncodedFormats : public QObject {
    Q_OBJECT

private:
    const SndfileEncoding encoding;
    std::optional<QTemporaryDir> root;
    QString pcmFolder;
    QString output;
    std::int32_t progressDone = 0;
    QStringList notifications;

    ExtractionResult Extract(const QString& bankText, ExtractionOptions options, WriteRun* run = nullptr)
    {
        options.run = run;
        options.notify = [this](const QString& text, int k, int n) {
            notifications.append(QStringLiteral("%1 %2/%3").arg(text).arg(k).arg(n));
        };
        const auto result = ExtractPcmToWave(pcmFolder, bankText, output, NameChoices{false, false}, options);
        progressDone += result.samplesStarted;
        return result;
    }

    // Every entry in `format`, through the real encoding.
    ExtractionOptions Scope(SampleFormat format, EncodePool* pool = nullptr) const
    {
        return ExtractionOptions{.format = format, .pool = pool, .encoding = &encoding};
    }

    QString OutputFile(const QString& name) const { return QDir(output).filePath(name); }

    static QString Text(const std::optional<Error>& error) { return error ? error->text() : QString(); }

    // Both readers find exactly `data` (less an unpaired last byte) at `rate`.
    static void VerifyHolds(const QString& path, SampleFormat format, const QByteArray& data, int rate,
                            bool withSox = true)
    {
        const QByteArray paired = data.left(data.size() & ~qsizetype(1));
        const DecodedSound decoded = DecodeWithLibsndfile(path);
        QVERIFY2(decoded.failure.isEmpty(), qPrintable(path + ": " + decoded.failure));
        QCOMPARE(decoded.format, MajorFormat(format) | SF_FORMAT_PCM_16);
        QCOMPARE(decoded.channels, 1);
        QCOMPARE(decoded.rate, rate);
        QVERIFY(decoded.bigEndianSamples == paired);
        if (!withSox)
            return;
        QVERIFY2(SoxInstalled(), "sox is not installed (scripts/test installs it)");
        const SoxReading sox = ReadWithSox(path);
        QVERIFY2(sox.failure.isEmpty(), qPrintable(sox.failure));
        QCOMPARE(sox.rate, rate);
        QVERIFY(sox.bigEndianSamples == paired);
    }

private slots:
    void init()
    {
        InitWaveHeader();
        root.emplace();
        pcmFolder = root->filePath("pcm");
        output = root->filePath("program/wav");
        QVERIFY(QDir().mkpath(pcmFolder));
        progressDone = 0;
        notifications.clear();
    }

    void decodesToTheBanksSamples_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("data");
        for (const SampleFormat format : {SampleFormat::Flac, SampleFormat::Aiff}) {
            const QString name = FormatName(format);
            for (const int rate : {8000, 22050, 44100, 48000, 11111, 1, 65535})
                QTest::addRow("%s at %d Hz", qPrintable(name), rate) << format << rate << Signal(5000, rate);
            QTest::addRow("%s, odd last byte", qPrintable(name)) << format << 32000 << Signal(777) + "x";
            QTest::addRow("%s, full scale", qPrintable(name))
                << format << 44100 << BigEndianSamples({-32768, 32767, 0, -1, 1, 32767, -32768});
        }
    }
    void decodesToTheBanksSamples()
    {
        QFETCH(SampleFormat, format);
        QFETCH(int, rate);
        QFETCH(QByteArray, data);
        BankBuilder().Add("Strings", 7, rate, data).Write(pcmFolder, "RAM1.PCM");
        const auto result = Extract("RAM1.PCM", Scope(format));
        QVERIFY2(!result.failure, qPrintable(Text(result.failure)));
        QCOMPARE(result.filesWritten, 1);
        const QString name = "Strings" + FormatExtension(format);
        QCOMPARE(Listing(output), QStringList{name});
        VerifyHolds(OutputFile(name), format, data, rate);
    }

    // A sample longer than the pool's chunks is encoded from several of
    // them, in order; one of no samples is still a file its readers take.
    void samplesOfAnyLength_data()
    {
        QTest::addColumn<SampleFormat>("format");
        for (const SampleFormat format : {SampleFormat::Flac, SampleFormat::Aiff})
            QTest::addRow("%s", qPrintable(FormatName(format))) << format;
    }
    void samplesOfAnyLength()
    {
        QFETCH(SampleFormat, format);
        const QByteArray longData = Signal(int(EncodePool::ChunkBytes) + 12345, 7) + "z";
        BankBuilder().Add("Long", 0, 44100, longData).Add("Empty", 1, 22050, {}).Write(pcmFolder, "RAM1.PCM");
        const auto result = Extract("RAM1.PCM", Scope(format));
        QVERIFY2(!result.failure, qPrintable(Text(result.failure)));
        QCOMPARE(result.filesWritten, 2);
        VerifyHolds(OutputFile("Long" + FormatExtension(format)), format, longData, 44100);
        // sox takes an empty FLAC file but not an AIFF file with an empty
        // sound chunk, which the AIFF format allows.
        VerifyHolds(OutputFile("Empty" + FormatExtension(format)), format, {}, 22050, format == SampleFormat::Flac);
    }

    // The frames are those of FLAC's level 5, as sox -C 5 encodes the same
    // samples; only the metadata blocks before them differ.
    void flacIsLevelFive()
    {
        QVERIFY2(SoxInstalled(), "sox is not installed (scripts/test installs it)");
        const QByteArray data = Signal(40000, 3);
        BankBuilder().Add("Level", 0, 44100, data).Write(pcmFolder, "RAM1.PCM");
        QVERIFY(!Extract("RAM1.PCM", Scope(SampleFormat::Flac)).failure);
        const QString raw = root->filePath("level.raw");
        Put(raw, data);
        const auto encodedBySox = [&](const QString& level) {
            const QString path = root->filePath("sox" + level + ".flac");
            QProcess sox;
            sox.start(
                "sox",
                {"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-B", "-c", "1", raw, "-C", level, path});
            sox.waitForFinished(30000);
            return FlacFrames(Contents(path));
        };
        const QByteArray ours = FlacFrames(Contents(OutputFile("Level.flac")));
        QVERIFY(!ours.isEmpty());
        QVERIFY(ours == encodedBySox("5"));
        QVERIFY(ours != encodedBySox("8"));
    }

    // The rates that libsndfile refuses: 0 Hz in both formats; WAV takes it.
    void rateTheFormatCannotHoldIsSkipped_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FLAC") << SampleFormat::Flac << "FLAC cannot hold a sample rate of 0 Hz";
        QTest::newRow("AIFF") << SampleFormat::Aiff << "AIFF cannot hold a sample rate of 0 Hz";
    }
    void rateTheFormatCannotHoldIsSkipped()
    {
        QFETCH(SampleFormat, format);
        QFETCH(QString, reason);
        const QString extension = FormatExtension(format);
        BankBuilder()
            .Add("Before", 0, 44100, Signal(300))
            .Add("Silent", 1, 0, Signal(300, 2))
            .Add("After", 2, 22050, Signal(300, 3))
            .Write(pcmFolder, "RAM1.PCM");
        const auto result = Extract("RAM1.PCM", Scope(format));
        QVERIFY2(!result.failure, qPrintable(Text(result.failure)));
        QCOMPARE(result.filesWritten, 2);
        QCOMPARE(result.skipped.size(), 1);
        QCOMPARE(result.skipped[0].text(), QDir::toNativeSeparators(OutputFile("Silent" + extension)) + ": " + reason);
        QCOMPARE(Listing(output), QStringList({"After" + extension, "Before" + extension}));
        VerifyHolds(OutputFile("After" + extension), format, Signal(300, 3), 22050, false);
        QCOMPARE(EncodingRefusal(&encoding, SampleFormat::Wav, 0), std::nullopt);
        QCOMPARE(EncodingRefusal(&encoding, format, 1), std::nullopt);
        QCOMPARE(EncodingRefusal(&encoding, format, 65535), std::nullopt);
    }

    // Encoded side by side, the files are still named in the bank's order,
    // so of many files of one name the last one stays.
    void laterFileOfOneNameStays()
    {
        // Long and short samples by turns, so later files are often done first.
        const auto data = [](int k) { return Signal(k % 2 ? 20000 - 300 * k : 50 + k, k); };
        BankBuilder builder;
        for (int k = 0; k < 60; ++k)
            builder.Add(k % 3 == 0 ? "Other" : "Same", k, 8000 + k, data(k));
        builder.Write(pcmFolder, "RAM1.PCM");
        EncodePool pool(encoding, 4);
        const auto result = Extract("RAM1.PCM", Scope(SampleFormat::Flac, &pool));
        QVERIFY2(!result.failure, qPrintable(Text(result.failure)));
        QCOMPARE(result.filesWritten, 60);
        QCOMPARE(Listing(output), QStringList({"Other.flac", "Same.flac"}));
        VerifyHolds(OutputFile("Same.flac"), SampleFormat::Flac, data(59), 8059, false);
        VerifyHolds(OutputFile("Other.flac"), SampleFormat::Flac, data(57), 8057, false);
        QCOMPARE(notifications.size(), 60);
        QCOMPARE(notifications.last(), "RAM1.PCM 60/60");
    }

    // A bank cut inside a sample keeps the files before it; its own file
    // and whatever the pool began after it leave nothing.
    void damagedBankKeepsTheFilesBefore()
    {
        BankBuilder builder;
        builder.Add("One", 0, 44100, Signal(3000, 1)).Add("Two", 1, 44100, Signal(3000, 2));
        builder.Add("Three", 2, 44100, Signal(3000, 3));
        builder.Write(pcmFolder, "RAM1.PCM", builder.DataStart(2) + 100);
        const auto result = Extract("RAM1.PCM", Scope(SampleFormat::Aiff));
        QCOMPARE(result.filesWritten, 2);
        QVERIFY(Text(result.failure).contains("inside the sample data meant for Three.aif"));
        QCOMPARE(Listing(output), QStringList({"One.aif", "Two.aif"}));
        VerifyHolds(OutputFile("Two.aif"), SampleFormat::Aiff, Signal(3000, 2), 44100, false);
    }

    // A file that fails in any step of its writing leaves nothing under its
    // name, nor any temporary file; the file before it stays, and the bank
    // ends there as it does for WAV files.
    void failedFileLeavesNothing_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("reason");
        for (const SampleFormat format : {SampleFormat::Flac, SampleFormat::Aiff}) {
            const QByteArray name = FormatName(format).toLatin1();
            QTest::addRow("%s, the disk fills", name.constData())
                << format << int(FileOperation::Write) << ENOSPC << "the disk is full";
            QTest::addRow("%s, the header cannot be completed", name.constData())
                << format << int(FileOperation::WriteAt) << EIO << "the disk reported an input/output error";
            QTest::addRow("%s, the name cannot be given", name.constData())
                << format << int(FileOperation::Link) << EACCES << "permission denied";
        }
    }
    void failedFileLeavesNothing()
    {
        QFETCH(SampleFormat, format);
        QFETCH(int, operation);
        QFETCH(int, errorNumber);
        QFETCH(QString, reason);
        // The second file is longer than the encoder's buffer, so its header
        // is completed in the file itself.
        BankBuilder builder;
        builder.Add("First", 0, 44100, Signal(100, 1)).Add("Second", 1, 44100, Signal(1500000, 2));
        builder.Add("Third", 2, 44100, Signal(100, 3));
        builder.Write(pcmFolder, "RAM1.PCM");
        FaultyFileSystem files;
        const int call = FileOperation(operation) == FileOperation::WriteAt ? 1 : 2;
        files.Fail(FileOperation(operation), errorNumber, call, true);
        WriteRun run(Durability::Run, files);
        // One thread, so the calls come file after file.
        EncodePool pool(encoding, 1);
        const auto result = Extract("RAM1.PCM", Scope(format, &pool), &run);
        const QString second = "Second" + FormatExtension(format);
        QCOMPARE(Text(result.failure), QDir::toNativeSeparators(OutputFile(second)) + ": cannot be written: " + reason);
        QCOMPARE(result.filesWritten, 1);
        QCOMPARE(Listing(output), QStringList{"First" + FormatExtension(format)});
        VerifyHolds(OutputFile("First" + FormatExtension(format)), format, Signal(100, 1), 44100, false);
    }

    // The output folder removed and made again while files begun in it are
    // still being encoded: those files fail when they are named (or were
    // named before), never touch freed memory, and leave nothing behind;
    // whatever is named goes to the folder of that name.
    void folderRemovedWhileFilesAreEncoded()
    {
        BankBuilder builder;
        for (int k = 0; k < 8; ++k)
            builder.Add("S" + QByteArray::number(k), k, 44100, Signal(60000, k));
        builder.Write(pcmFolder, "RAM1.PCM");
        QVERIFY(QDir().mkpath(output));
        FaultyFileSystem files;
        files.Before(FileOperation::Status, 5, [&] {
            QVERIFY(QDir(output).removeRecursively());
            QVERIFY(QDir().mkpath(output));
        });
        WriteRun run(Durability::Run, files);
        EncodePool pool(encoding, 2);
        const auto result = Extract("RAM1.PCM", Scope(SampleFormat::Flac, &pool), &run);
        if (result.failure)
            QVERIFY2(result.failure->what == "cannot be written: the folder does not exist",
                     qPrintable(Text(result.failure)));
        const QStringList left = Listing(output);
        for (const QString& name : left) {
            QVERIFY2(name.endsWith(".flac") && !name.startsWith('.'), qPrintable(name));
            const int k = name.mid(1, 1).toInt();
            VerifyHolds(OutputFile(name), SampleFormat::Flac, Signal(60000, k), 44100, false);
        }
        QVERIFY(result.filesWritten >= left.size());
        QVERIFY(result.failure || left.contains("S7.flac"));
    }

    // Only the entries of the scope are written and counted; the others are
    // read past.
    void scopeWritesItsEntriesOnly_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::newRow("WAV") << SampleFormat::Wav;
        QTest::newRow("FLAC") << SampleFormat::Flac;
    }
    void scopeWritesItsEntriesOnly()
    {
        QFETCH(SampleFormat, format);
        BankBuilder builder;
        for (int k = 0; k < 5; ++k)
            builder.Add("E" + QByteArray::number(k), k, 22050, Signal(200 + k, k));
        builder.Write(pcmFolder, "RAM1.PCM");
        const ExtractionOptions scope{.format = format, .entries = QSet<EntryIndex>{3, 1, 9}, .encoding = &encoding};
        const auto result = Extract("RAM1.PCM", scope);
        QVERIFY2(!result.failure, qPrintable(Text(result.failure)));
        QCOMPARE(result.filesWritten, 2);
        const QString extension = FormatExtension(format);
        QCOMPARE(Listing(output), QStringList({"E1" + extension, "E3" + extension}));
        QCOMPARE(notifications, QStringList({"RAM1.PCM 1/2", "RAM1.PCM 2/2"}));
        QCOMPARE(progressDone, 2);
        if (format == SampleFormat::Wav)
            QCOMPARE(Contents(OutputFile("E3.wav")), ExpectedWave(Signal(203, 3), 22050));
        else
            VerifyHolds(OutputFile("E3.flac"), format, Signal(203, 3), 22050, false);
    }
};

QTEST_GUILESS_MAIN(TestEncodedFormats)
#include "test_encoded_formats.moc"
