#include "bank_builder.h"
#include "export/export_run.h"
#include "export/picked_entries.h"
#include "fake_encoding.h"
#include "faulty_file_system.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

namespace {

// A fault put on call `call` of `operation`, and on every later one when
// `lasting`, for the fault table.
struct Fault {
    FileOperation operation;
    int errorNumber;
    int call;
    bool lasting;
};

// Every failure a run tells, one text each.
QStringList FailureTexts(const ExportRunResult& run)
{
    QStringList texts;
    if (run.folderFailure)
        texts.append(run.folderFailure->text());
    for (const BankExport& bank : run.banks) {
        if (bank.result.failure)
            texts.append(bank.result.failure->text());
        for (const Error& skipped : bank.result.skipped)
            texts.append(skipped.text());
    }
    for (const Error& failure : run.unflushed)
        texts.append(failure.text());
    return texts;
}

// Writes down what the run tells, one line per call.
class Recorder final : public ExportObserver {
public:
    void BankStarted(const QString& bankText, int number, int count) override
    {
        events.append(QStringLiteral("start %1 %2/%3").arg(bankText).arg(number).arg(count));
    }
    void SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted) override
    {
        events.append(QStringLiteral("sample %1 %2/%3 run %4").arg(bankText).arg(k).arg(n).arg(samplesStarted));
    }
    void BankFinished(const BankExport& bank, int number, int count) override
    {
        events.append(QStringLiteral("done %1 %2/%3 files %4%5")
                          .arg(bank.bankText)
                          .arg(number)
                          .arg(count)
                          .arg(bank.result.filesWritten)
                          .arg(bank.result.failure ? QStringLiteral(" failed") : QString()));
    }

    QStringList events;
};

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TestExportRun : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> root;
    QString banks;
    QString output;

    ExportBank Bank(const QString& name) const { return ExportBank{.folder = banks, .bankText = name}; }

private slots:
    void init()
    {
        InitWaveHeader();
        root.emplace();
        banks = root->filePath("banks");
        output = root->filePath("out/wav");
        QVERIFY(QDir().mkpath(banks));
        BankBuilder()
            .Add("One", 1, 22050, BigEndianSamples({1, 2}))
            .Add("Two", 2, 8000, BigEndianSamples({3}))
            .Write(banks, "A.pcm");
        BankBuilder().Write(banks, "Empty.pcm");
        BankBuilder cut;
        cut.Add("Whole", 0, 44100, BigEndianSamples({4})).Add("Cut", 1, 44100, BigEndianSamples({5, 6}));
        cut.Write(banks, "Cut.pcm", cut.DataStart(1) + 1);
        BankBuilder().Add("Last", 9).Write(banks, "Z.pcm");
    }

    // The observer hears every bank and every sample in order, the count of
    // the run goes on across banks, and a bank that fails ends only itself.
    void tellsEveryBankAndSample()
    {
        Recorder recorder;
        const ExportRunResult run = RunExport({Bank("A.pcm"), Bank("Empty.pcm"), Bank("Cut.pcm"), Bank("Z.pcm")},
                                              output, NameChoices{true, true}, &recorder);
        QCOMPARE(recorder.events,
                 (QStringList{"start A.pcm 1/4", "sample A.pcm 1/2 run 1", "sample A.pcm 2/2 run 2",
                              "done A.pcm 1/4 files 2", "start Empty.pcm 2/4", "done Empty.pcm 2/4 files 0",
                              "start Cut.pcm 3/4", "sample Cut.pcm 1/2 run 3", "sample Cut.pcm 2/2 run 4",
                              "done Cut.pcm 3/4 files 1 failed", "start Z.pcm 4/4", "sample Z.pcm 1/1 run 5",
                              "done Z.pcm 4/4 files 1"}));
        QCOMPARE(run.samplesStarted, 5);
        QCOMPARE(run.FilesWritten(), 4);
        QVERIFY(!run.AllDone());
        QVERIFY(!run.folderFailure);
        QCOMPARE(run.banks.size(), 4);
        QCOMPARE(run.Unfinished().size(), 1);
        QCOMPARE(run.Unfinished()[0].bankText, QStringLiteral("Cut.pcm"));
        QCOMPARE(Listing(output),
                 (QStringList{"A.pcm_01_One.wav", "A.pcm_02_Two.wav", "Cut.pcm_00_Whole.wav", "Z.pcm_09_Last.wav"}));
        QCOMPARE(Contents(output + "/A.pcm_01_One.wav"), ExpectedWave(BigEndianSamples({1, 2}), 22050));
    }

    // The picked entries of several banks, picked in any order, go in one
    // run bank by bank in the list's order, in the run's format; the
    // samples not picked are neither written nor counted.
    void picksOfSeveralBanksInOneRun()
    {
        BankBuilder().Add("Other", 3, 44100, BigEndianSamples({7, 8})).Write(banks, "B.pcm");
        const QStringList pcmFiles{"A.pcm", "B.pcm", "Cut.pcm"};
        const QList<ExportBank> picked =
            PickedBanks(banks, pcmFiles, {{2, 0}, {0, 1}, {5, 0}, {1, 0}, {0, 1}, {-1, 0}});
        QCOMPARE(picked.size(), 3);
        QCOMPARE(picked[0].bankText, "A.pcm");
        QCOMPARE(picked[0].entries, QSet<EntryIndex>{1});
        QCOMPARE(picked[2].bankText, "Cut.pcm");
        Recorder recorder;
        const FakeEncoding encoding;
        const ExportRunResult run = RunExport(picked, output, NameChoices{false, true}, &recorder, SystemFiles(),
                                              SampleFormat::Aiff, &encoding);
        QCOMPARE(recorder.events,
                 (QStringList{"start A.pcm 1/3", "sample A.pcm 1/1 run 1", "done A.pcm 1/3 files 1", "start B.pcm 2/3",
                              "sample B.pcm 1/1 run 2", "done B.pcm 2/3 files 1", "start Cut.pcm 3/3",
                              "sample Cut.pcm 1/1 run 3", "done Cut.pcm 3/3 files 1"}));
        QVERIFY(run.AllDone());
        QCOMPARE(Listing(output), (QStringList{"A.pcm_Two.aif", "B.pcm_Other.aif", "Cut.pcm_Whole.aif"}));
        QCOMPARE(Contents(output + "/B.pcm_Other.aif"),
                 FakeEncoded(SampleFormat::Aiff, 44100, BigEndianSamples({7, 8})));
    }

    // A run in FLAC or AIFF with nothing to encode them is no crash and no
    // file in another format: every file is skipped with the reason, and
    // every bank still has its turn.
    void withoutAnEncodingEveryFileFails()
    {
        Recorder recorder;
        const ExportRunResult run = RunExport({Bank("A.pcm"), Bank("Z.pcm")}, output, NameChoices{false, false},
                                              &recorder, SystemFiles(), SampleFormat::Flac);
        QCOMPARE(FailureTexts(run),
                 (QStringList{QDir::toNativeSeparators(output + "/One.flac") + ": no FLAC encoder is available",
                              QDir::toNativeSeparators(output + "/Two.flac") + ": no FLAC encoder is available",
                              QDir::toNativeSeparators(output + "/Last.flac") + ": no FLAC encoder is available"}));
        QCOMPARE(recorder.events.last(), QStringLiteral("done Z.pcm 2/2 files 0"));
        QCOMPARE(run.FilesWritten(), 0);
        QVERIFY(!run.AllDone());
        QCOMPARE(Listing(output), QStringList());
    }

    // A skipped entry leaves a file of its name as it was, from an earlier
    // export or an earlier entry of the run, and its skip says so; what is
    // no file at the name is not called one.
    void skipNamesTheFileItKeeps_data()
    {
        QTest::addColumn<QString>("before");  // what stands at the name: "file", "folder" or nothing
        QTest::addColumn<bool>("twice");      // an earlier entry of the run has the name too
        QTest::addColumn<QString>("told");
        const QString refused = QStringLiteral(": FLAC cannot hold a sample rate of 0 Hz");
        const QString kept = refused + QStringLiteral("; the older file of this name is kept");
        QTest::newRow("nothing there") << QString() << false << refused;
        QTest::newRow("an older export's file") << "file" << false << kept;
        QTest::newRow("a folder") << "folder" << false << refused;
        QTest::newRow("written earlier in the run") << QString() << true << kept;
    }
    void skipNamesTheFileItKeeps()
    {
        QFETCH(QString, before);
        QFETCH(bool, twice);
        QFETCH(QString, told);
        BankBuilder bank;
        if (twice)
            bank.Add("Tone", 0, 44100, BigEndianSamples({1}));
        bank.Add("Tone", 1, 0, BigEndianSamples({2})).Write(banks, "S.pcm");
        const QString path = output + "/Tone.flac";
        QVERIFY(QDir().mkpath(before == "folder" ? path : output));
        if (before == "file")
            Put(path, "older");
        const FakeEncoding encoding;
        const ExportRunResult run = RunExport({Bank("S.pcm")}, output, NameChoices{false, false}, nullptr,
                                              SystemFiles(), SampleFormat::Flac, &encoding);
        QCOMPARE(FailureTexts(run), QStringList{QDir::toNativeSeparators(path) + told});
        if (before == "file")
            QCOMPARE(Contents(path), QByteArray("older"));
        if (twice)
            QCOMPARE(Contents(path), FakeEncoded(SampleFormat::Flac, 44100, BigEndianSamples({1})));
    }

    // The count is of the files on the disk: a name written twice in the
    // run, by two banks or within one, is one file, and counts once.
    void nameWrittenTwiceCountsOnce_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::newRow("WAV") << SampleFormat::Wav;
        QTest::newRow("FLAC") << SampleFormat::Flac;
    }
    void nameWrittenTwiceCountsOnce()
    {
        QFETCH(SampleFormat, format);
        BankBuilder()
            .Add("One", 4, 44100, BigEndianSamples({5}))
            .Add("One", 5, 44100, BigEndianSamples({6}))
            .Write(banks, "B.pcm");
        const FakeEncoding encoding;
        const ExportRunResult run = RunExport({Bank("A.pcm"), Bank("B.pcm")}, output, NameChoices{false, false},
                                              nullptr, SystemFiles(), format, &encoding);
        QVERIFY(run.AllDone());
        const QString extension = format == SampleFormat::Wav ? ".wav" : ".flac";
        QCOMPARE(Listing(output), (QStringList{"One" + extension, "Two" + extension}));
        QCOMPARE(run.FilesWritten(), 2);
        QCOMPARE(run.banks[1].result.filesWritten, 2);
    }

    // A name written twice in the run is one failed flush but two files
    // that are not known to be on the disk: none of them is counted.
    void failedFlushCoversANameWrittenTwice()
    {
        BankBuilder().Add("One", 4, 44100, BigEndianSamples({5})).Write(banks, "B.pcm");
        FaultyFileSystem files;
        files.AnswerType(FileSystemType::Btrfs);
        files.Fail(FileOperation::FlushFileSystem, EIO, 1, false);
        const ExportRunResult run =
            RunExport({Bank("A.pcm"), Bank("B.pcm")}, output, NameChoices{false, false}, nullptr, files);
        QCOMPARE(run.unflushed.size(), 2);
        QCOMPARE(run.FilesWritten(), 0);
        QVERIFY(!run.AllDone());
    }

    void namesFollowTheChoices_data()
    {
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<bool>("bankName");
        QTest::addColumn<QString>("name");
        QTest::newRow("both") << true << true << "A.pcm_02_Two.wav";
        QTest::newRow("sequence") << true << false << "02_Two.wav";
        QTest::newRow("bank name") << false << true << "A.pcm_Two.wav";
        QTest::newRow("neither") << false << false << "Two.wav";
    }
    void namesFollowTheChoices()
    {
        QFETCH(bool, sequence);
        QFETCH(bool, bankName);
        QFETCH(QString, name);
        const ExportRunResult run = RunExport({Bank("A.pcm")}, output, NameChoices{sequence, bankName});
        QVERIFY(run.AllDone());
        QVERIFY(Listing(output).contains(name));
    }

    // The folder is made even for no banks; one that cannot be made is told
    // once for the run and again by every bank.
    void outputFolder()
    {
        QVERIFY(RunExport({}, output, NameChoices{}).AllDone());
        QVERIFY(QFileInfo(output).isDir());

        const QString blocked = root->filePath("blocked");
        Put(blocked, "keep");
        const ExportRunResult run = RunExport({Bank("A.pcm"), Bank("Z.pcm")}, blocked, NameChoices{});
        QVERIFY(run.folderFailure);
        QCOMPARE(run.Unfinished().size(), 2);
        QCOMPARE(run.banks[1].result.failure->text(), run.folderFailure->text());
        QCOMPARE(Contents(blocked), QByteArray("keep"));
    }

    // A bank the window listed and that is gone by its turn is told as such;
    // one named on a command line is told as the system tells it.
    void bankRemovedSinceTheListing()
    {
        QVERIFY(QFile::remove(QDir(banks).filePath("A.pcm")));
        ExportBank listed = Bank("A.pcm");
        listed.listed = true;
        const ExportRunResult run = RunExport({listed, Bank("A.pcm"), Bank("Z.pcm")}, output, NameChoices{});
        QCOMPARE(run.banks[0].result.failure->text(),
                 QStringLiteral("A.pcm: cannot be opened: it was removed or renamed since the folder was listed"));
        QVERIFY2(!run.banks[1].result.failure->what.contains(QStringLiteral("listed")),
                 qPrintable(run.banks[1].result.failure->text()));
        QCOMPARE(run.FilesWritten(), 1);
    }

    // A fault at any file operation of a run: it is told with its reason,
    // the count is of the files written whole, every file there is whole
    // (an earlier one it could not replace as it was), no temporary file
    // stays, and the next run writes everything once the fault is gone.
    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("folderThere");  // the output folder, with an earlier A.pcm_02_Two.wav
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no room for a file") << Fault{FileOperation::CreateUnnamed, ENOSPC, 1, false} << true << 1
                                            << "A.pcm_01_One.wav: cannot be written: the disk is full";
        QTest::newRow("no room while writing") << Fault{FileOperation::Write, ENOSPC, 3, false} << true << 2
                                               << "Z.pcm_09_Last.wav: cannot be written: the disk is full";
        QTest::newRow("input/output error writing")
            << Fault{FileOperation::Write, EIO, 2, false} << true << 2
            << "A.pcm_02_Two.wav: cannot be written: the disk reported an input/output error";
        // The first look is at the opened bank, the second at the first output name.
        QTest::newRow("input/output error looking at a name")
            << Fault{FileOperation::Status, EIO, 2, false} << true << 1
            << "A.pcm_01_One.wav: cannot be written: the disk reported an input/output error";
        QTest::newRow("names in the way")
            << Fault{FileOperation::Link, EEXIST, 1, true} << true << 0
            << "A.pcm_01_One.wav: cannot be written: something of that name is already there";
        QTest::newRow("input/output error replacing a file")
            << Fault{FileOperation::Rename, EIO, 1, false} << true << 2
            << "A.pcm_02_Two.wav: cannot be written: the disk reported an input/output error";
        QTest::newRow("input/output error keeping the permissions")
            << Fault{FileOperation::SetPermissions, EIO, 1, false} << true << 2
            << "A.pcm_02_Two.wav: cannot be written: the disk reported an input/output error";
        QTest::newRow("the folder refused") << Fault{FileOperation::OpenFolder, EACCES, 1, true} << true << 0
                                            << "wav: the output folder cannot be created: permission denied";
        QTest::newRow("no room for the folder") << Fault{FileOperation::CreateFolder, ENOSPC, 1, true} << false << 0
                                                << "wav: the output folder cannot be created: the disk is full";
        QTest::newRow("permission denied making the folder")
            << Fault{FileOperation::CreateFolder, EACCES, 1, true} << false << 0
            << "wav: the output folder cannot be created: permission denied";
        QTest::newRow("the flush fails") << Fault{
            FileOperation::FlushFileSystem, EIO, 1,
            false} << true << 0 << "Z.pcm_09_Last.wav: cannot be written: the disk reported an input/output error";
    }
    void faults()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, folderThere);
        QFETCH(int, written);
        QFETCH(QString, reason);
        const QMap<QString, QByteArray> waves{{"A.pcm_01_One.wav", ExpectedWave(BigEndianSamples({1, 2}), 22050)},
                                              {"A.pcm_02_Two.wav", ExpectedWave(BigEndianSamples({3}), 8000)},
                                              {"Z.pcm_09_Last.wav", ExpectedWave(QByteArray(), 44100)}};
        const QByteArray earlier = ExpectedWave(BigEndianSamples({9, 9, 9}), 11025);
        if (folderThere) {
            QVERIFY(QDir().mkpath(output));
            Put(output + "/A.pcm_02_Two.wav", earlier);
        }
        FaultyFileSystem files;
        files.AnswerType(FileSystemType::Btrfs);
        files.Fail(fault.operation, fault.errorNumber, fault.call, fault.lasting);
        const QList<ExportBank> run{Bank("A.pcm"), Bank("Z.pcm")};

        const ExportRunResult faulty = RunExport(run, output, NameChoices{}, nullptr, files);

        const QString told = FailureTexts(faulty).join(u'\n');
        QVERIFY2(told.contains(reason), qPrintable(told));
        QCOMPARE(faulty.FilesWritten(), written);
        int whole = 0;
        for (const QString& name : Listing(output)) {
            QVERIFY2(waves.contains(name), qPrintable(name));
            const QByteArray bytes = Contents(output + u'/' + name);
            if (bytes != earlier)
                QCOMPARE(bytes, waves.value(name));
            whole += bytes != earlier;
        }
        if (fault.operation != FileOperation::FlushFileSystem)
            QCOMPARE(whole, written);

        files.Clear();
        const ExportRunResult next = RunExport(run, output, NameChoices{}, nullptr, files);
        QVERIFY2(next.AllDone(), qPrintable(FailureTexts(next).join(u'\n')));
        QCOMPARE(next.FilesWritten(), 3);
        QCOMPARE(Listing(output), (QStringList{"A.pcm_01_One.wav", "A.pcm_02_Two.wav", "Z.pcm_09_Last.wav"}));
        for (const QString& name : waves.keys())
            QCOMPARE(Contents(output + u'/' + name), waves.value(name));
    }

    // A bank known to be unusable before the run fails in its turn with the
    // reason it came with; the others are exported.
    void unusableBankFailsInItsTurn()
    {
        Recorder recorder;
        const Error reason{QStringLiteral("dir/"), QStringLiteral("cannot be opened: it names no file")};
        const ExportRunResult run = RunExport({ExportBank{.folder = "dir/", .unusable = reason}, Bank("Z.pcm")}, output,
                                              NameChoices{}, &recorder);
        QCOMPARE(run.banks[0].result.failure->text(), reason.text());
        QCOMPARE(run.banks[1].result.filesWritten, 1);
        QCOMPARE(recorder.events.first(), QStringLiteral("start  1/2"));
        QCOMPARE(recorder.events[1], QStringLiteral("done  1/2 files 0 failed"));
    }
};

QTEST_GUILESS_MAIN(TestExportRun)
#include "test_export_run.moc"
