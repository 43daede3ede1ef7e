#include "bank_builder.h"
#include "catalogue/folder_scan.h"
#include "export/export_run.h"
#include "faulty_file_system.h"
#include "preview/preview_session.h"
#include "wave_expectations.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

// Every file operation of an export and of a preview fails in turn, once,
// with each error a desktop meets: whatever stops, nothing is left torn or
// stray, the count and the messages are true, and the next run is whole.
namespace {

const QList<FileOperation> AllOperations = [] {
    QList<FileOperation> operations;
    for (int k = 0; k <= int(FileOperation::Close); ++k)
        operations.append(FileOperation(k));
    return operations;
}();

// The bank's samples as WAV files, by the names the export gives them.
QMap<QString, QByteArray> ExportedWaves()
{
    return {{"A.pcm_01_One.wav", ExpectedWave(BigEndianSamples({1, 2}), 22050)},
            {"A.pcm_02_Two.wav", ExpectedWave(BigEndianSamples({3}), 8000)},
            {"A.pcm_03_Three.wav", ExpectedWave(BigEndianSamples({4, 5, 6}), 44100)}};
}

// An earlier file at one of the names, so that replacing is swept too.
const QString Replaced = QStringLiteral("A.pcm_02_Two.wav");
const QByteArray Earlier = ExpectedWave(BigEndianSamples({9, 9}), 11025);

QString Where(FileOperation operation, int call, int errorNumber)
{
    return QStringLiteral("operation %1, call %2, %3")
        .arg(QString::number(int(operation)), QString::number(call),
             QString::fromLocal8Bit(std::strerror(errorNumber)));
}

}  // namespace

class TestFaultSweep : public QObject {
    Q_OBJECT

private:
    QTemporaryDir banks;
    QTemporaryDir work;  // the outputs
    QMap<QString, QByteArray> bankBytes;

    // Counts the calls of each operation in a run without faults.
    template <typename Run>
    static QMap<FileOperation, int> CallsOf(FaultyFileSystem& files, const Run& run)
    {
        files.Clear();
        run();
        QMap<FileOperation, int> calls;
        for (const FileOperation operation : AllOperations)
            calls.insert(operation, files.Calls(operation));
        files.Clear();
        return calls;
    }

    // The banks' folder is only ever read.
    void VerifyBanksUntouched(const QString& where)
    {
        QCOMPARE(Listing(banks.path()), QStringList(bankBytes.keys()));
        for (auto bank = bankBytes.cbegin(); bank != bankBytes.cend(); ++bank)
            QVERIFY2(Contents(banks.filePath(bank.key())) == bank.value(), qPrintable(where));
    }

    // Every file of the output is whole, new or the earlier one, nothing
    // else is there, and the run's count is the new files it put on the disk.
    void VerifyExport(const QString& output, const ExportRunResult& run, const QString& where)
    {
        const QMap<QString, QByteArray> waves = ExportedWaves();
        int fresh = 0;
        for (const QString& name : Listing(output)) {
            QVERIFY2(waves.contains(name), qPrintable(where + ": stray " + name));
            const QByteArray bytes = Contents(output + u'/' + name);
            const bool earlier = name == Replaced && bytes == Earlier;
            QVERIFY2(earlier || bytes == waves.value(name), qPrintable(where + ": torn " + name));
            fresh += !earlier;
        }
        // A file whose flush failed is whole on the disk but not counted.
        QVERIFY2(run.FilesWritten() == fresh - run.unflushed.size(),
                 qPrintable(where
                            + QStringLiteral(": count %1 of %2 files, %3 unflushed")
                                  .arg(run.FilesWritten())
                                  .arg(fresh)
                                  .arg(run.unflushed.size())));
        // Whatever fell short is told.
        QVERIFY2(run.AllDone() == (run.FilesWritten() == waves.size()), qPrintable(where));
        VerifyBanksUntouched(where);
    }

    ExportRunResult Export(const QString& output, FaultyFileSystem& files)
    {
        ExportBank bank{banks.path(), QStringLiteral("A.pcm"), std::nullopt, true, std::nullopt};
        return RunExport({bank}, output, NameChoices{}, nullptr, files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(banks.isValid() && work.isValid());
        BankBuilder bank;
        bank.Add("One", 1, 22050, BigEndianSamples({1, 2}))
            .Add("Two", 2, 8000, BigEndianSamples({3}))
            .Add("Three", 3, 44100, BigEndianSamples({4, 5, 6}));
        bank.Write(banks.path(), "A.pcm");
        bankBytes.insert("A.pcm", Contents(banks.filePath("A.pcm")));
    }

    void exportSweep_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<int>("errorNumber");
        const QList<std::pair<const char*, qint64>> types{{"whole file system", FileSystemType::Btrfs},
                                                          {"own files", FileSystemType::Ext4},
                                                          {"each file", FileSystemType::Fuse}};
        for (const auto& [typeName, type] : types) {
            for (const auto& [errorName, errorNumber] : QList<std::pair<const char*, int>>{
                     {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EACCES", EACCES}, {"EEXIST", EEXIST}})
                QTest::addRow("%s, %s", typeName, errorName) << type << errorNumber;
        }
    }
    void exportSweep()
    {
        QFETCH(qint64, type);
        QFETCH(int, errorNumber);
        FaultyFileSystem files;
        files.AnswerType(type);
        const auto prepared = [&](const QString& name) {
            const QString output = work.filePath(name);
            QDir(output).removeRecursively();
            if (!QDir().mkpath(output))
                qFatal("cannot make %s", qPrintable(output));
            Put(output + u'/' + Replaced, Earlier);
            return output;
        };
        const QString clean = prepared("sweep-clean");
        const QMap<FileOperation, int> calls = CallsOf(files, [&] { Export(clean, files); });
        QDir(clean).removeRecursively();
        int swept = 0;
        for (const FileOperation operation : AllOperations) {
            for (int call = 1; call <= calls.value(operation); ++call, ++swept) {
                const QString where = Where(operation, call, errorNumber);
                const QString output = prepared("sweep");
                files.Clear();
                files.Fail(operation, errorNumber, call);
                const ExportRunResult faulty = Export(output, files);
                VerifyExport(output, faulty, where);

                files.Clear();
                const ExportRunResult next = Export(output, files);
                QVERIFY2(next.AllDone(), qPrintable(where + ": the next run"));
                VerifyExport(output, next, where + ": the next run");
                QCOMPARE(Listing(output), QStringList(ExportedWaves().keys()));
            }
        }
        QVERIFY(swept > 20);
    }

    // Reads that bring a few bytes at a time, as a pipe-like or network
    // file system may, or that stall, read the bank just the same.
    void shortAndSlowReads_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("stalledRead");
        QTest::newRow("one byte a read") << qint64(1) << 0;
        QTest::newRow("three bytes a read") << qint64(3) << 0;
        QTest::newRow("a stall in the directory") << qint64(0) << 1;
        QTest::newRow("a stall in the samples, short reads") << qint64(5) << 12;
    }
    void shortAndSlowReads()
    {
        QFETCH(qint64, limit);
        QFETCH(int, stalledRead);
        FaultyFileSystem files;
        files.LimitReads(limit);
        bool stalled = false;
        if (stalledRead > 0)
            files.Before(FileOperation::Read, stalledRead, [&] {
                QThread::msleep(300);
                stalled = true;
            });
        const QString output = work.filePath("short");
        QDir(output).removeRecursively();
        const ExportRunResult run = Export(output, files);
        QVERIFY(run.AllDone());
        QCOMPARE(stalled, stalledRead > 0);
        QCOMPARE(Listing(output), QStringList(ExportedWaves().keys()));
        VerifyExport(output, run, QStringLiteral("short reads"));
        const FolderScan scan = ScanPcmFolder(banks.path(), files);
        QCOMPARE(scan.catalogue.Count(), 3);
        QVERIFY(scan.damaged.isEmpty() && scan.cutShort.isEmpty());
    }

    void previewSweep_data()
    {
        QTest::addColumn<int>("errorNumber");
        QTest::newRow("ENOSPC") << ENOSPC;
        QTest::newRow("EIO") << EIO;
        QTest::newRow("EACCES") << EACCES;
        QTest::newRow("EEXIST") << EEXIST;
    }
    // The preview writes the bank's files into memory or, when its room
    // cannot be measured, into the cache on disk: each cache file is whole,
    // nothing else is left, a failure names the instrument, and the next
    // preview converts the whole bank.
    void previewSweep()
    {
        QFETCH(int, errorNumber);
        const QMap<QString, QByteArray> cacheWaves{{"0_0.wav", ExportedWaves().value("A.pcm_01_One.wav")},
                                                   {"0_1.wav", ExportedWaves().value("A.pcm_02_Two.wav")},
                                                   {"0_2.wav", ExportedWaves().value("A.pcm_03_Three.wav")}};
        FaultyFileSystem files;
        files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        QTemporaryDir memory;
        QTemporaryDir disk;
        const QString memoryCache = memory.path() + "/pa1x";
        const QString diskCache = disk.path() + "/pa1x";
        // A failure names the bank, or the cache folder that cannot be made.
        const QStringList told{"A.pcm", QDir::toNativeSeparators(memoryCache), QDir::toNativeSeparators(diskCache)};
        const auto preview = [&]() -> std::expected<void, Error> {
            PreviewSession session(memory.path() + u'/', disk.path() + u'/', files);
            session.UseBanks(banks.path(), {QStringLiteral("A.pcm")});
            return session.Convert(0, nullptr);
        };
        const auto verify = [&](const std::expected<void, Error>& converted, const QString& where) {
            QStringList present;
            for (const QString& cache : {memoryCache, diskCache}) {
                for (const QString& name : Listing(cache)) {
                    QVERIFY2(cacheWaves.contains(name), qPrintable(where + ": stray " + name));
                    QVERIFY2(Contents(cache + u'/' + name) == cacheWaves.value(name),
                             qPrintable(where + ": torn " + name));
                    present.append(name);
                }
            }
            if (converted)
                QVERIFY2(present.size() == cacheWaves.size(), qPrintable(where + ": converted, but files missing"));
            else
                QVERIFY2(told.contains(converted.error().where), qPrintable(where + ": " + converted.error().text()));
            VerifyBanksUntouched(where);
        };
        const QMap<FileOperation, int> calls = CallsOf(files, [&] { (void)preview(); });
        int swept = 0;
        for (const FileOperation operation : AllOperations) {
            for (int call = 1; call <= calls.value(operation); ++call, ++swept) {
                const QString where = Where(operation, call, errorNumber);
                files.Clear();
                files.Fail(operation, errorNumber, call);
                {
                    PreviewSession session(memory.path() + u'/', disk.path() + u'/', files);
                    session.UseBanks(banks.path(), {QStringLiteral("A.pcm")});
                    verify(session.Convert(0, nullptr), where);
                }
                files.Clear();
                PreviewSession session(memory.path() + u'/', disk.path() + u'/', files);
                session.UseBanks(banks.path(), {QStringLiteral("A.pcm")});
                const auto converted = session.Convert(0, nullptr);
                QVERIFY2(converted, qPrintable(where + ": the next preview"));
                verify(converted, where + ": the next preview");
            }
        }
        QVERIFY(swept > 20);
    }
};

QTEST_GUILESS_MAIN(TestFaultSweep)
#include "test_fault_sweep.moc"
