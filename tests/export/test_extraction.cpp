/*
 * Runs the PCM bank extraction end to end in a temporary folder and checks the result it returns,
 * the notifications it sends and the bytes it leaves on disk. A test writes a bank with
 * BankBuilder, usually extracts it through the Extract helper, then compares the output folder
 * with waves or fake encodings worked out separately. The helper keeps a running sample count and
 * a list of notifications; both last over several extractions within a test and are reset by init.
 * The disk-full and kill tests extract in a child process, so what they learn comes back as a text
 * report or from the files left behind.
 */
#include "bank_builder.h"
#include "child_process.h"
#include "encode/encode_pool.h"
#include "export/extraction.h"
#include "export/wave_names.h"
#include "fake_encoding.h"
#include "faulty_file_system.h"
#include "wave/wave_header.h"
#include "wave/wave_writer.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace {

// One call of the notify callback, kept as a plain value so that a whole list of them can be
// compared with the expected one in a single step.
struct Notification {
    QString bankText;
    int k = 0;
    int n = 0;
    std::int32_t progressDone = 0;  // as the notification saw it

    bool operator==(const Notification&) const = default;
};

// Turns the list into the text shown when a comparison fails, for example "RAM2.PCM 1/2 done 41;
// RAM2.PCM 2/2 done 42".
QString Describe(const QList<Notification>& notifications)
{
    QStringList lines;
    for (const auto& n : notifications)
        lines << QStringLiteral("%1 %2/%3 done %4").arg(n.bankText).arg(n.k).arg(n.n).arg(n.progressDone);
    return lines.join("; ");
}

}  // namespace

// Qt Test calls the private slots by itself: init before every test function and again before
// every data row, and a slot ending in _data first, to supply the rows of the test it is named
// after.
class TestExtraction : public QObject {
    Q_OBJECT

private:
    // Optional so that init can replace it: emplace destroys the earlier QTemporaryDir, which
    // removes its folder with everything in it, and makes a new one.
    std::optional<QTemporaryDir> root;
    QString pcmFolder;
    QString programFolder;
    QString output;
    // Samples begun so far, summed over the Extract calls of a test. A test may set it first, as
    // if earlier banks had been counted.
    std::int32_t progressDone = 0;
    QList<Notification> notifications;

    // Shorthand for exports that need no options beyond a write run. A null run is passed on as it
    // is.
    ExtractionResult Extract(const QString& bankText, bool includeSequence = false, bool includeBankName = false,
                             WriteRun* run = nullptr)
    {
        return Extract(bankText, NameChoices{includeSequence, includeBankName}, {.run = run});
    }

    // The samples begun are counted on over the banks extracted, as a run counts them.
    ExtractionResult Extract(const QString& bankText, const NameChoices& names, ExtractionOptions options)
    {
        // Taken before the export, since progressDone moves on only after it returns. The k-th
        // notification of this bank is therefore recorded as before + k. Any notify the caller put
        // in options is replaced; options is a copy, so the caller's own object stays as it was
        // and can be used again.
        const std::int32_t before = progressDone;
        options.notify = [this, before](const QString& text, int k, int n) {
            notifications.append({text, k, n, before + k});
        };
        const auto result = ExtractPcmToWave(pcmFolder, bankText, output, names, options);
        // Added whether or not the bank failed, so samples begun before a failure still count.
        progressDone += result.samplesStarted;
        return result;
    }

    QString OutputFile(const QString& name) const { return QDir(output).filePath(name); }

    // Three samples of different lengths and rates, named as given.
    static BankBuilder ThreeSamples(const QByteArray& first, const QByteArray& second, const QByteArray& third)
    {
        // The numbers 7, 0 and 255 are out of order on purpose of the checks: bank order differs
        // from the sorted order of numbered file names, and 7 and 0 are padded to two digits while
        // 255 keeps its three.
        BankBuilder builder;
        builder.Add(first, 7, 44100, SineSamples(600));
        builder.Add(second, 0, 22050, BigEndianSamples({0x1234, -1, 5}));
        builder.Add(third, 255, 32000, SineSamples(1501, 220, 32000));
        return builder;
    }

private slots:
    void init()
    {
        InitWaveHeader();
        // A fresh root for each test or row, so that no file of an earlier one can show up in a
        // listing.
        root.emplace();
        pcmFolder = root->filePath("pcm");
        programFolder = root->filePath("program");
        // A failed check in init makes Qt Test skip the test function, so no test runs without its
        // folders.
        QVERIFY(QDir().mkpath(pcmFolder));
        QVERIFY(QDir().mkpath(programFolder));
        // Only works out the path. The folder itself is left for the extraction to make, which
        // emptyBankMakesTheFolderOnly relies on.
        output = OutputFolder(programFolder);
        progressDone = 0;
        notifications.clear();
    }

    // Covers how names become file names as well as the data: "A/B:C" turns into "A_B_C", as slash
    // and colon cannot stand in it, and "  Pad  " loses the spaces at both ends.
    void writesEverySample()
    {
        BankBuilder builder = ThreeSamples("Strings", "A/B:C", "  Pad  ");
        builder.Write(pcmFolder, "RAM1.PCM");
        const auto result = Extract("RAM1.PCM", true, true);
        // The message may be evaluated even when the check passes, so it must not read through an
        // empty failure; hence the conditional.
        QVERIFY2(!result.failure, qPrintable(result.failure ? result.failure->text() : QString()));
        QCOMPARE(result.filesWritten, 3);
        QVERIFY(result.skipped.isEmpty());
        QCOMPARE(Listing(output),
                 QStringList({"RAM1.PCM_00_A_B_C.wav", "RAM1.PCM_07_Strings.wav", "RAM1.PCM_255_Pad.wav"}));
        QCOMPARE(Contents(OutputFile("RAM1.PCM_07_Strings.wav")), ExpectedWave(SineSamples(600), 44100));
        QCOMPARE(Contents(OutputFile("RAM1.PCM_00_A_B_C.wav")), ExpectedWave(BigEndianSamples({0x1234, -1, 5}), 22050));
        QCOMPARE(Contents(OutputFile("RAM1.PCM_255_Pad.wav")), ExpectedWave(SineSamples(1501, 220, 32000), 32000));
    }

    // The third sample has an empty name, so its file is named by the prefixes alone: "255_.wav",
    // "RAM1.PCM_.wav", or just ".wav" with neither. The last begins with a dot and is still
    // expected, so Listing has to report hidden files too.
    void prefixes_data()
    {
        QTest::addColumn<bool>("includeSequence");
        QTest::addColumn<bool>("includeBankName");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("both") << true << true
                              << QStringList({"RAM1.PCM_00_Bass.wav", "RAM1.PCM_07_Strings.wav", "RAM1.PCM_255_.wav"});
        QTest::newRow("sequence") << true << false << QStringList({"00_Bass.wav", "07_Strings.wav", "255_.wav"});
        QTest::newRow("bank name") << false << true
                                   << QStringList({"RAM1.PCM_.wav", "RAM1.PCM_Bass.wav", "RAM1.PCM_Strings.wav"});
        QTest::newRow("neither") << false << false << QStringList({".wav", "Bass.wav", "Strings.wav"});
    }
    void prefixes()
    {
        QFETCH(bool, includeSequence);
        QFETCH(bool, includeBankName);
        QFETCH(QStringList, files);
        ThreeSamples("Strings", "Bass", "").Write(pcmFolder, "RAM1.PCM");
        const auto result = Extract("RAM1.PCM", includeSequence, includeBankName);
        QVERIFY(!result.failure);
        QCOMPARE(result.filesWritten, 3);
        QCOMPARE(Listing(output), files);
    }

    // Without prefixes, equal names meet in one file and the later sample wins, both across banks
    // ("Piano 1") and within one ("Twice"). filesWritten counts writes, not names: 2 + 3 writes
    // leave three files.
    void sameNamesReplaceEarlierFiles()
    {
        BankBuilder first;
        first.Add("Piano 1", 1, 44100, BigEndianSamples({1, 1}));
        first.Add("Organ", 2, 44100, BigEndianSamples({2}));
        first.Write(pcmFolder, "A.PCM");
        BankBuilder second;
        second.Add("Piano 1", 5, 22050, BigEndianSamples({3, 3, 3}));
        second.Add("Twice", 6, 44100, BigEndianSamples({4}));
        second.Add("Twice", 7, 11025, BigEndianSamples({5, 5}));
        second.Write(pcmFolder, "B.PCM");

        QCOMPARE(Extract("A.PCM").filesWritten, 2);
        QCOMPARE(Extract("B.PCM").filesWritten, 3);
        QCOMPARE(Listing(output), QStringList({"Organ.wav", "Piano 1.wav", "Twice.wav"}));
        QCOMPARE(Contents(OutputFile("Piano 1.wav")), ExpectedWave(BigEndianSamples({3, 3, 3}), 22050));
        QCOMPARE(Contents(OutputFile("Twice.wav")), ExpectedWave(BigEndianSamples({5, 5}), 11025));
        QCOMPARE(progressDone, 5);
    }

    void emptyBankMakesTheFolderOnly()
    {
        BankBuilder().Write(pcmFolder, "EMPTY.PCM");
        // Proves that the folder found below was made by the extraction and not by init.
        QVERIFY(!QFileInfo::exists(output));
        const auto result = Extract("EMPTY.PCM", true, true);
        QVERIFY(!result.failure);
        QCOMPARE(result.filesWritten, 0);
        QVERIFY(QFileInfo(output).isDir());
        QVERIFY(Listing(output).isEmpty());
        QVERIFY(notifications.isEmpty());
        QCOMPARE(progressDone, 0);
    }

    void progressCountsAcrossBanks()
    {
        BankBuilder two;
        two.Add("a", 0, 44100, BigEndianSamples({1})).Add("b", 1, 44100, BigEndianSamples({2}));
        two.Write(pcmFolder, "RAM2.PCM");
        ThreeSamples("c", "d", "e").Write(pcmFolder, "RAM3.PCM");
        progressDone = 40;  // what earlier banks of the same command counted

        QVERIFY(!Extract("RAM2.PCM").failure);
        QVERIFY(!Extract("RAM3.PCM").failure);
        // The first bank starts from 40 and gives 41 and 42. Its two samples are then added, so
        // the second starts from 42 and gives 43 to 45, while k and n begin anew with the bank.
        const QList<Notification> expected = {{"RAM2.PCM", 1, 2, 41},
                                              {"RAM2.PCM", 2, 2, 42},
                                              {"RAM3.PCM", 1, 3, 43},
                                              {"RAM3.PCM", 2, 3, 44},
                                              {"RAM3.PCM", 3, 3, 45}};
        QVERIFY2(notifications == expected, qPrintable(Describe(notifications)));
        QCOMPARE(progressDone, 45);
    }

    void progressComesBeforeEachFile()
    {
        ThreeSamples("x", "y", "z").Write(pcmFolder, "RAM1.PCM");
        QStringList seen;
        // Calls the export directly, because Extract would put its own notify in place of this
        // one. The callback lists the folder at the moment it is told, so the k-th entry shows the
        // k - 1 files already complete.
        ExtractPcmToWave(pcmFolder, "RAM1.PCM", output, NameChoices{false, false},
                         {.notify = [&](const QString&, int, int) { seen << Listing(output).join(","); }});
        QCOMPARE(seen, QStringList({"", "x.wav", "x.wav,y.wav"}));
    }

    // In each row the file count follows from where the bank ends. The header and the directory
    // are read before any sample is begun, so a cut there gives no notification. A cut in the
    // second record gives two, as a sample is announced before its record header is read.
    void damagedBankKeepsWhatCameBefore_data()
    {
        QTest::addColumn<int>("cut");  // 0 header, 1 directory, 2 record header, 3 data, 4 last data
        QTest::addColumn<QStringList>("replaced");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("notified");
        QTest::newRow("inside the header") << 0 << QStringList() << "inside the 36-byte header" << 0;
        QTest::newRow("inside the directory") << 1 << QStringList() << "inside directory entry 2 of 3" << 0;
        QTest::newRow("inside a record header")
            << 2 << QStringList({"one.wav"}) << "inside the header of sample 2 of 3" << 2;
        QTest::newRow("inside a sample's data")
            << 3 << QStringList({"one.wav"}) << "inside the sample data meant for two.wav" << 2;
        QTest::newRow("inside the last sample's data")
            << 4 << QStringList({"one.wav", "two.wav"}) << "inside the sample data meant for three.wav" << 3;
    }
    void damagedBankKeepsWhatCameBefore()
    {
        QFETCH(int, cut);
        QFETCH(QStringList, replaced);
        QFETCH(QString, damage);
        QFETCH(int, notified);

        // An earlier export left files of the same names.
        BankBuilder earlier;
        // One value at 8000 Hz, unlike anything in the cut bank, so an old file and a replaced one
        // can be told apart by their bytes.
        earlier.Add("one", 0, 8000, BigEndianSamples({9}))
            .Add("two", 0, 8000, BigEndianSamples({9}))
            .Add("three", 0, 8000, BigEndianSamples({9}));
        earlier.Write(pcmFolder, "OLD.PCM");
        QCOMPARE(Extract("OLD.PCM").filesWritten, 3);
        // Drops the three notifications of the earlier export, so that the count below is the cut
        // bank's alone.
        notifications.clear();

        BankBuilder builder = ThreeSamples("one", "two", "three");
        // Indexed by the cut column, each offset falling inside the part the row names: byte 20 of
        // the 36-byte header, 10 bytes into the second 24-byte directory entry, 30 bytes into the
        // second record's header, 3 bytes into the 6 bytes of "two", and 1000 bytes into the data
        // of "three". A new row needs its offset added here.
        const qint64 cuts[] = {20, builder.DirectoryStart() + 24 + 10, builder.RecordStart(1) + 30,
                               builder.DataStart(1) + 3, builder.DataStart(2) + 1000};
        builder.Write(pcmFolder, "CUT.PCM", cuts[cut]);
        const auto result = Extract("CUT.PCM");

        QVERIFY(result.failure);
        QCOMPARE(result.failure->where, QStringLiteral("CUT.PCM"));
        // The message is checked at both ends: it opens with the byte at which the file really
        // ends and closes with the part being read at that point.
        QVERIFY2(
            result.failure->what.startsWith("the bank is damaged: the file ends at byte " + QString::number(cuts[cut])),
            qPrintable(result.failure->what));
        QVERIFY2(result.failure->what.endsWith(damage), qPrintable(result.failure->what));
        QCOMPARE(result.filesWritten, replaced.size());
        QCOMPARE(notifications.size(), notified);

        const QByteArray old = ExpectedWave(BigEndianSamples({9}), 8000);
        // Holds two waves for three names, as no row replaces "three.wav". A row that did would
        // need a third wave here, or the loop would read past the end.
        const QByteArray fresh[] = {ExpectedWave(SineSamples(600), 44100),
                                    ExpectedWave(BigEndianSamples({0x1234, -1, 5}), 22050)};
        const QStringList names = {"one.wav", "two.wav", "three.wav"};
        for (int k = 0; k < 3; ++k) {
            const bool isReplaced = replaced.contains(names[k]);
            QVERIFY2(Contents(OutputFile(names[k])) == (isReplaced ? fresh[k] : old), qPrintable(names[k]));
        }
        // Exactly the three names: a file broken off by the damage leaves neither a partial file
        // nor a temporary one.
        QCOMPARE(Listing(output), QStringList({"one.wav", "three.wav", "two.wav"}));
    }

    void bankThatCannotBeOpened()
    {
        const auto result = Extract("GONE.PCM");
        QVERIFY(result.failure);
        QCOMPARE(result.failure->where, QStringLiteral("GONE.PCM"));
        // Only the opening words are checked; what follows them is left open.
        QVERIFY2(result.failure->what.startsWith("cannot be opened"), qPrintable(result.failure->what));
        QCOMPARE(result.filesWritten, 0);
        QVERIFY(notifications.isEmpty());
        // The folder comes first, as for any bank.
        QVERIFY(QFileInfo(output).isDir());
    }

    // A plain file already has the output folder's path. The export has to stop before any sample
    // is begun and leave that file as it was.
    void fileInPlaceOfTheFolder()
    {
        ThreeSamples("x", "y", "z").Write(pcmFolder, "RAM1.PCM");
        Put(output, "not a folder");
        const auto result = Extract("RAM1.PCM");
        QVERIFY(result.failure);
        // A failure on the output side names the path in native form, while one in reading the
        // bank names the bank text.
        QCOMPARE(result.failure->where, QDir::toNativeSeparators(output));
        QCOMPARE(result.failure->what,
                 QStringLiteral("the output folder cannot be created: a file named \"wav\" is in its place"));
        QCOMPARE(Contents(output), QByteArray("not a folder"));
        QCOMPARE(result.filesWritten, 0);
        QVERIFY(notifications.isEmpty());
        QCOMPARE(progressDone, 0);
    }

    // "x" is written, "y" is announced and then refused, and "z" is never begun: one file written,
    // two notifications. This ends the bank, unlike a name that is too long, which is only
    // skipped.
    void readOnlyFileEndsTheBank()
    {
        ThreeSamples("x", "y", "z").Write(pcmFolder, "RAM1.PCM");
        QVERIFY(QDir().mkpath(output));
        Put(OutputFile("y.wav"), "keep me");
        QVERIFY(QFile::setPermissions(OutputFile("y.wav"), QFileDevice::ReadOwner));
        const auto result = Extract("RAM1.PCM");
        QVERIFY(result.failure);
        QCOMPARE(result.failure->text(),
                 QDir::toNativeSeparators(OutputFile("y.wav")) + ": cannot be written: the existing file is read-only");
        QCOMPARE(result.filesWritten, 1);
        QCOMPARE(Listing(output), QStringList({"x.wav", "y.wav"}));
        QCOMPARE(Contents(OutputFile("y.wav")), QByteArray("keep me"));
        QCOMPARE(notifications.size(), 2);
    }

    void fullDiskEndsTheBank()
    {
        BankBuilder builder;
        builder.Add("small", 0, 44100, SineSamples(50));
        // 100000 samples of two bytes make about 200 KB, well over the 64 KiB limit set below,
        // while the other two samples need only some 100 bytes each. The bank is larger than the
        // limit as well, so it is written here, outside the child.
        builder.Add("large", 1, 44100, SineSamples(100000));
        builder.Add("after", 2, 44100, SineSamples(50));
        builder.Write(pcmFolder, "RAM1.PCM");
        QVERIFY(QDir().mkpath(output));
        const QByteArray earlier = ExpectedWave(BigEndianSamples({1, 2}), 44100);
        Put(OutputFile("large.wav"), earlier);

        // The limit holds in the child only, so the test itself can go on writing. The child's
        // changes to notifications are lost when it ends, so the counts must be put into the text
        // it returns.
        const auto report = RunInChild({.fileSizeLimit = 64 * 1024}, [&] {
            const auto result = Extract("RAM1.PCM");
            return QStringLiteral("%1 written, %2 notified, %3")
                .arg(result.filesWritten)
                .arg(notifications.size())
                .arg(result.failure ? result.failure->text() : QStringLiteral("no failure"));
        });
        QVERIFY(report);
        QCOMPARE(*report,
                 "1 written, 2 notified, " + QDir::toNativeSeparators(OutputFile("large.wav"))
                     + ": cannot be written: the file is larger than the disk or the system allows");
        // The failed file leaves no partial data behind and "after" is never begun. The earlier
        // "large.wav" keeps its bytes, so the new data cannot have been written over it in place.
        QCOMPARE(Listing(output), QStringList({"large.wav", "small.wav"}));
        QCOMPARE(Contents(OutputFile("large.wav")), earlier);
        QCOMPARE(Contents(OutputFile("small.wav")), ExpectedWave(SineSamples(50), 44100));
    }

    // A kill in the middle of a file leaves every name whole: the files
    // before it, and the earlier file it was to replace. A file that had
    // no name yet leaves nothing; one under a hidden temporary name (where
    // the file system cannot make unnamed files) leaves that, and the next
    // export into the folder removes it.
    void killInTheMiddleOfAFile_data()
    {
        // The two rows take the two ways a file can be built before it has its final name, which
        // differ in what a kill leaves in the folder.
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("unnamed") << true;
        QTest::newRow("temporary name") << false;
    }
    void killInTheMiddleOfAFile()
    {
        QFETCH(bool, unnamedFiles);
        BankBuilder builder;
        builder.Add("one", 0, 44100, SineSamples(50));
        // At two bytes a sample this is WaveChunkSize + 200 bytes, just over one chunk, so "two"
        // takes more than one write. With less there would be no third write to be killed at.
        builder.Add("two", 1, 44100, SineSamples(WaveChunkSize / 2 + 100));
        builder.Add("three", 2, 22050, SineSamples(30));
        builder.Write(pcmFolder, "RAM1.PCM");
        QVERIFY(QDir().mkpath(output));
        const QByteArray earlier = ExpectedWave(BigEndianSamples({1, 2}), 44100);
        Put(OutputFile("two.wav"), earlier);

        const auto report = RunInChild({}, [&] {
            FaultyFileSystem files;
            // EOPNOTSUPP is the error Linux gives when a file system has no unnamed files, so the
            // writer turns to a temporary name as it would there.
            if (!unnamedFiles)
                files.Fail(FileOperation::CreateUnnamed, EOPNOTSUPP, 1, true);
            // "one" is written at once, "two" a chunk at a time: killed
            // with its first chunk out.
            files.Before(FileOperation::Write, 3, [] { ::raise(SIGKILL); });
            // The run carries the faulty file system into the export; without it the faults set
            // above would not be met.
            WriteRun run(Durability::Run, files);
            Extract("RAM1.PCM", false, false, &run);
            // Reached only if the third write never came. The report would then have a value and
            // the check below would fail, rather than let the test pass without a kill.
            return QStringLiteral("not killed");
        });
        QVERIFY(!report);
        QStringList names = Listing(output);
        // Temporary files are known by their leading dot. They are counted first and then taken
        // out, so that both rows can share the checks on the visible names.
        const QStringList hidden = names.filter(QRegularExpression("^\\."));
        QCOMPARE(hidden.size(), unnamedFiles ? 0 : 1);
        for (const QString& name : hidden)
            names.removeOne(name);
        QCOMPARE(names, QStringList({"one.wav", "two.wav"}));
        QCOMPARE(Contents(OutputFile("one.wav")), ExpectedWave(SineSamples(50), 44100));
        QCOMPARE(Contents(OutputFile("two.wav")), earlier);

        // A second export, with no faults, has to finish the job: all three files are there,
        // "two.wav" is now replaced, and the exact listing shows that no hidden file is left.
        const auto result = Extract("RAM1.PCM");
        QVERIFY(!result.failure);
        QCOMPARE(Listing(output), QStringList({"one.wav", "three.wav", "two.wav"}));
        QCOMPARE(Contents(OutputFile("two.wav")), ExpectedWave(SineSamples(WaveChunkSize / 2 + 100), 44100));
    }

    void nameTooLongIsSkipped()
    {
        // With both prefixes "A" makes a name of exactly the file system's
        // longest, 255 bytes, and the 16-character entry one of 270.
        const QString bankText = QString(242, 'R') + ".PCM";
        BankBuilder builder;
        builder.Add("A", 1, 44100, BigEndianSamples({1}));
        builder.Add("Very long name16", 2, 44100, BigEndianSamples({2}));
        builder.Add("B", 3, 22050, BigEndianSamples({3}));
        builder.Write(pcmFolder, bankText);
        // 242 letters and ".PCM" make 246 bytes. "_01_A.wav" adds 9 and gives 255; "_02_Very long
        // name16.wav" adds 24 and gives 270.
        const QString fitting = bankText + "_01_A.wav";
        // Guards the test's own sums, counted in encoded bytes as the file system does and not in
        // characters.
        QCOMPARE(QFile::encodeName(fitting).size(), 255);

        // Twice: the longest name is written new, then over itself.
        for (int round = 0; round < 2; ++round) {
            const auto result = Extract(bankText, true, true);
            QVERIFY2(!result.failure, qPrintable(result.failure ? result.failure->text() : QString()));
            QCOMPARE(result.filesWritten, 2);
            QCOMPARE(result.skipped.size(), 1);
            QCOMPARE(result.skipped[0].where,
                     QDir::toNativeSeparators(OutputFile(bankText + "_02_Very long name16.wav")));
            QCOMPARE(result.skipped[0].what,
                     QStringLiteral("the name is too long for the file system (270 bytes, at most 255)"));
        }
        QCOMPARE(Listing(output), QStringList({fitting, bankText + "_03_B.wav"}));
        QCOMPARE(Contents(OutputFile(bankText + "_03_B.wav")), ExpectedWave(BigEndianSamples({3}), 22050));
        // Three entries in each of two rounds. The skipped one is announced and counted like the
        // others, though only two files are written per round.
        QCOMPARE(progressDone, 6);
        QCOMPARE(notifications.size(), 6);
    }

    // An entry left out whose data the bank cuts short ends the bank as an
    // entry written would: the damage is told, and no skip besides.
    void refusedEntryInCutDataIsTheFailure_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("prefixes");
        QTest::addColumn<int>("rate");
        // Each row has one reason to refuse the second entry: a name of 270 bytes, or a rate of 0
        // Hz in FLAC. The first entry is fine in both.
        QTest::newRow("a name too long") << int(SampleFormat::Wav) << true << 44100;
        QTest::newRow("a rate FLAC cannot hold") << int(SampleFormat::Flac) << false << 0;
    }
    void refusedEntryInCutDataIsTheFailure()
    {
        QFETCH(int, format);
        QFETCH(bool, prefixes);
        QFETCH(int, rate);
        const QString bankText = prefixes ? QString(242, 'R') + ".PCM" : QStringLiteral("RAM1.PCM");
        BankBuilder builder;
        builder.Add("A", 1, 44100, BigEndianSamples({1})).Add("Very long name16", 2, rate, SineSamples(50));
        // The second sample has 100 bytes of data and the bank ends 10 bytes into them, so passing
        // over the refused entry runs into the end of the file.
        builder.Write(pcmFolder, bankText, builder.DataStart(1) + 10);
        const FakeEncoding encoding;
        const auto result =
            Extract(bankText, NameChoices{prefixes, prefixes}, {.format = SampleFormat(format), .encoding = &encoding});
        QVERIFY(result.failure);
        QCOMPARE(result.failure->where, bankText);
        // The wording differs from that for an entry being written, which names the file its data
        // was meant for. A refused entry has no such file and is told by its position.
        QVERIFY2(result.failure->what.endsWith("inside the data of sample 2 of 2"), qPrintable(result.failure->what));
        QCOMPARE(result.skipped.size(), 0);
        QCOMPARE(result.filesWritten, 1);
        // Both entries were begun, the refused one included.
        QCOMPARE(progressDone, 2);
    }

    // The pool hands each file's samples to its encoder whole and in order,
    // across chunks, in the machine's order; a rate the format cannot hold
    // is skipped in the program's own words before any file is begun.
    void encoderGetsEverySampleInOrder()
    {
        // Two bytes a sample give 2 * ChunkBytes + 2000 bytes, so the data spans several chunks.
        // The extra "z" makes the length odd: a last half sample must reach the encoder too and
        // not be rounded off.
        const QByteArray longData = SineSamples(int(EncodePool::ChunkBytes) + 1000) + "z";
        BankBuilder builder;
        builder.Add("Long", 0, 44100, longData).Add("Mute", 1, 0, BigEndianSamples({1}));
        builder.Add("Short", 2, 8000, BigEndianSamples({0x1234, -2, 3})).Add("Empty", 3, 22050, {});
        builder.Write(pcmFolder, "RAM1.PCM");
        const FakeEncoding encoding;
        // Declared after encoding, so it is destroyed first and never outlives the encoding it was
        // given.
        EncodePool pool(encoding, 3);
        const auto result = Extract("RAM1.PCM", NameChoices{false, false},
                                    {.format = SampleFormat::Flac, .pool = &pool, .encoding = &encoding});
        QVERIFY(!result.failure);
        // Read straight after the export returns, so the pool's files have to be complete and in
        // place by then.
        QCOMPARE(result.filesWritten, 3);
        QCOMPARE(result.skipped.size(), 1);
        QCOMPARE(result.skipped[0].text(),
                 QDir::toNativeSeparators(OutputFile("Mute.flac")) + ": FLAC cannot hold a sample rate of 0 Hz");
        QCOMPARE(Listing(output), QStringList({"Empty.flac", "Long.flac", "Short.flac"}));
        QVERIFY(Contents(OutputFile("Long.flac")) == FakeEncoded(SampleFormat::Flac, 44100, longData));
        QCOMPARE(Contents(OutputFile("Short.flac")),
                 FakeEncoded(SampleFormat::Flac, 8000, BigEndianSamples({0x1234, -2, 3})));
        // A sample without data still makes a file and still goes through the encoder.
        QCOMPARE(Contents(OutputFile("Empty.flac")), FakeEncoded(SampleFormat::Flac, 22050, {}));
    }

    // An encoder that fails ends the bank as a failed write does: its file
    // leaves nothing, the files before it stay, none after it is named, and
    // what the reading met past it, which had gone on while the pool
    // encoded, is not reported: the result and the progress are a WAV
    // export's, whatever the threads' timing.
    void encoderFailureEndsTheBank_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("entries");  // "name@rate"
        QTest::addColumn<bool>("longNames");       // both prefixes and a long bank text
        QTest::addColumn<QList<int>>("picked");    // the entries to write; all when empty
        QTest::addColumn<int>("failing");          // the entry whose encoder fails
        QTest::addColumn<QList<int>>("written");
        QTest::addColumn<QList<int>>("skipped");
        QTest::addColumn<int>("progress");
        // The rows differ in what follows the failing entry. failing, written and skipped hold
        // indexes into entries, counted from 0, while progress counts the entries begun up to and
        // including the failing one. With First, Early@0, Second and Late@0 and a failure at index
        // 2, progress is 3 and only the skip of Early is reported. In the last row Unpicked is not
        // counted, so a failure at index 2 gives 2.
        const int aiff = int(SampleFormat::Aiff);
        const int flac = int(SampleFormat::Flac);
        QTest::newRow("a file after it") << aiff << QStringList{"First@44100", "Second@22050", "Third@32000"} << false
                                         << QList<int>() << 1 << QList<int>{0} << QList<int>() << 2;
        QTest::newRow("a rate of 0 after it") << flac << QStringList{"First@44100", "Second@22050", "Mute@0"} << false
                                              << QList<int>() << 1 << QList<int>{0} << QList<int>() << 2;
        QTest::newRow("a name too long after it")
            << aiff << QStringList{"First@44100", "Second@22050", "Very long name16@8000"} << true << QList<int>() << 1
            << QList<int>{0} << QList<int>() << 2;
        QTest::newRow("a file, then a rate of 0 after it")
            << flac << QStringList{"First@44100", "Second@22050", "Third@32000", "Mute@0"} << false << QList<int>() << 1
            << QList<int>{0} << QList<int>() << 2;
        QTest::newRow("a rate of 0 before it stays")
            << flac << QStringList{"First@44100", "Early@0", "Second@22050", "Late@0"} << false << QList<int>() << 2
            << QList<int>{0} << QList<int>{1} << 3;
        QTest::newRow("picked entries around it")
            << aiff << QStringList{"First@44100", "Unpicked@8000", "Second@22050", "Mute@0", "Late@0"} << false
            << QList<int>{0, 2, 3, 4} << 2 << QList<int>{0} << QList<int>() << 2;
    }
    void encoderFailureEndsTheBank()
    {
        QFETCH(int, format);
        QFETCH(QStringList, entries);
        QFETCH(bool, longNames);
        QFETCH(QList<int>, picked);
        QFETCH(int, failing);
        QFETCH(QList<int>, written);
        QFETCH(QList<int>, skipped);
        QFETCH(int, progress);

        const auto sampleFormat = SampleFormat(format);
        // 232 letters and ".PCM" make 236 bytes. "_03_Very long name16" adds 20, which passes 255
        // even before the extension, while "_02_Second" gives 246 and leaves room for one.
        const QString bankText = longNames ? QString(232, 'R') + ".PCM" : QStringLiteral("RAM1.PCM");
        // Builds the name the export should give entry k. The k + 1 must match the number given to
        // builder.Add below, or the long names would not agree.
        const auto fileName = [&](int k) {
            const QString prefix =
                longNames ? QStringLiteral("%1_%2_").arg(bankText).arg(k + 1, 2, 10, QChar(u'0')) : QString();
            return prefix + entries[k].section(u'@', 0, 0) + FormatExtension(sampleFormat);
        };
        const auto rate = [&](int k) { return entries[k].section(u'@', 1).toInt(); };
        BankBuilder builder;
        // Lengths of 600 + k make each entry's data different, so samples that ended up in another
        // entry's file would be noticed.
        for (int k = 0; k < entries.size(); ++k)
            builder.Add(entries[k].section(u'@', 0, 0).toLatin1(), k + 1, rate(k), SineSamples(600 + k));
        builder.Write(pcmFolder, bankText);
        FakeEncoding encoding;
        // The encoder is told by file name which file is to fail, so fileName must give the
        // export's exact name, extension included.
        encoding.failingAtFinish = QStringList{fileName(failing)};
        ExtractionOptions options{.format = sampleFormat, .encoding = &encoding};
        // With nothing picked, entries keeps its default and the whole bank is exported.
        if (!picked.isEmpty())
            options.entries = QSet<EntryIndex>(picked.begin(), picked.end());
        QStringList writtenNames;
        for (int k : written)
            writtenNames << fileName(k);
        QStringList skippedNames;
        for (int k : skipped)
            skippedNames << fileName(k);

        // Several rounds, as the pool may be anywhere in the failing file
        // when the reading meets the entries after it.
        for (int round = 0; round < 10; ++round) {
            // Each round is compared with the row's own count, so the sum must not carry over. The
            // notifications do pile up, but are not looked at here.
            progressDone = 0;
            const auto result = Extract(bankText, NameChoices{longNames, longNames}, options);
            // A missing failure becomes an empty text, so it shows up as a plain mismatch instead
            // of being read through.
            QCOMPARE(result.failure ? result.failure->text() : QString(),
                     QDir::toNativeSeparators(OutputFile(fileName(failing)))
                         + ": cannot be written: the fake encoder failed");
            QStringList reported;
            for (const Error& skip : result.skipped)
                reported << QFileInfo(skip.where).fileName();
            QCOMPARE(reported, skippedNames);
            QCOMPARE(result.filesWritten, written.size());
            QCOMPARE(progressDone, progress);
            // Compared in the order Listing gives, so a row with several written entries must list
            // them in that order. From the second round on, this also shows that the rounds before
            // left nothing extra.
            QCOMPARE(Listing(output), writtenNames);
            for (int k : written)
                QCOMPARE(Contents(OutputFile(fileName(k))), FakeEncoded(sampleFormat, rate(k), SineSamples(600 + k)));
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExtraction)
#include "test_extraction.moc"
