/*
 * Feeds stored and generated inputs to the check functions and fails when one of them returns a
 * non-empty list of breaches. Where a test has a _data twin, Qt Test runs the twin first and then
 * the test once per row, handing values over by column name. The corpus tests read files below one
 * fixed root, while the others build their input in memory or work in a temporary folder of their
 * own. The later tests turn on the helpers themselves: they plant one known difference or one
 * known layout at a time and expect exactly that result, so that an empty list from the checks
 * carries weight.
 */
#include "bank_builder.h"
#include "bank_check.h"
#include "bank_model.h"
#include "batch_check.h"
#include "batch_input.h"
#include "folder_check.h"
#include "folder_compare.h"
#include "folder_input.h"
#include "fuzz_input.h"
#include "fuzz_seeds.h"
#include "tree_snapshot.h"

#include "wave/wave_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The macro must expand to a string literal, because it is joined to the slash at compile time.
// Nothing here tests that the folder exists; a missing one lists no files, which replay_data
// treats as a failure.
QDir CorpusFolder(const QString& target)
{
    return QDir(QStringLiteral(VELTRANE_FUZZ_CORPUS "/") + target);
}

// The checks each fuzz target makes of its inputs.
QStringList CheckInput(const QString& target, const QByteArray& bytes)
{
    // A target is matched by its exact name, and one that matches neither branch falls through to
    // the bank checks. A new target with its own input format needs a branch here, or its files
    // would be read as banks.
    if (target == u"folder")
        return CheckFolderBytes(bytes);
    if (target == u"batch")
        return CheckBatchBytes(bytes);
    return CheckBankBytes(bytes);
}

// Gives empty bytes for a file that cannot be opened, the same as for an empty file, so a caller
// that must tell the two apart has to test for the file first.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `length` bytes of data that differ from byte to byte, so a shifted or
// swapped stretch shows in the files.
QByteArray Pattern(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // The factor 7 is odd, so i * 7 runs through all 256 byte values before it repeats, and i /
    // 251 breaks that period: byte 0 is 0, while byte 256 is 1792 + 1, which the mask turns into
    // 1.
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The length counts bytes, not 16-bit samples, so an odd length leaves half a sample at the end.
// Only the name and the length vary between the large banks.
BankBuilder::Sample Long(const QByteArray& name, qsizetype length)
{
    return BankBuilder::Sample{name, 1, 44100, Pattern(length), std::nullopt};
}

// Ends the whole run on failure, since a QVERIFY in a helper would return from the helper alone
// and let the test go on with a missing file. The file is closed on return, so a comparison that
// follows sees all its bytes.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

// Replays the fuzzing corpus, seeds and past findings alike, through the
// same checks the fuzzer makes, and checks those checks themselves.
class TestFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const SeedCorpus& corpus : SeedCorpora()) {
            const QDir folder = CorpusFolder(corpus.target);
            // The rows come from the disk and not from the seed list, so a finding dropped into
            // the folder is replayed without a change here. Hidden files are listed too, and an
            // empty folder fails instead of passing with nothing replayed.
            const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            QVERIFY2(!files.isEmpty(), qPrintable(folder.path() + " holds no corpus"));
            for (const QFileInfo& file : files)
                QTest::addRow("%s/%s", qPrintable(corpus.target), qPrintable(file.fileName()))
                    << corpus.target << file.filePath();
        }
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The target chooses the checks, so the same bytes could pass in one corpus folder and
        // fail in another.
        const QStringList breaches = CheckInput(target, file.readAll());
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join('\n')));
    }

    // The committed seeds are what the generator makes, so a change to the
    // bank builder or the seeds shows here until the corpus is made again.
    void seedsMatchGenerator_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        // Goes from the seeds to the files and not back, so further files in a corpus folder, such
        // as findings, are no mismatch.
        for (const SeedCorpus& corpus : SeedCorpora()) {
            for (const FuzzSeed& seed : corpus.seeds)
                QTest::addRow("%s/%s", qPrintable(corpus.target), qPrintable(seed.name))
                    << CorpusFolder(corpus.target).filePath(seed.name) << seed.bytes;
        }
    }

    void seedsMatchGenerator()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        // Existence is tested first because Contents gives empty bytes for a missing file, which
        // would equal an empty seed.
        QVERIFY2(QFile::exists(path), qPrintable(path + " is missing; run make-fuzz-corpus"));
        QVERIFY2(Contents(path) == bytes, qPrintable(path + " differs from its seed; run make-fuzz-corpus"));
    }

    // Banks too large for the fuzzer's inputs, at the boundaries of the
    // reader's 256 KiB buffer and of the writer's chunks, through the same checks.
    void largeBanksAcrossBufferBoundaries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        constexpr qsizetype ReadBuffer = 256 * 1024;
        // Where the first sample's data starts in a bank of one entry: 36 bytes of header, 24 for
        // the directory entry and 42 for the record header make 102. Each further entry moves the
        // data on by 24.
        constexpr qsizetype FirstData = 36 + 24 + 42;
        // The sample has 262144 - 102 = 262042 bytes, so the bank is exactly one buffer long and
        // the next read finds the end of the input.
        QTest::newRow("data ends with the read buffer") << BankBuilder().Add(Long("A", ReadBuffer - FirstData)).Bytes();
        // With two entries the data of A starts at 126 and, being 261998 bytes long, ends at
        // 262124. The 42-byte record header of B then has 20 bytes before the buffer boundary at
        // 262144 and 22 after it.
        const BankBuilder straddling =
            BankBuilder().Add(Long("A", ReadBuffer - FirstData - 24 - 20)).Add(Long("B", 10));
        QTest::newRow("record header across the read buffer") << straddling.Bytes();
        // The 44 bytes taken off are the WAV header, so header and data together come to exactly
        // one chunk.
        QTest::newRow("one full write chunk") << BankBuilder().Add(Long("A", WaveChunkSize - 44)).Bytes();
        // The WAV data runs just past the chunk and has a byte without a partner. B follows to
        // show that the reader still finds the next record after that odd length.
        QTest::newRow("odd length past one chunk")
            << BankBuilder().Add(Long("A", WaveChunkSize - 44 + 3)).Add(Long("B", 5)).Bytes();
        QTest::newRow("two chunks and more") << BankBuilder().Add(Long("A", 2 * WaveChunkSize + 1)).Bytes();
        // A is whole and B is cut. The data of B starts at 36 + 48 + 42 + 100 + 42 = 268, so
        // 399732 of its 600000 bytes are left, and the cut lies beyond the first read buffer.
        QTest::newRow("cut inside a long sample")
            << BankBuilder().Add(Long("A", 100)).Add(Long("B", 600000)).Bytes().left(400000);
    }

    void largeBanksAcrossBufferBoundaries()
    {
        QFETCH(QByteArray, bytes);
        const QStringList breaches = CheckBankBytes(bytes);
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join('\n')));
    }

    // The model the checks trust reads the builder's layout as the builder meant it.
    void modelFollowsBuilderLayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("headerRead");
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("records");
        QTest::addColumn<qint64>("lastDataStart");
        QTest::addColumn<int>("lastDataLength");

        // Three samples of 4, 2 and 3 bytes, so each record can be told by its length and the last
        // one is odd. The rows below that damage this bank work on copies, which keeps the offsets
        // asked of it valid.
        BankBuilder three;
        three.Add("A", 0, 44100, BigEndianSamples({1, 2}))
            .Add("B", 1, 8000, BigEndianSamples({3}))
            .Add("C", 2, 22050, QByteArray("\x01\x02\x03", 3));
        const QByteArray whole = three.Bytes();
        QTest::newRow("whole") << whole << true << 3 << 3 << 3 << three.DataStart(2) << 3;
        // One byte short is enough to drop the last record altogether, so the last one expected is
        // B with its 2 bytes. The directory is untouched and still gives three entries.
        QTest::newRow("cut in the last data")
            << whole.left(whole.size() - 1) << true << 3 << 3 << 2 << three.DataStart(1) << 2;
        // 30 bytes hold one whole directory entry of 24 and 6 bytes of the next. The count
        // announced by the header stays 3, but one entry is read and no record.
        QTest::newRow("cut in the directory")
            << whole.left(three.DirectoryStart() + 30) << true << 3 << 1 << 0 << qint64(0) << 0;
        // The header needs all its 36 bytes; with 35 nothing is read from it, not even the count.
        QTest::newRow("header cut") << whole.left(35) << false << 0 << 0 << 0 << qint64(0) << 0;
        QTest::newRow("high bit") << BankBuilder(three).RawDirectoryLengthField(0x8000).Bytes() << false << 0 << 0 << 0
                                  << qint64(0) << 0;
        // The entry count is the directory length divided by 24 and rounded down: 60 / 24 gives 2,
        // with 12 bytes over. The expected offset comes from a builder given the same length.
        QTest::newRow("D = 60 gives 2") << BankBuilder().Add("A").Add("B").DirectoryLength(60).Bytes() << true << 2 << 2
                                        << 2 << BankBuilder().Add("A").Add("B").DirectoryLength(60).DataStart(1) << 0;
        // Record 1 then consumes no data, so record 2 is read two bytes early
        // and its length comes out far beyond the file.
        QTest::newRow("short record") << BankBuilder(three).RecordLength(1, 20).Bytes() << true << 3 << 3 << 2
                                      << three.DataStart(1) << -14;
        // A length close to the largest signed 32-bit value must not wrap when it is added to an
        // offset. The first record already reaches beyond the file, so no record is expected.
        QTest::newRow("record length 2^31 - 2")
            << BankBuilder(three).RecordLength(0, 2147483646u).Bytes() << true << 3 << 3 << 0 << qint64(0) << 0;
    }

    void modelFollowsBuilderLayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, headerRead);
        QFETCH(int, entryCount);
        QFETCH(int, entries);
        QFETCH(int, records);
        QFETCH(qint64, lastDataStart);
        QFETCH(int, lastDataLength);
        const BankModel model = ModelBank(bytes);
        QCOMPARE(model.HeaderRead(), headerRead);
        QCOMPARE(model.entryCount, entryCount);
        QCOMPARE(model.entries.size(), entries);
        QCOMPARE(model.records.size(), records);
        // Rows without records carry zeros for the last two columns; these are not compared, as
        // last() must not be called on an empty list.
        if (records > 0) {
            QCOMPARE(model.records.last().dataStart, lastDataStart);
            QCOMPARE(model.records.last().dataLength, lastDataLength);
        }
    }

    void modelWaveSwapsAndDropsTheUnpairedByte()
    {
        const QByteArray bank = BankBuilder().Add(BankBuilder::Sample{"A", 0, 22050, "\x12\x34\x56", {}}).Bytes();
        const BankModel model = ModelBank(bank);
        QCOMPARE(model.records.size(), 1);
        const QByteArray wave = ModelWave(bank, model.records[0]);
        // The 44-byte header and one 16-bit sample. Of the three data bytes 12 34 56 the first two
        // are swapped to 34 12 and the third is dropped, so the data length at offset 40 is 2.
        QCOMPARE(wave.size(), 46);
        // The RIFF size leaves out its own first 8 bytes: 46 - 8 = 38, or 0x26. Lengths are passed
        // to QByteArray here because the literals hold zero bytes, at which it would otherwise
        // stop.
        QCOMPARE(wave.left(8), QByteArray("RIFF\x26\0\0\0", 8));
        // The sample rate 22050 is 0x5622 and the byte rate, at two bytes a sample, is 44100 or
        // 0xAC44, both with the low byte first.
        QCOMPARE(wave.mid(24, 8), QByteArray("\x22\x56\0\0\x44\xAC\0\0", 8));
        QCOMPARE(wave.mid(40), QByteArray("\x02\0\0\0\x34\x12", 6));
    }

    // Each kind of difference a run could leave in a folder is reported.
    void compareFolderReportsEveryDifference_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("report");
        QTest::newRow("a changed byte") << "change" << "they part at byte 3";
        QTest::newRow("a missing file") << "remove" << "a.wav is missing";
        QTest::newRow("a stray temporary file") << "temporary" << "unexpected file";
        QTest::newRow("a hidden file") << "hidden" << "unexpected file";
        QTest::newRow("a folder") << "folder" << "unexpected folder";
        QTest::newRow("a link in place of a file") << "link" << "is not a plain file";
    }

    void compareFolderReportsEveryDifference()
    {
        QFETCH(QString, change);
        QFETCH(QString, report);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        const QMap<QString, QByteArray> expected{{"a.wav", "abcdef"}, {"b.wav", "xyz"}};
        Put(dir.filePath("a.wav"), "abcdef");
        Put(dir.filePath("b.wav"), "xyz");
        // The untouched folder must compare equal first, so that the breach found later can only
        // come from the change made below.
        QVERIFY(CompareFolder(root.path(), expected).isEmpty());

        if (change == "change")
            Put(dir.filePath("a.wav"), "abcXef");
        else if (change == "remove")
            QVERIFY(QFile::remove(dir.filePath("a.wav")));
        else if (change == "temporary")
            Put(dir.filePath("a.wav.Xk3q9Z"), "ab");
        else if (change == "hidden")
            Put(dir.filePath(".wav"), "");
        else if (change == "folder")
            QVERIFY(dir.mkdir("c.wav"));
        else if (change == "link")
            QVERIFY(QFile::remove(dir.filePath("b.wav")) && QFile::link(dir.filePath("a.wav"), dir.filePath("b.wav")));
        // Exactly one breach is wanted, so the link in place of b.wav must not also be reported
        // for its differing bytes. A row whose keyword matches no branch changes nothing and fails
        // here.
        const QStringList breaches = CompareFolder(root.path(), expected);
        QCOMPARE(breaches.size(), 1);
        QVERIFY2(breaches.first().contains(report), qPrintable(breaches.first()));
    }

    // Each kind of change a command could make below its work folder is reported.
    void compareTreesReportsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("report");
        QTest::newRow("a changed file") << "change" << "the file a/x.wav is not as expected";
        QTest::newRow("a removed file") << "remove" << "the file a/x.wav is missing";
        QTest::newRow("a new file deep down") << "add" << "unexpected file a/b/y.wav";
        QTest::newRow("a new hidden file") << "hidden" << "unexpected file a/.x.wav.Ab12Cd";
        QTest::newRow("a new folder") << "folder" << "unexpected folder c";
        QTest::newRow("a link turned elsewhere") << "link" << "the link l is not as expected";
    }

    void compareTreesReportsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, report);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        QVERIFY(dir.mkpath("a/b"));
        Put(dir.filePath("a/x.wav"), "abc");
        // The link goes to a file inside the tree, so following it would not fail but would count
        // the file twice. The link row later points it at the folder a, which must not be walked a
        // second time either.
        QVERIFY(QFile::link("a/x.wav", dir.filePath("l")));
        const TreeSnapshot before = SnapshotTree(root.path());
        QVERIFY(CompareTrees(SnapshotTree(root.path()), before).isEmpty());

        if (change == "change")
            Put(dir.filePath("a/x.wav"), "abd");
        else if (change == "remove")
            QVERIFY(QFile::remove(dir.filePath("a/x.wav")));
        else if (change == "add")
            Put(dir.filePath("a/b/y.wav"), "");
        else if (change == "hidden")
            Put(dir.filePath("a/.x.wav.Ab12Cd"), "ab");
        else if (change == "folder")
            QVERIFY(dir.mkdir("c"));
        else if (change == "link")
            QVERIFY(QFile::remove(dir.filePath("l")) && QFile::link("a", dir.filePath("l")));
        // The whole list is compared, not just searched for the text, so a change may not cause a
        // second report. The changed file keeps its length, abc to abd, which means that the bytes
        // themselves have to be compared.
        const QStringList breaches = CompareTrees(SnapshotTree(root.path()), before);
        QCOMPARE(breaches, QStringList{report});
        // The same new folder must pass once it is named as tolerated.
        if (change == "folder")
            QVERIFY(CompareTrees(SnapshotTree(root.path()), before, {"c"}).isEmpty());
    }

    // Whatever the fuzzer writes, the command line stays inside the work folder.
    void batchInputStaysInside_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("argument");
        // Slashes at the start of a path are dropped, also after the equals sign of an option, and
        // each pair of dots becomes two underscores. Pairs are taken from the left, so three dots
        // leave one.
        QTest::newRow("an absolute path") << QByteArray("//etc/passwd") << "etc/passwd";
        QTest::newRow("an absolute output folder") << QByteArray("--output=/tmp/x") << "--output=tmp/x";
        QTest::newRow("a way up") << QByteArray("a/../../b") << "a/__/__/b";
        QTest::newRow("a way up after a leading slash") << QByteArray("/../x") << "__/x";
        QTest::newRow("three dots") << QByteArray("...") << "__.";
        QTest::newRow("a NUL") << QByteArray("a\0b", 3) << "a_b";
        QTest::newRow("an option as it is") << QByteArray("--no-sequence") << "--no-sequence";
    }

    void batchInputStaysInside()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, argument);
        // The first part of the input holds the arguments, one to a line, and each further part is
        // a bank. The leading --list shows that the line under test does not disturb its
        // neighbour.
        const BatchInput input = DecodeBatchInput(JoinFuzzInput({"--list\n" + line, "bank one", "bank two"}));
        QCOMPARE(input.arguments, (QStringList{"--list", argument}));
        QCOMPARE(input.banks, (QList<QByteArray>{"bank one", "bank two"}));
    }

    // The folder an input describes: names, markers, links and clashes.
    void folderInputDescribesTheFolder()
    {
        // The first part encodes the actions and the eight after it describe one entry each: @
        // marks a link, # a folder, and the text up to the line break is the name.
        const QByteArray input = JoinFuzzInput({EncodeFolderActions(0x05, FolderInput::Search::Spaces, "  "),
                                                "@Early.pcm\n", "A.pcm\nbytes of A", "@L.pcm\n", "#D.pcm\nlost",
                                                "A.pcm\nclash", "no line break", "a/b\n", ".\n"});
        const FolderInput folder = DecodeFolderInput(input);
        QCOMPARE(folder.selectedRows, std::uint8_t(0x05));
        QCOMPARE(folder.search, FolderInput::Search::Spaces);
        QCOMPARE(folder.searchBytes, QByteArray("  "));
        // The input is meant to fill the folder to its limit, so another limit needs as many parts
        // above and as many rows below.
        QCOMPARE(folder.entries.size(), FolderInputMaxEntries);
        using Kind = FolderEntry::Kind;
        // A link takes the file before it as its target, so Early.pcm, with none before it,
        // dangles and L.pcm gets the bytes of A.pcm. Bytes given for a folder are lost. Numbers in
        // made-up names are positions counted from 1: the second A.pcm is entry 5 and becomes
        // 5A.pcm, and the unusable name of entry 8 becomes bank8.pcm.
        const QList<std::tuple<Kind, QString, QByteArray, QString>> wanted{
            {Kind::DanglingLink, "Early.pcm", {}, "no such bank"},
            {Kind::File, "A.pcm", "bytes of A", {}},
            {Kind::Link, "L.pcm", "bytes of A", "A.pcm"},
            {Kind::Folder, "D.pcm", {}, {}},
            {Kind::File, "5A.pcm", "clash", {}},
            {Kind::File, "bank6.pcm", "no line break", {}},
            {Kind::File, "a_b", {}, {}},
            {Kind::File, "bank8.pcm", {}, {}},
        };
        for (int k = 0; k < wanted.size(); ++k) {
            const FolderEntry& entry = folder.entries[k];
            QCOMPARE(std::tuple(entry.kind, entry.name, entry.bytes, entry.linkTarget), wanted[k]);
        }
    }
};

// Needs a core application but no display. The .moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"
