#include "bank_builder.h"
#include "export/export_run.h"
#include "export/picked_entries.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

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
                          .arg(bank.bankText).arg(number).arg(count).arg(bank.result.filesWritten)
                          .arg(bank.result.failure ? QStringLiteral(" failed") : QString()));
    }

    QStringList events;
};

} // namespace

class TestExportRun : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> root;
    QString banks;
    QString output;

    ExportBank Bank(const QString& name) const { return ExportBank{banks, name, std::nullopt, std::nullopt}; }

private slots:
    void init()
    {
        InitWaveHeader();
        root.emplace();
        banks = root->filePath("banks");
        output = root->filePath("out/wav");
        QVERIFY(QDir().mkpath(banks));
        BankBuilder().Add("One", 1, 22050, BigEndianSamples({1, 2})).Add("Two", 2, 8000, BigEndianSamples({3}))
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
        QCOMPARE(recorder.events, (QStringList{
            "start A.pcm 1/4", "sample A.pcm 1/2 run 1", "sample A.pcm 2/2 run 2", "done A.pcm 1/4 files 2",
            "start Empty.pcm 2/4", "done Empty.pcm 2/4 files 0",
            "start Cut.pcm 3/4", "sample Cut.pcm 1/2 run 3", "sample Cut.pcm 2/2 run 4",
            "done Cut.pcm 3/4 files 1 failed",
            "start Z.pcm 4/4", "sample Z.pcm 1/1 run 5", "done Z.pcm 4/4 files 1"}));
        QCOMPARE(run.samplesStarted, 5);
        QCOMPARE(run.FilesWritten(), 4);
        QVERIFY(!run.AllDone());
        QVERIFY(!run.folderFailure);
        QCOMPARE(run.banks.size(), 4);
        QCOMPARE(run.Unfinished().size(), 1);
        QCOMPARE(run.Unfinished()[0].bankText, QStringLiteral("Cut.pcm"));
        QCOMPARE(Listing(output), (QStringList{"A.pcm_01_One.wav", "A.pcm_02_Two.wav", "Cut.pcm_00_Whole.wav",
                                               "Z.pcm_09_Last.wav"}));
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
        const ExportRunResult run = RunExport(picked, output, NameChoices{false, true}, &recorder, SampleFormat::Aiff);
        QCOMPARE(recorder.events, (QStringList{
            "start A.pcm 1/3", "sample A.pcm 1/1 run 1", "done A.pcm 1/3 files 1",
            "start B.pcm 2/3", "sample B.pcm 1/1 run 2", "done B.pcm 2/3 files 1",
            "start Cut.pcm 3/3", "sample Cut.pcm 1/1 run 3", "done Cut.pcm 3/3 files 1"}));
        QVERIFY(run.AllDone());
        QCOMPARE(Listing(output), (QStringList{"A.pcm_Two.aif", "B.pcm_Other.aif", "Cut.pcm_Whole.aif"}));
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

    // A bank known to be unusable before the run fails in its turn with the
    // reason it came with; the others are exported.
    void unusableBankFailsInItsTurn()
    {
        Recorder recorder;
        const Error reason{QStringLiteral("dir/"), QStringLiteral("cannot be opened: it names no file")};
        const ExportRunResult run =
            RunExport({ExportBank{"dir/", QString(), reason, std::nullopt}, Bank("Z.pcm")}, output, NameChoices{}, &recorder);
        QCOMPARE(run.banks[0].result.failure->text(), reason.text());
        QCOMPARE(run.banks[1].result.filesWritten, 1);
        QCOMPARE(recorder.events.first(), QStringLiteral("start  1/2"));
        QCOMPARE(recorder.events[1], QStringLiteral("done  1/2 files 0 failed"));
    }
};

QTEST_GUILESS_MAIN(TestExportRun)
#include "test_export_run.moc"
