/*
 * Checks WriteWaveFile, which copies big-endian samples from an open BankFile into a WAV file,
 * swapping each pair of bytes behind a 44-byte header. A typical test lays down a bank or a bare
 * stream in a fresh temporary folder, writes from it, then compares the file's bytes, the bank's
 * position and the folder's listing. Where faults, call counts or a kind of file system matter, a
 * FaultyFileSystem is set up and handed to a WriteRun, whose Finish reports what could not be
 * flushed. The tests share the global WaveHeader, which writing patches, so init() restores it
 * before each test.
 */
#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank_builder.h"
#include "child_process.h"
#include "faulty_file_system.h"
#include "files/temporary_name.h"
#include "wave/wave_header.h"
#include "wave/wave_writer.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Marks the bytes just after a sample's data, to see where the writer left the bank.
const QByteArray NextRecord = QByteArrayLiteral("NEXT");

// How a file takes its name: unnamed until complete, or, as on file
// systems that cannot make unnamed files, under a hidden temporary name.
enum class Naming { Unnamed, Temporary };

// The system's file operations, made to refuse unnamed files when the test
// takes the other way.
void ChooseNaming(FaultyFileSystem& files, Naming naming)
{
    // The refusal starts at the first call and lasts, so a test that writes several files stays on
    // the temporary name throughout. For Naming::Unnamed nothing is set, and the system's own
    // operation decides.
    if (naming == Naming::Temporary)
        files.Fail(FileOperation::CreateUnnamed, EOPNOTSUPP, 1, true);
}

// Adds the same row once for each way of naming, as "row, unnamed" and "row, temporary name". The
// naming goes into the row before `columns` adds its values, so the calling _data function must
// declare "naming" as its first column, of type int.
void AddNamingRows(const char* row, const std::function<void(QTestData&)>& columns)
{
    // QTest::addRow formats the name and returns the new row. Streaming the naming into it yields
    // the same QTestData, which `columns` then goes on filling.
    for (const auto& [naming, way] :
         {std::pair{Naming::Unnamed, "unnamed"}, std::pair{Naming::Temporary, "temporary name"}})
        columns(QTest::addRow("%s, %s", row, way) << int(naming));
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first to get the rows
// for its namesake. The helpers stand in the plain private section so that they are not taken for
// tests.
class TestWaveWriter : public QObject {
    Q_OBJECT

private:
    // A stream standing in for a bank positioned at a record's data: the
    // data bytes, then the start of the next record.
    // `leadIn` bytes come first and are read past, as a record header would be.
    BankFile OpenStream(const QString& folder, const QByteArray& data, int leadIn = 0)
    {
        // The file is put down anew under the same name at each call, so a test can call this
        // repeatedly in one folder. The folder listings further down therefore include stream.pcm
        // beside the written files.
        const QString path = QDir(folder).filePath("stream.pcm");
        Put(path, QByteArray(leadIn, 'h') + data + NextRecord);
        auto bank = BankFile::Open(path);
        // QVERIFY returns from the function without a value, which a function returning a BankFile
        // cannot do. A stream that cannot be set up ends the whole test program instead.
        if (!bank || !bank->Skip(leadIn))
            qFatal("cannot open %s", qPrintable(path));
        // `*bank` is an lvalue inside the result, so without std::move the return would ask for a
        // copy of the open file.
        return std::move(*bank);
    }

    // Reads the rest of the stream, which must be the next record's start.
    static QByteArray Rest(BankFile& bank)
    {
        // Four bytes are read, the size of the marker. If the writer consumed too much, the read
        // falls short and "<short>" turns up in the failed comparison. If it consumed too little,
        // leftover sample bytes show in front of the marker.
        QByteArray rest(NextRecord.size(), '\0');
        return bank.Read(rest.data(), rest.size()) ? rest : QByteArray("<short>");
    }

private slots:
    // Runs before every test and every data row. A write leaves its sizes and rate in the shared
    // header, and without this a test would start from the values of the one before.
    void init() { InitWaveHeader(); }

    // Pins the template byte by byte. The file size, the rate and the data size are zero until a
    // file fills them in, while the byte rate already holds 136 + 88 * 256 + 65536 = 88200, which
    // is 44100 samples of 2 bytes.
    void headerTemplate()
    {
        const std::array<std::uint8_t, WaveHeaderSize> filled = {
            82, 73, 70, 70, 0, 0, 0,   0,  87, 65, 86, 69, 102, 109, 116, 32, 16,  0,  0, 0, 1, 0,
            1,  0,  0,  0,  0, 0, 136, 88, 1,  0,  2,  0,  16,  0,   100, 97, 116, 97, 0, 0, 0, 0};
        QCOMPARE(WaveHeader, filled);

        // Each file patches the shared template, which keeps its values...
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), BigEndianSamples({1, 2}));
        QVERIFY(WriteWaveFile(folder.filePath("a.wav"), bank, 4, 22050));
        // The size field counts what follows its own 8 bytes: 36 bytes of header and 4 of data
        // make 40. The rate is stored low byte first, so 22050, or 0x5622, gives 0x22 at byte 24
        // and 0x56 at byte 25.
        QCOMPARE(WaveHeader[4], 40);
        QCOMPARE(WaveHeader[24], 0x22);
        QCOMPARE(WaveHeader[25], 0x56);
        QCOMPARE(WaveHeader[40], 4);
        // ...until InitWaveHeader restores it.
        InitWaveHeader();
        // Comparing the whole array again shows that InitWaveHeader clears the patched fields, not
        // just that it fills an untouched header.
        QCOMPARE(WaveHeader, filled);
    }

    void twoByteExample()
    {
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), QByteArray("\x12\x34", 2));
        const QString path = folder.filePath("example.wav");
        QVERIFY(WriteWaveFile(path, bank, 2, 44100));
        // The expected bytes are spelled out rather than built by ExpectedWave, so this test does
        // not lean on the helper the others use. With 2 data bytes the size field is 36 + 2 = 38,
        // or 0x26, and the bank's 12 34 comes out as 34 12.
        const QByteArray expected = QByteArray::fromHex("52494646"
                                                        "26000000"
                                                        "57415645"
                                                        "666d7420"
                                                        "10000000"
                                                        "0100"
                                                        "0100"
                                                        "44ac0000"
                                                        "88580100"
                                                        "0200"
                                                        "1000"
                                                        "64617461"
                                                        "02000000"
                                                        "3412");
        QCOMPARE(Contents(path), expected);
    }

    // Each row gives the bytes in the stream, the length the writer is told and the number of
    // bytes that must arrive. The last two differ when the length is odd or negative.
    void writesFile_data()
    {
        QTest::addColumn<QByteArray>("data");  // the bytes the stream holds
        QTest::addColumn<int>("dataLength");   // as the record header gives it
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("written");  // data bytes the file must hold

        QTest::newRow("2-byte example") << QByteArray("\x12\x34", 2) << 2 << 44100 << 2;
        QTest::newRow("1000 bytes, one whole block") << SineSamples(500) << 1000 << 44100 << 1000;
        QTest::newRow("1002 bytes, blocks of 1000 and 2") << SineSamples(501) << 1002 << 44100 << 1002;
        QTest::newRow("22050 Hz") << SineSamples(300, 440, 22050) << 600 << 22050 << 600;
        QTest::newRow("highest rate") << SineSamples(10) << 20 << 65535 << 20;
        // A sample takes two bytes, so of 5 bytes 4 are written. The fifth must still be read from
        // the bank, which the position check in writesFile proves.
        QTest::newRow("odd length drops the unpaired byte") << QByteArray("\x01\x02\x03\x04\x05", 5) << 5 << 44100 << 4;
        QTest::newRow("odd length after a block") << SineSamples(501) + 'x' << 1003 << 32000 << 1002;
        QTest::newRow("one byte") << QByteArray("\x7f", 1) << 1 << 44100 << 0;
        QTest::newRow("zero length") << QByteArray() << 0 << 44100 << 0;
        // A length below zero counts as no data: the file is a bare header of 44 bytes and the
        // bank does not move.
        QTest::newRow("negative length") << QByteArray() << -1 << 44100 << 0;
        QTest::newRow("record length 0") << QByteArray() << -34 << 8000 << 0;
        // The file goes out in chunks, header included: around their edges.
        constexpr int InFirstChunk = WaveChunkSize - 44;
        // The 44 header bytes and this much data make exactly WaveChunkSize bytes. An error in the
        // room left beside the header would show here or in one of the next two rows.
        QTest::newRow("fills the first chunk")
            << SineSamples(InFirstChunk / 2) << InFirstChunk << 44100 << InFirstChunk;
        QTest::newRow("unpaired byte after a full chunk")
            << SineSamples(InFirstChunk / 2) + 'x' << InFirstChunk + 1 << 44100 << InFirstChunk;
        // One pair more than fits, so the last 2 data bytes must go out in a second chunk.
        QTest::newRow("one pair past the first chunk")
            << SineSamples(InFirstChunk / 2 + 1) << InFirstChunk + 2 << 44100 << InFirstChunk + 2;
        // 1024000 samples are 2048000 bytes, and the extra byte makes the length 2048001. The odd
        // byte comes at the very end, after several chunks have gone out.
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
            // Starting at 0 and at 151 shows that the writer reads from where the bank stands, not
            // from the start of the file or from an even offset.
            BankFile bank = OpenStream(folder.path(), data, leadIn);
            const QString path = folder.filePath("sample.wav");
            const auto result = WriteWaveFile(path, bank, dataLength, rate);
            // The macro may evaluate its message even when the check passes, so the conditional
            // keeps error() from being called on a successful result.
            QVERIFY2(result, qPrintable(result ? QString() : result.error().text()));

            // `left(written)` cuts off the unpaired byte before the expected file is built. The
            // message is the lead-in, which tells which of the two passes failed.
            QVERIFY2(Contents(path) == ExpectedWave(data.left(written), rate), qPrintable(QString::number(leadIn)));
            // All the record's data is consumed, the unpaired byte too; nothing more.
            QCOMPARE(bank.Position(), leadIn + qint64(std::max(dataLength, 0)));
            // The position alone is the bank's own account; reading on proves that the next bytes
            // really are the marker.
            QCOMPARE(Rest(bank), NextRecord);
        }
    }

    // Runs reader and writer in turn over one open bank, with no seeking in between. The first
    // record has 3 data bytes of which 2 are written; were the third left unread, the next header
    // would be read one byte early and the later records would come out wrong.
    void followsTheRecordHeader()
    {
        // Records read through the bank reader line up after each file.
        QTemporaryDir folder;
        BankBuilder builder;
        builder.Add("odd", 0, 44100, QByteArray("\x01\x02\x03", 3));
        builder.Add("empty", 1, 22050, QByteArray());
        // Gives the second record a length of its own choosing in place of the builder's. The file
        // for it must still be an empty one, and the third record must still be found.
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

    // An earlier, longer file must leave nothing behind its shorter successor: 44 + 1002 = 1046
    // bytes give way to 44 + 2 = 46.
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
        QTest::addColumn<int>("available");  // data bytes the bank really holds
        QTest::addColumn<bool>("readOnly");  // the earlier file is marked read-only
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");

        // The stream starts with 4 bytes that are skipped, so 1500 bytes of data end at byte 1504.
        // The write asks for 3000, which makes the bank the one at fault, and the error names
        // stream.pcm rather than the target.
        QTest::newRow("bank ends inside the data") << 1500 << false << "stream.pcm"
                                                   << "the bank is damaged: the file ends at byte 1504";
        QTest::newRow("bank ends at the first data byte") << 0 << false << "stream.pcm"
                                                          << "the bank is damaged: the file ends at byte 4";
        // The stream holds the full 3000 bytes here, so nothing but the read-only mark can make
        // the write fail.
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
        // Written with Put rather than OpenStream, which would append the marker and so move the
        // end of the file by 4 bytes.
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

    // The counterpart without an earlier file: 200 data bytes and the marker are there, 100000 are
    // asked for. The error is laid to the bank but also names the file the data was meant for, and
    // nothing may be left at that name.
    void damagedBankLeavesNoNewFile()
    {
        QTemporaryDir folder;
        BankFile bank = OpenStream(folder.path(), SineSamples(100));
        const QString path = folder.filePath("new.wav");
        const auto result = WriteWaveFile(path, bank, 100000, 44100);
        QVERIFY(!result);
        QCOMPARE(result.error().where, QStringLiteral("stream.pcm"));
        QVERIFY2(result.error().what.contains("inside the sample data meant for new.wav"),
                 qPrintable(result.error().what));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(Listing(folder.path()), QStringList({"stream.pcm"}));
    }

    void targetRefused_data()
    {
        QTest::addColumn<QString>("target");  // relative to the test folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder of that name") << "taken.wav" << "a folder of that name is in the way";
        QTest::newRow("folder missing") << "missing/a.wav" << "the folder does not exist";
        QTest::newRow("a file in place of the folder")
            << "stream.pcm/a.wav" << "part of the path is a file, not a folder";
        // The name comes to 304 bytes, above the usual limit of 255 for a single name.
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
        // When the target is at fault the error carries its full path in native form, whereas a
        // damaged bank is reported by its file name alone.
        QCOMPARE(result.error().where, QDir::toNativeSeparators(path));
        QCOMPARE(result.error().what, "cannot be written: " + reason);
        // The listing shows that no partial file was left beside the target, and the next line
        // that none ended up inside the folder called taken.wav.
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
        // The 200000-byte stream is laid down before the child starts, since it is itself larger
        // than the limit set there.
        Put(streamPath, SineSamples(100000));

        // The disk fills 64 KiB into a 200 000-byte sample.
        const auto report = RunInChild({.fileSizeLimit = 64 * 1024}, [&] {
            // The lambda returns its outcome as text because QVERIFY, which returns without a
            // value, cannot be used in a function that returns a string. The checks on that text
            // and on the folder follow in the parent, where the limit does not apply.
            auto bank = BankFile::Open(streamPath);
            if (!bank)
                return QStringLiteral("no bank");
            const auto result = WriteWaveFile(path, *bank, 200000, 44100);
            return result ? QStringLiteral("written") : result.error().text();
        });
        QVERIFY(report);
        QCOMPARE(*report,
                 QDir::toNativeSeparators(path)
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
        // Nobody has write permission on the folder, while everyone may write the file. The
        // outcome thus hangs on the folder alone and not on which user the child runs as, so long
        // as it is not root, for whom permission bits do not count; hence `unprivileged`.
        QVERIFY(QFile::setPermissions(folder.path(), readable | enterable));

        const auto report = RunInChild({.fileSizeLimit = std::nullopt, .unprivileged = true}, [&] {
            auto bank = BankFile::Open(streamPath);
            if (!bank)
                return QStringLiteral("no bank");
            const auto result = WriteWaveFile(path, *bank, 20, 44100);
            return result ? QStringLiteral("written") : result.error().text();
        });
        // Must come before the checks, since a failed check returns at once. Without write
        // permission on the folder, QTemporaryDir could not delete what is in it.
        QVERIFY(QFile::setPermissions(folder.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(report);
        QCOMPARE(*report, QDir::toNativeSeparators(path) + ": cannot be written: permission denied");
        QCOMPARE(Contents(path), earlier);
        QCOMPARE(Listing(folder.path()), QStringList({"piano.wav", "stream.pcm"}));
    }

    // Anything at the name that is no regular file is replaced as a name:
    // a link's target is never opened, let alone changed.
    void replacesWhatIsNoFile_data()
    {
        QTest::addColumn<int>("naming");
        QTest::addColumn<QString>("kind");
        // Four kinds in two ways of naming make eight rows. The kind travels as text and is
        // compared again in the test to build the matching entry.
        for (const char* kind : {"link to a file elsewhere", "dangling link", "link to a folder", "named pipe"})
            AddNamingRows(kind, [&](QTestData& row) { row << QString::fromLatin1(kind); });
    }
    void replacesWhatIsNoFile()
    {
        QFETCH(int, naming);
        QFETCH(QString, kind);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString path = folder.filePath("LINK.PCM_01_Victim.wav");
        const QString victim = elsewhere.filePath("victim.txt");
        Put(victim, "precious");
        QVERIFY(QDir(elsewhere.path()).mkdir("inside"));
        if (kind == "link to a file elsewhere")
            QVERIFY(QFile::link(victim, path));
        else if (kind == "dangling link")
            QVERIFY(QFile::link(elsewhere.filePath("gone.txt"), path));
        else if (kind == "link to a folder")
            QVERIFY(QFile::link(elsewhere.filePath("inside"), path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

        // Declared before the run so that it is destroyed after it; the run works through this
        // very object, not through a copy.
        FaultyFileSystem files;
        ChooseNaming(files, Naming(naming));
        WriteRun run(Durability::EachFile, files);
        BankFile bank = OpenStream(folder.path(), SineSamples(300));
        // For the named pipe, merely opening the target for writing would wait for a reader that
        // never comes, so a writer that did so would hang here.
        const auto result = WriteWaveFile(path, bank, 600, 44100, run);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().text()));

        const QFileInfo written(path);
        // Both checks are needed: isFile() follows links, so a link still pointing at victim.txt
        // would pass it too.
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QCOMPARE(Contents(path), ExpectedWave(SineSamples(300), 44100));
        QCOMPARE(Contents(victim), QByteArray("precious"));
        // Also covers the dangling link: writing through it would have created gone.txt in this
        // folder.
        QCOMPARE(Listing(elsewhere.path()), QStringList({"inside", "victim.txt"}));
        QVERIFY(Listing(elsewhere.filePath("inside")).isEmpty());
        QCOMPARE(Listing(folder.path()), QStringList({"LINK.PCM_01_Victim.wav", "stream.pcm"}));
    }

    // Names up to the file system's limit, 255 bytes, are written new and
    // over an earlier file, whichever way the file takes its name.
    void longNames_data()
    {
        QTest::addColumn<int>("naming");
        QTest::addColumn<int>("bytes");
        for (const int bytes : {250, 255})
            AddNamingRows(qPrintable(QStringLiteral("%1 bytes").arg(bytes)), [&](QTestData& row) { row << bytes; });
    }
    void longNames()
    {
        QFETCH(int, naming);
        QFETCH(int, bytes);
        QTemporaryDir folder;
        // Four bytes go to ".wav", so for 255 the name has 251 letters. At that length a temporary
        // name made by adding to the target's name would no longer fit.
        const QString name = QString(bytes - 4, 'n') + ".wav";
        const QString path = folder.filePath(name);
        FaultyFileSystem files;
        ChooseNaming(files, Naming(naming));
        // The first pass, with 3 samples, creates the file, and the second, with 2, replaces it.
        // The second is shorter so that leftovers of the first would show in the comparison.
        for (const int samples : {3, 2}) {
            WriteRun run(Durability::EachFile, files);
            BankFile bank = OpenStream(folder.path(), SineSamples(samples));
            const auto result = WriteWaveFile(path, bank, samples * 2, 44100, run);
            QVERIFY2(result, qPrintable(result ? QString() : result.error().text()));
            QCOMPARE(Contents(path), ExpectedWave(SineSamples(samples), 44100));
            QCOMPARE(Listing(folder.path()), QStringList({name, "stream.pcm"}));
        }
    }

    // A fault at any step leaves the earlier file as it was and no other
    // file behind, and the next write, once the fault is gone, succeeds.
    void faultKeepsEarlierFile_data()
    {
        QTest::addColumn<int>("naming");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("reason");
        // Passes one fault on to AddNamingRows, for the steps that are taken in both ways of
        // naming. The operation is stored as an int, like the naming, and cast back in the test.
        const auto rows = [](const char* row, FileOperation operation, int errorNumber, int call, const char* reason) {
            AddNamingRows(row, [&](QTestData& data) {
                data << int(operation) << errorNumber << call << QString::fromLatin1(reason);
            });
        };
        rows("disk full in the first chunk", FileOperation::Write, ENOSPC, 1, "the disk is full");
        // The first write goes through and the second fails, so part of the new file already
        // exists when the fault comes.
        rows("disk full after a chunk", FileOperation::Write, ENOSPC, 2, "the disk is full");
        rows("input/output error", FileOperation::Write, EIO, 2, "the disk reported an input/output error");
        rows("the flush fails", FileOperation::Flush, EIO, 1, "the disk reported an input/output error");
        // Renaming happens even for an unnamed file here, because old.wav is in place and a link
        // cannot take a name that exists. The file is given another name first and then renamed
        // over the old one.
        rows("a folder appears at the name", FileOperation::Rename, EISDIR, 1, "a folder of that name is in the way");
        rows("the permissions fail", FileOperation::SetPermissions, EIO, 1, "the disk reported an input/output error");
        rows("the closing write fails", FileOperation::Close, EIO, 1, "the disk reported an input/output error");
        // These three steps belong to one way of naming, so they are not doubled. A refusal for
        // lack of permission must be reported, unlike EOPNOTSUPP, which makes the writer turn to a
        // temporary name.
        QTest::newRow("no permission to create, unnamed")
            << int(Naming::Unnamed) << int(FileOperation::CreateUnnamed) << EACCES << 1 << "permission denied";
        QTest::newRow("no permission to create, temporary name")
            << int(Naming::Temporary) << int(FileOperation::CreateNew) << EACCES << 1 << "permission denied";
        QTest::newRow("no room for the name, unnamed")
            << int(Naming::Unnamed) << int(FileOperation::Link) << ENOSPC << 1 << "the disk is full";
    }
    void faultKeepsEarlierFile()
    {
        QFETCH(int, naming);
        QFETCH(int, operation);
        QFETCH(int, errorNumber);
        QFETCH(int, call);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("old.wav");
        const QByteArray earlier = ExpectedWave(BigEndianSamples({7, 8, 9}), 44100);
        Put(path, earlier);
        // Over a chunk long, so the fault can come after one went out.
        const QByteArray data = SineSamples(WaveChunkSize / 2 + 100);

        FaultyFileSystem files;
        ChooseNaming(files, Naming(naming));
        files.Fail(FileOperation(operation), errorNumber, call);
        {
            // The block ends the failed run before the folder is looked at, so the checks below
            // see what remains once it is gone.
            WriteRun run(Durability::EachFile, files);
            BankFile bank = OpenStream(folder.path(), data);
            const auto result = WriteWaveFile(path, bank, int(data.size()), 44100, run);
            QVERIFY(!result);
            QCOMPARE(result.error().text(), QDir::toNativeSeparators(path) + ": cannot be written: " + reason);
        }
        QCOMPARE(Contents(path), earlier);
        QCOMPARE(Listing(folder.path()), QStringList({"old.wav", "stream.pcm"}));

        files.Clear();
        // Clear() drops every fault, the refusal of unnamed files among them, so the way of naming
        // has to be chosen again for the second attempt.
        ChooseNaming(files, Naming(naming));
        WriteRun run(Durability::EachFile, files);
        BankFile bank = OpenStream(folder.path(), data);
        QVERIFY(WriteWaveFile(path, bank, int(data.size()), 44100, run));
        QCOMPARE(Contents(path), ExpectedWave(data, 44100));
        QCOMPARE(Listing(folder.path()), QStringList({"old.wav", "stream.pcm"}));
    }

    void nameTakenMeanwhileIsReplaced()
    {
        // The name was free when the file began; something took it before
        // the file was complete, and the whole file replaces it.
        QTemporaryDir folder;
        const QString path = folder.filePath("new.wav");
        FaultyFileSystem files;
        // The fault stands in for the other file; nothing really lies at new.wav. Just the first
        // link fails, so the writer's next attempt to give the file a name can go through.
        files.Fail(FileOperation::Link, EEXIST, 1);
        WriteRun run(Durability::EachFile, files);
        BankFile bank = OpenStream(folder.path(), SineSamples(20));
        QVERIFY(WriteWaveFile(path, bank, 40, 44100, run));
        QCOMPARE(Contents(path), ExpectedWave(SineSamples(20), 44100));
        QCOMPARE(Listing(folder.path()), QStringList({"new.wav", "stream.pcm"}));
    }

    void replacedFileKeepsItsPermissions()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("shared.wav");
        Put(path, "old");
        const auto shared =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QVERIFY(QFile::setPermissions(path, shared));
        BankFile bank = OpenStream(folder.path(), SineSamples(4));
        QVERIFY(WriteWaveFile(path, bank, 8, 44100));
        // QFile::permissions also reports what the current user may do, in the User flags, which
        // setPermissions was not given. They are masked out so that the owner and group bits can
        // be compared exactly.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
        QCOMPARE(Contents(path), ExpectedWave(SineSamples(4), 44100));
    }

    // An export is on the disk at its end, flushed as its file system
    // allows: the whole file system once, or its own files waited for and
    // then the folder, or (served from elsewhere) each file on its own as
    // it is named. The cache and the drag-out are never flushed; files on
    // their own are flushed with their folder as each is named.
    void durability_data()
    {
        QTest::addColumn<int>("durability");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("flushesWhileWriting");  // of files and folders
        // Counted from the start of the run, so it includes the flushes made while writing.
        QTest::addColumn<int>("flushes");              // of files and folders, at the end
        QTest::addColumn<int>("fileSystemFlushes");
        QTest::addColumn<int>("writeBackWaits");  // of files' bytes alone
        QTest::addColumn<int>("dataFlushes");     // of files' bytes and sizes
        QTest::newRow("an export, whole file system")
            << int(Durability::Run) << FileSystemType::Btrfs << 0 << 1 << 1 << 0 << 0;
        // Three writes go to two names, a.wav being written twice. The wait is for files as they
        // stand at the end, so there are 2, followed by one flush of the folder.
        QTest::newRow("an export, own files") << int(Durability::Run) << FileSystemType::Ext4 << 0 << 1 << 0 << 2 << 0;
        // Here each write is flushed by itself, the replaced a.wav included, which makes 3.
        QTest::newRow("an export, each file") << int(Durability::Run) << FileSystemType::Fuse << 0 << 1 << 0 << 0 << 3;
        QTest::newRow("the cache and the drag-out")
            << int(Durability::None) << FileSystemType::Fuse << 0 << 0 << 0 << 0 << 0;
        // Each of the 3 writes flushes its file and its folder, giving 6 before Finish, which then
        // adds none.
        QTest::newRow("files on their own")
            << int(Durability::EachFile) << FileSystemType::Fuse << 2 * 3 << 2 * 3 << 0 << 0 << 0;
    }
    void durability()
    {
        QFETCH(int, durability);
        QFETCH(qint64, type);
        QFETCH(int, flushesWhileWriting);
        QFETCH(int, flushes);
        QFETCH(int, fileSystemFlushes);
        QFETCH(int, writeBackWaits);
        QFETCH(int, dataFlushes);
        QTemporaryDir folder;
        FaultyFileSystem files;
        files.AnswerType(type);
        WriteRun run(Durability(durability), files);
        for (const char* name : {"a.wav", "b.wav", "a.wav"}) {
            BankFile bank = OpenStream(folder.path(), SineSamples(10));
            QVERIFY(WriteWaveFile(folder.filePath(name), bank, 20, 44100, run));
        }
        QCOMPARE(files.Calls(FileOperation::Flush), flushesWhileWriting);
        QCOMPARE(files.Calls(FileOperation::FlushFileSystem), 0);
        QCOMPARE(files.Calls(FileOperation::WaitForWriteBack), 0);
        QVERIFY(run.Finish().isEmpty());
        // Reads the counters afresh at each call, so the same list can be compared after the first
        // Finish and again after the second.
        const auto counts = [&] {
            return QList<int>{files.Calls(FileOperation::Flush), files.Calls(FileOperation::FlushFileSystem),
                              files.Calls(FileOperation::WaitForWriteBack), files.Calls(FileOperation::FlushData)};
        };
        const QList<int> expected{flushes, fileSystemFlushes, writeBackWaits, dataFlushes};
        QCOMPARE(counts(), expected);
        // Nothing new to flush a second time.
        QVERIFY(run.Finish().isEmpty());
        QCOMPARE(counts(), expected);
        QCOMPARE(Listing(folder.path()), QStringList({"a.wav", "b.wav", "stream.pcm"}));
    }

    // Where the file system keeps no modes of its own, a replaced file
    // keeps the default mode instead of failing.
    void refusedPermissionsKeepTheDefault_data()
    {
        QTest::addColumn<int>("errorNumber");
        // These three errors mean that modes cannot be set there, and the write goes on. An EIO
        // from the same operation does fail the write, as a row of faultKeepsEarlierFile_data
        // shows.
        QTest::newRow("not implemented (fusefat)") << ENOSYS;
        QTest::newRow("not permitted") << EPERM;
        QTest::newRow("not supported") << EOPNOTSUPP;
    }
    void refusedPermissionsKeepTheDefault()
    {
        QFETCH(int, errorNumber);
        QTemporaryDir folder;
        const QString path = folder.filePath("shared.wav");
        Put(path, "old");
        // Owner-only access, 0600, differs from the default under the common masks: with a mask of
        // 022 the new file must end up as 0644.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        FaultyFileSystem files;
        files.Fail(FileOperation::SetPermissions, errorNumber);
        WriteRun run(Durability::Run, files);
        BankFile bank = OpenStream(folder.path(), SineSamples(4));
        QVERIFY(WriteWaveFile(path, bank, 8, 44100, run));
        QVERIFY(run.Finish().isEmpty());
        QCOMPARE(Contents(path), ExpectedWave(SineSamples(4), 44100));
        // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
        // once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat status{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The 07777 strips the file type from st_mode and leaves the permission bits.
        QCOMPARE(status.st_mode & 07777, 0666 & ~mask);
    }

    void failedFlushNamesItsFiles_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("lasting");
        // Flush calls: the folder's after the file system's, then one per
        // file in the order written while the writer looks for the culprits.
        QTest::newRow("the file system's flush fails")
            << FileSystemType::Btrfs << int(FileOperation::FlushFileSystem) << 1 << false;
        QTest::newRow("the folder's flush fails") << FileSystemType::Btrfs << int(FileOperation::Flush) << 1 << false;
        // Lasting, because there is one wait per file: a single fault would put the blame on the
        // first file alone.
        QTest::newRow("own files: every wait fails")
            << FileSystemType::Ext4 << int(FileOperation::WaitForWriteBack) << 1 << true;
        QTest::newRow("own files: the folder's flush fails")
            << FileSystemType::Ext4 << int(FileOperation::Flush) << 1 << false;
        QTest::newRow("each file: every flush fails")
            << FileSystemType::Fuse << int(FileOperation::FlushData) << 1 << true;
        // A file flushed on its own is opened again for it; if that fails, it cannot be known to
        // be on the disk and is reported like a failed flush.
        QTest::newRow("each file: reopening fails")
            << FileSystemType::Fuse << int(FileOperation::OpenExisting) << 1 << true;
        QTest::newRow("each file: the folder's flush fails")
            << FileSystemType::Fuse << int(FileOperation::Flush) << 1 << false;
    }
    // Every file is named once, in the order written, a name written twice
    // too.
    void failedFlushNamesItsFiles()
    {
        QFETCH(qint64, type);
        QFETCH(int, operation);
        QFETCH(int, call);
        QFETCH(bool, lasting);
        const QStringList named{"a.wav", "b.wav", "c.wav"};
        QTemporaryDir folder;
        FaultyFileSystem files;
        files.AnswerType(type);
        WriteRun run(Durability::Run, files);
        // Set after the run was made, and still effective, because the run uses this same object
        // for its operations.
        files.Fail(FileOperation(operation), EIO, call, lasting);
        for (const char* name : {"a.wav", "b.wav", "c.wav", "a.wav"}) {
            BankFile bank = OpenStream(folder.path(), SineSamples(10));
            // The writes themselves must succeed in every row. A failed flush is not told by
            // WriteWaveFile in a Durability::Run but is kept for Finish.
            QVERIFY(WriteWaveFile(folder.filePath(name), bank, 20, 44100, run));
        }
        // Built from the three distinct names, so the second a.wav must neither add a fourth error
        // nor move the first one.
        QStringList expected;
        for (const QString& name : named)
            expected << QDir::toNativeSeparators(folder.filePath(name))
                    + ": cannot be written: the disk reported an input/output error";
        QStringList reported;
        for (const Error& failure : run.Finish())
            reported << failure.text();
        QCOMPARE(reported, expected);
    }

    void failedFlushFindsTheFileItFailedOn()
    {
        // Each file flushed on its own tells which one the disk failed.
        QTemporaryDir folder;
        FaultyFileSystem files;
        files.AnswerType(FileSystemType::Btrfs);
        files.Fail(FileOperation::FlushFileSystem, EIO);
        // Here the search for the culprit finds one: the flush of a.wav succeeds, that of b.wav
        // fails, and c.wav's succeeds again. The report must then shrink to b.wav.
        files.Fail(FileOperation::Flush, EIO, 2);  // a.wav's, then b.wav's
        WriteRun run(Durability::Run, files);
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            BankFile bank = OpenStream(folder.path(), SineSamples(10));
            QVERIFY(WriteWaveFile(folder.filePath(name), bank, 20, 44100, run));
        }
        const QList<Error> failures = run.Finish();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].text(),
                 QDir::toNativeSeparators(folder.filePath("b.wav"))
                     + ": cannot be written: the disk reported an input/output error");
    }

    void folderRemovedDuringTheRun()
    {
        // The run keeps its folder open; removed and made again, it is the
        // new folder that takes the next file, and a folder just removed
        // is told as missing. A file that cannot begin consumes nothing.
        QTemporaryDir folder;
        const QString output = folder.filePath("wav");
        QVERIFY(QDir().mkdir(output));
        WriteRun run(Durability::Run);
        // The one stream of 60 bytes serves all three writes, so each takes up where the last
        // successful one stopped.
        BankFile bank = OpenStream(folder.path(), SineSamples(30));
        QVERIFY(WriteWaveFile(output + "/a.wav", bank, 20, 44100, run));
        QVERIFY(QDir(output).removeRecursively());
        const auto missing = WriteWaveFile(output + "/b.wav", bank, 20, 44100, run);
        QVERIFY(!missing);
        QCOMPARE(missing.error().what, "cannot be written: the folder does not exist");
        QVERIFY(QDir().mkdir(output));
        QVERIFY(WriteWaveFile(output + "/c.wav", bank, 20, 44100, run));
        // a.wav went away with the first folder, and that must not count as a failure to flush.
        QVERIFY(run.Finish().isEmpty());
        QCOMPARE(Listing(output), QStringList({"c.wav"}));
        // a.wav took bytes 0 to 19 and the refused b.wav none, so c.wav holds bytes 20 to 39. Had
        // the refused write consumed its share, these would be bytes 40 to 59.
        QCOMPARE(Contents(output + "/c.wav"), ExpectedWave(SineSamples(30).mid(20, 20), 44100));
    }

    // A run that was killed leaves a hidden temporary file at worst; the
    // next run into the folder removes it, but never one a live run holds,
    // nor a file of the user's that merely looks similar.
    void leftoversAreRemoved()
    {
        QTemporaryDir folder;
        const QByteArray leftover = TemporaryName();
        const QByteArray live = TemporaryName();
        Put(folder.filePath(QString::fromLatin1(leftover)), "half a file");
        Put(folder.filePath(QString::fromLatin1(live)), "being written");
        Put(folder.filePath(".veltrane-notes.part"), "mine");
        // A third temporary name, this time a dangling link. It is not among the names expected to
        // stay.
        QVERIFY(QFile::link(folder.filePath("nowhere"), folder.filePath(QString::fromLatin1(TemporaryName()))));
        const int holder = ::open(QFile::encodeName(folder.filePath(QString::fromLatin1(live))).constData(), O_RDONLY);
        QVERIFY(holder >= 0);
        // A flock lock belongs to the opened file, not to the process, so the writer meets it even
        // though the test holds it in the same process. LOCK_NB makes a lock that cannot be had
        // fail the test instead of stalling it.
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

        BankFile bank = OpenStream(folder.path(), SineSamples(10));
        QVERIFY(WriteWaveFile(folder.filePath("new.wav"), bank, 20, 44100));
        ::close(holder);
        QStringList kept{".veltrane-notes.part", QString::fromLatin1(live), "new.wav", "stream.pcm"};
        // The live name comes from TemporaryName, so its place among the others is not fixed here;
        // sorting brings the list into the listing's order.
        kept.sort();
        QCOMPARE(Listing(folder.path()), kept);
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
        // Looked up on the PATH, and the test is skipped rather than failed where the tool is
        // absent.
        const QString sox = QStandardPaths::findExecutable("sox");
        if (sox.isEmpty())
            QSKIP("sox is not installed");

        QTemporaryDir folder;
        const QByteArray data = SineSamples(samples, 440, rate);
        BankFile bank = OpenStream(folder.path(), data);
        const QString path = folder.filePath("tone.wav");
        QVERIFY(WriteWaveFile(path, bank, int(data.size()), rate));

        // A run that fails or takes over 60 seconds returns a marked text with sox's error output,
        // so the comparison that follows fails and shows the reason.
        const auto run = [&](const QStringList& arguments) {
            QProcess process;
            process.start(sox, arguments);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                return QByteArray("<sox failed: ") + process.readAllStandardError() + ">";
            return process.readAllStandardOutput();
        };
        // Each option asks for one header field: channels, bits, encoding, rate and number of
        // samples. The answers end in a line break, hence trimmed().
        QCOMPARE(run({"--i", "-c", path}).trimmed(), QByteArray("1"));
        QCOMPARE(run({"--i", "-b", path}).trimmed(), QByteArray("16"));
        QCOMPARE(run({"--i", "-e", path}).trimmed(), QByteArray("Signed Integer PCM"));
        QCOMPARE(run({"--i", "-r", path}).trimmed(), QByteArray::number(rate));
        QCOMPARE(run({"--i", "-s", path}).trimmed(), QByteArray::number(samples));
        // sox decodes the samples to what the bank held, big-endian again.
        const QByteArray decoded = run({path, "-t", "raw", "-e", "signed", "-b", "16", "-B", "-"});
        // The size comes first because QCOMPARE prints both numbers, while the check of the
        // content only says that it differs.
        QCOMPARE(decoded.size(), data.size());
        QVERIFY(decoded == data);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWaveWriter)
#include "test_wave_writer.moc"
