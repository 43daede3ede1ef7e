#include "bank_builder.h"
#include "catalogue/folder_scan.h"
#include "fake_encoding.h"
#include "faulty_file_system.h"
#include "folder_helpers.h"
#include "preview/preview_session.h"
#include "wave/wave_header.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

// The WAV files bank A.pcm converts to, in entry order.
QList<QByteArray> WavesOfA()
{
    return {ExpectedWave(BigEndianSamples({1, -1, 2}), 22050), ExpectedWave(BigEndianSamples({7}), 44100),
            ExpectedWave(BigEndianSamples({5, 6}), 8000)};
}

// A fault put on call `call` of `operation`, and on every later one when
// `lasting`, for the fault tables.
struct Fault {
    FileOperation operation;
    int errorNumber;
    int call;
    bool lasting;
};

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TestPreviewSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> banks;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<QTemporaryDir> outside;
    std::unique_ptr<QTemporaryDir> userCache;
    // The system's own file operations with room to spare everywhere, so
    // that no test depends on how full the machine's disk is.
    std::unique_ptr<FaultyFileSystem> roomyFiles;
    FolderScan scan;

    QString Temp() const { return temp->path() + u'/'; }
    QString Cache() const { return Temp() + QStringLiteral("pa1x/"); }
    // The user's cache folder on disk, not made yet, and the preview cache in it.
    QString UserCache() const { return userCache->path() + QStringLiteral("/Veltrane/"); }
    QString Disk() const { return UserCache() + QStringLiteral("pa1x/"); }

    // A.pcm holds three samples, B.pcm one, C.pcm is cut inside its second sample.
    void WriteBanks()
    {
        BankBuilder a;
        a.Add("Strings", 12, 22050, BigEndianSamples({1, -1, 2}))
            .Add("Piano", 3, 44100, BigEndianSamples({7}))
            .Add("Strings", 12, 8000, BigEndianSamples({5, 6}));
        a.Write(banks->path(), "A.pcm");
        BankBuilder().Add("Bass", 0, 11025, BigEndianSamples({9, 9})).Write(banks->path(), "B.pcm");
        BankBuilder c;
        c.Add("Whole", 0, 44100, BigEndianSamples({1, 2})).Add("Cut", 1, 44100, BigEndianSamples({3, 4, 5}));
        c.Write(banks->path(), "C.pcm", c.DataStart(1) + 2);
        scan = ScanPcmFolder(banks->path());
        QCOMPARE(scan.pcmFiles, (QStringList{"A.pcm", "B.pcm", "C.pcm"}));
    }

    std::unique_ptr<PreviewSession> Open() const
    {
        auto session = std::make_unique<PreviewSession>(Temp(), QString(), *roomyFiles);
        session->UseBanks(banks->path(), scan.pcmFiles);
        return session;
    }

    // A session with a cache on disk too, whose file operations `files` makes
    // fail; its calls count from 1 after this. The temporary folder has
    // room for any bank, whatever the machine's disk holds.
    std::unique_ptr<PreviewSession> Open(FaultyFileSystem& files) const
    {
        files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        auto session = std::make_unique<PreviewSession>(Temp(), UserCache(), files);
        session->UseBanks(banks->path(), scan.pcmFiles);
        files.Clear();
        return session;
    }

    // The cache files in `folder` are A.pcm's first `count`, whole, and
    // nothing else is there, no temporary file either.
    static void VerifyCacheOfA(const QString& folder, int count)
    {
        QStringList names;
        for (int k = 0; k < count; ++k) {
            names.append(QStringLiteral("0_%1.wav").arg(k));
            QCOMPARE(Contents(folder + names.last()), WavesOfA()[k]);
        }
        QStringList found = Entries(folder);
        found.removeAll(QStringLiteral("drag"));
        QCOMPARE(found, names);
    }

    // The per-bank view of bank `bank`.
    InstrumentView PerBank(int bank)
    {
        InstrumentView view;
        QString size;
        view.ShowSelectedBanks(BankSelection{banks->path(), scan.pcmFiles, {bank}}, size);
        return view;
    }

    InstrumentView WholeCatalogue()
    {
        InstrumentView view;
        view.ApplySearch(QString(), scan.catalogue);
        return view;
    }

    // Files, a hidden file, links to a file and a folder outside, and a
    // subfolder, in `folder`.
    void Fill(const QString& folder)
    {
        QVERIFY(QDir().mkpath(folder + "sub"));
        WriteFile(folder + "0_0.wav");
        WriteFile(folder + ".hidden");
        WriteFile(folder + "sub/kept.wav");
        QVERIFY(QFile::link(outside->filePath("target.wav"), folder + "link.wav"));
        QVERIFY(QFile::link(outside->path(), folder + "folder-link"));
    }

    void VerifyEmptied(const QString& folder)
    {
        QCOMPARE(Entries(folder), QStringList{"sub"});
        QCOMPARE(Entries(folder + "sub"), QStringList{"kept.wav"});
    }

private slots:
    void init()
    {
        banks = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        outside = std::make_unique<QTemporaryDir>();
        userCache = std::make_unique<QTemporaryDir>();
        roomyFiles = std::make_unique<FaultyFileSystem>();
        roomyFiles->AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        WriteFile(outside->filePath("target.wav"), "target");
        InitWaveHeader();
        WriteBanks();
    }

    void folders()
    {
        const PreviewSession session(Temp());
        QCOMPARE(session.Folder(), Cache());
        QCOMPARE(session.DragFolder(), Cache() + "drag/");
        // Start-up empties the folder but never makes it.
        QVERIFY(!QFileInfo::exists(Cache()));
    }

    // Without a temporary folder nothing relative to the working folder may
    // be taken for the cache.
    void noTemporaryFolderMeansNoCache()
    {
        QTemporaryDir working;
        QVERIFY(QDir(working.path()).mkpath("pa1x/drag"));
        WriteFile(working.filePath("pa1x/0_0.wav"));
        WriteFile(working.filePath("pa1x/drag/A.wav"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        PreviewSession session{QString()};
        session.UseBanks(banks->path(), scan.pcmFiles);
        session.Empty();
        const InstrumentView view = PerBank(0);
        const bool targeted = session.Target(0, view, scan.catalogue).has_value();
        const bool converted = session.Convert(0, nullptr).has_value();
        const DragFiles drag = session.MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{});
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(session.Folder().isEmpty());
        QVERIFY(session.DragFolder().isEmpty());
        QVERIFY(!targeted);
        QVERIFY(!converted);
        QVERIFY(drag.paths.isEmpty());
        QCOMPARE(drag.failures.size(), 1);
        QCOMPARE(drag.failures[0].what, QStringLiteral("there is no temporary folder to make the files in"));
        QCOMPARE(Entries(working.filePath("pa1x")), (QStringList{"0_0.wav", "drag"}));
        QCOMPARE(Entries(working.filePath("pa1x/drag")), QStringList{"A.wav"});
    }

    // The cache and the drag folder are emptied at start, for a new bank
    // list and at exit: files and links go, never what the links point to,
    // and other subfolders stay.
    void emptied_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("at start") << "start";
        QTest::newRow("new bank list") << "banks";
        QTest::newRow("at exit") << "exit";
    }
    void emptied()
    {
        QFETCH(QString, moment);
        std::unique_ptr<PreviewSession> session;
        if (moment != "start")
            session = std::make_unique<PreviewSession>(Temp(), UserCache());
        for (const QString& cache : {Cache(), Disk()}) {
            Fill(cache);
            Fill(cache + "drag/");
        }
        QList<Error> undeleted;
        if (moment == "start")
            session = std::make_unique<PreviewSession>(Temp(), UserCache());
        else if (moment == "banks")
            undeleted = session->UseBanks(banks->path(), scan.pcmFiles);
        else
            undeleted = session->Empty();
        QVERIFY(undeleted.isEmpty());
        for (const QString& cache : {Cache(), Disk()}) {
            QCOMPARE(Entries(cache), (QStringList{"drag", "sub"}));
            QCOMPARE(Entries(cache + "sub"), QStringList{"kept.wav"});
            VerifyEmptied(cache + "drag/");
        }
        QCOMPARE(Contents(outside->filePath("target.wav")), QByteArray("target"));
        QCOMPARE(Entries(outside->path()), QStringList{"target.wav"});
    }

    // "pa1x" and "drag" are names of the cache's own: a link at one of them
    // goes as a name, at start or when the folder is next needed, never
    // emptying or filling what it points to, and the conversion and the drag
    // write into a private folder made in its place.
    void linksAtTheCacheNamesAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("at");  // below the temporary or cache folder
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("beforeDrag");  // made just before the drag, not before the start
        QTest::newRow("pa1x in memory") << "pa1x" << false << false;
        QTest::newRow("pa1x on disk") << "pa1x" << true << false;
        QTest::newRow("drag in memory") << "pa1x/drag" << false << false;
        QTest::newRow("drag on disk") << "pa1x/drag" << true << false;
        QTest::newRow("drag in memory, made after the conversion") << "pa1x/drag" << false << true;
        QTest::newRow("drag on disk, made after the conversion") << "pa1x/drag" << true << true;
    }
    void linksAtTheCacheNamesAreNeverFollowed()
    {
        QFETCH(QString, at);
        QFETCH(bool, onDisk);
        QFETCH(bool, beforeDrag);
        const QString victim = outside->filePath("victim");
        const QStringList kept{"0_0.wav", "1_0.wav", "A.pcm_03_Piano.wav", "notes.txt"};
        QVERIFY(QDir().mkpath(victim));
        for (const QString& name : kept)
            WriteFile(victim + u'/' + name, "kept");
        const QString parent = onDisk ? UserCache() : Temp();
        const QString link = parent + at;
        const auto putLink = [&] {
            QVERIFY(QDir().mkpath(QFileInfo(link).path()));
            QVERIFY(QFile::link(victim, link));
        };
        if (!beforeDrag)
            putLink();
        FaultyFileSystem files;
        if (onDisk)
            files.Fail(FileOperation::FreeSpace, EIO, 1, true);
        else
            files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});

        auto session = std::make_unique<PreviewSession>(Temp(), UserCache(), files);
        QVERIFY(!QFileInfo(link).isSymLink());
        session->UseBanks(banks->path(), scan.pcmFiles);
        QVERIFY(session->Convert(0, nullptr));
        if (beforeDrag)
            putLink();
        const DragFiles drag = session->MakeDragFiles({1}, PerBank(0), scan.catalogue, false, NameChoices{});
        QVERIFY(drag.failures.isEmpty());

        const QString used = onDisk ? Disk() : Cache();
        VerifyCacheOfA(used, 3);
        QCOMPARE(drag.paths, QStringList{used + "drag/A.pcm_03_Piano.wav"});
        // The folder made in the link's place is the user's alone.
        struct stat status{};
        QCOMPARE(::lstat(QFile::encodeName(link).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        QVERIFY(session->Empty().isEmpty());
        QCOMPARE(Entries(used), QStringList{"drag"});
        QCOMPARE(Entries(victim), kept);
        for (const QString& name : kept)
            QCOMPARE(Contents(victim + u'/' + name), QByteArray("kept"));
    }

    // Converting a bank first deletes the cache files of every other bank,
    // in memory and on disk; what is not a cache file stays until emptied.
    void cacheHoldsOneBank()
    {
        FaultyFileSystem files;
        auto session = Open(files);
        QVERIFY(QDir().mkpath(Disk()));
        QVERIFY(QDir().mkpath(Cache()));
        WriteFile(Disk() + "1_0.wav");
        WriteFile(Cache() + "notes.txt");
        QVERIFY(session->Convert(0, nullptr));
        QVERIFY(!QFileInfo::exists(Disk() + "1_0.wav"));
        QVERIFY(QFileInfo::exists(Cache() + "notes.txt"));
        QVERIFY(session->Convert(1, nullptr));
        QCOMPARE(Entries(Cache()), (QStringList{"1_0.wav", "notes.txt"}));
        QVERIFY(Entries(Disk()).isEmpty());
        const InstrumentView view = PerBank(0);
        QVERIFY(!session->Ready(*session->Target(0, view, scan.catalogue)));
    }

    // Before converting, the bank's size is weighed against the free space of
    // the temporary folder, which is memory: a bank that would leave less
    // than a quarter of it free goes to the cache folder on disk, made
    // private, and its drag files go beside it.
    void bankThatWouldFillMemoryGoesToDisk_data()
    {
        // What the temporary folder's file system of 4000 bytes would have
        // free after the bank; -1 when its free space cannot be measured.
        // The disk has room for it.
        QTest::addColumn<qint64>("left");
        QTest::addColumn<bool>("diskFolder");
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("plenty of room") << qint64(3000) << true << false;
        QTest::newRow("a quarter left exactly") << qint64(1000) << true << false;
        QTest::newRow("less than a quarter left") << qint64(999) << true << true;
        QTest::newRow("the free space unknown") << qint64(-1) << true << true;
        // Without a disk to fall back on, memory is refused only when it is
        // known to lack room (memoryAloneIsWeighed).
        QTest::newRow("no cache folder on disk, a quarter left") << qint64(1000) << false << false;
        QTest::newRow("no cache folder on disk, the free space unknown") << qint64(-1) << false << false;
    }
    void bankThatWouldFillMemoryGoesToDisk()
    {
        QFETCH(qint64, left);
        QFETCH(bool, diskFolder);
        QFETCH(bool, onDisk);
        const qint64 bank = QFileInfo(banks->filePath("A.pcm")).size();
        FaultyFileSystem files;
        auto session = std::make_unique<PreviewSession>(Temp(), diskFolder ? UserCache() : QString(), files);
        session->UseBanks(banks->path(), scan.pcmFiles);
        if (left < 0)
            files.Fail(FileOperation::FreeSpace, EIO, 1, true);
        else
            files.AnswerSpace(DiskSpace{bank + left, 4000});
        files.AnswerSpaceUnder(userCache->path(), DiskSpace{qint64(1) << 40, qint64(1) << 41});

        QVERIFY(session->Convert(0, nullptr));
        QVERIFY(!session->TakeNotice());

        const QString used = onDisk ? Disk() : Cache();
        VerifyCacheOfA(used, 3);
        const InstrumentView view = PerBank(0);
        const auto target = session->Target(1, view, scan.catalogue);
        QVERIFY(target && session->Ready(*target));
        QCOMPARE(session->CacheFile(*target), used + "0_1.wav");
        if (onDisk) {
            QVERIFY(!QFileInfo::exists(Cache() + "0_0.wav"));
            // Every folder the cache made on the way is the user's alone.
            for (const QString& made : {UserCache(), Disk()}) {
                struct stat status{};
                QCOMPARE(::stat(QFile::encodeName(made).constData(), &status), 0);
                QCOMPARE(status.st_mode & 0777, mode_t(0700));
            }
        }
        const DragFiles drag = session->MakeDragFiles({1}, view, scan.catalogue, false, NameChoices{});
        QCOMPARE(drag.paths, QStringList{used + "drag/A.pcm_03_Piano.wav"});
        QCOMPARE(Contents(drag.paths[0]), WavesOfA()[1]);

        // A bank that fits again goes to memory, and the disk keeps nothing.
        files.Clear();
        files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        QVERIFY(session->Convert(1, nullptr));
        QCOMPARE(Entries(Cache()).filter(".wav"), QStringList{"1_0.wav"});
        if (diskFolder)
            QVERIFY(Entries(Disk()).filter(QRegularExpression("^\\d+_\\d+\\.wav$")).isEmpty());
        QVERIFY(session->Empty().isEmpty());
        QVERIFY(Entries(used + "drag/").isEmpty());
    }

    // The disk is weighed too: a bank that would leave less than a quarter
    // of it free is refused, naming both folders, and nothing is written;
    // without a temporary folder the disk holds the cache, said once. A
    // dragged copy is weighed against its cache's disk likewise.
    void diskIsWeighedToo_data()
    {
        QTest::addColumn<bool>("memory");      // there is a temporary folder
        QTest::addColumn<qint64>("diskLeft");  // the disk's free bytes after the bank, of 4000
        QTest::addColumn<QString>("refusal");
        QTest::newRow("memory full, disk has room") << true << qint64(1000) << QString();
        QTest::newRow("both full") << true << qint64(999)
                                   << "more than the runtime folder %1 or the cache folder %2 can spare";
        QTest::newRow("no runtime folder, disk has room") << false << qint64(1000) << QString();
        QTest::newRow("no runtime folder, disk full")
            << false << qint64(999) << "more than the cache folder %1 can spare";
    }
    void diskIsWeighedToo()
    {
        QFETCH(bool, memory);
        QFETCH(qint64, diskLeft);
        QFETCH(QString, refusal);
        const qint64 bank = QFileInfo(banks->filePath("A.pcm")).size();
        FaultyFileSystem files;
        PreviewSession session(memory ? Temp() : QString(), UserCache(), files);
        session.UseBanks(banks->path(), scan.pcmFiles);
        files.AnswerSpace(DiskSpace{bank + 999, 4000});
        files.AnswerSpaceUnder(userCache->path(), DiskSpace{bank + diskLeft, 4000});

        const auto converted = session.Convert(0, nullptr);
        const QString cleanDisk = QDir::toNativeSeparators(QDir::cleanPath(Disk()));
        if (!refusal.isEmpty()) {
            QVERIFY(!converted);
            QCOMPARE(converted.error().text(),
                     QStringLiteral("A.pcm: its preview files need %1 bytes, ").arg(bank)
                         + (memory ? refusal.arg(QDir::toNativeSeparators(QDir::cleanPath(Cache())), cleanDisk)
                                   : refusal.arg(cleanDisk))
                         + " (a quarter of a disk is kept free)");
            QVERIFY(!QFileInfo::exists(Disk()));
            // Only the lock that holds the folder for this copy.
            QCOMPARE(Entries(Temp()), memory ? QStringList{"pa1x.lock"} : QStringList{});
            // The refused conversion is the first one asked for: where
            // previews would go is told with it, not at a later one.
            const std::optional<QString> notice = session.TakeNotice();
            if (memory)
                QVERIFY(!notice);
            else
                QCOMPARE(notice,
                         std::optional<QString>("There is no runtime folder to convert previews into, so "
                                                "they are converted into "
                                                + cleanDisk + " on disk instead."));
            QVERIFY(!session.TakeNotice());
            return;
        }
        QVERIFY(converted);
        VerifyCacheOfA(Disk(), 3);
        const std::optional<QString> notice = session.TakeNotice();
        if (memory)
            QVERIFY(!notice);
        else
            QCOMPARE(*notice,
                     "There is no runtime folder to convert previews into, so they are converted into " + cleanDisk
                         + " on disk instead.");
        QVERIFY(!session.TakeNotice());

        // A copy takes its cache file's bytes: 50 for Strings, 46 for Piano.
        const InstrumentView view = PerBank(0);
        files.AnswerSpaceUnder(userCache->path(), DiskSpace{1050, 4000});
        QCOMPARE(session.MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{}).paths,
                 QStringList{Disk() + "drag/A.pcm_12_Strings.wav"});
        files.AnswerSpaceUnder(userCache->path(), DiskSpace{1045, 4000});
        const DragFiles refused = session.MakeDragFiles({1}, view, scan.catalogue, false, NameChoices{});
        QCOMPARE(refused.failures.size(), 1);
        QCOMPARE(refused.failures[0].text(),
                 QDir::toNativeSeparators(Disk() + "drag/A.pcm_03_Piano.wav")
                     + ": cannot be made: it needs 46 bytes, more than "
                     + QDir::toNativeSeparators(QDir::cleanPath(Disk() + "drag"))
                     + " can spare (a quarter of a disk is kept free)");
        QVERIFY(!QFileInfo::exists(Disk() + "drag/A.pcm_03_Piano.wav"));
    }

    // Without a cache folder on disk the runtime folder is weighed alone: a
    // bank that would leave less than a quarter of it free is refused,
    // naming it, and nothing is written; a dragged copy likewise.
    void memoryAloneIsWeighed_data()
    {
        QTest::addColumn<qint64>("left");  // the runtime folder's free bytes after the bank, of 4000
        QTest::addColumn<bool>("refused");
        QTest::newRow("a quarter left") << qint64(1000) << false;
        QTest::newRow("less than a quarter left") << qint64(999) << true;
    }
    void memoryAloneIsWeighed()
    {
        QFETCH(qint64, left);
        QFETCH(bool, refused);
        const qint64 bank = QFileInfo(banks->filePath("A.pcm")).size();
        FaultyFileSystem files;
        PreviewSession session(Temp(), QString(), files);
        session.UseBanks(banks->path(), scan.pcmFiles);
        files.AnswerSpace(DiskSpace{bank + left, 4000});
        const InstrumentView view = PerBank(0);

        const auto converted = session.Convert(0, nullptr);
        const QString cleanCache = QDir::toNativeSeparators(QDir::cleanPath(Cache()));
        if (refused) {
            QVERIFY(!converted);
            QCOMPARE(converted.error().text(),
                     QStringLiteral("A.pcm: its preview files need %1 bytes, more than the runtime folder %2 can "
                                    "spare (a quarter of a disk is kept free)")
                         .arg(QString::number(bank), cleanCache));
            QVERIFY(!QFileInfo::exists(Cache()));
            // A drag converts the bank as the preview does, and is refused alike.
            const DragFiles drag = session.MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{});
            QCOMPARE(drag.failures.size(), 1);
            QCOMPARE(drag.failures[0].text(), converted.error().text());
            QVERIFY(!QFileInfo::exists(Cache()));
            QVERIFY(!session.TakeNotice());
            return;
        }
        QVERIFY(converted);
        VerifyCacheOfA(Cache(), 3);
        QVERIFY(!session.TakeNotice());

        // A copy takes its cache file's bytes: 50 for Strings, 46 for Piano.
        files.AnswerSpace(DiskSpace{1050, 4000});
        QCOMPARE(session.MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{}).paths,
                 QStringList{Cache() + "drag/A.pcm_12_Strings.wav"});
        files.AnswerSpace(DiskSpace{1045, 4000});
        const DragFiles refusedCopy = session.MakeDragFiles({1}, view, scan.catalogue, false, NameChoices{});
        QCOMPARE(refusedCopy.failures.size(), 1);
        QCOMPARE(refusedCopy.failures[0].text(),
                 QDir::toNativeSeparators(Cache() + "drag/A.pcm_03_Piano.wav")
                     + ": cannot be made: it needs 46 bytes, more than "
                     + QDir::toNativeSeparators(QDir::cleanPath(Cache() + "drag"))
                     + " can spare (a quarter of a disk is kept free)");
        QVERIFY(!QFileInfo::exists(Cache() + "drag/A.pcm_03_Piano.wav"));
    }

    // Without a runtime folder or a cache folder nothing is previewed or
    // made, and the first click on an instrument says why, once; a click on
    // a line that leads to no instrument is no reason to.
    void withoutAnyCacheTheClickIsTold()
    {
        FaultyFileSystem files;
        PreviewSession session(QString(), QString(), files);
        session.UseBanks(banks->path(), scan.pcmFiles);
        const InstrumentView view = PerBank(0);
        QVERIFY(!session.Preview(3, view, scan.catalogue, false));
        QVERIFY(!session.TakeNotice());

        QVERIFY(!session.Target(0, view, scan.catalogue));
        QVERIFY(!session.Preview(0, view, scan.catalogue, false));
        QCOMPARE(session.TakeNotice(),
                 std::optional<QString>("There is no runtime folder or cache folder to convert previews into."));
        QVERIFY(!session.Preview(1, view, scan.catalogue, false));
        QVERIFY(!session.TakeNotice());
        QVERIFY(session.DragFolder().isEmpty());
        QVERIFY(!session.MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{}).failures.isEmpty());
        QCOMPARE(Entries(Temp()), QStringList{});
        QCOMPARE(Entries(userCache->path()), QStringList{});
    }

    // A runtime folder the cache cannot be made in leaves the disk to hold
    // it from then on, said once; a full one is the conversion's failure.
    void unusableRuntimeFolderLeavesTheDisk()
    {
        FaultyFileSystem files;
        auto session = Open(files);
        files.Fail(FileOperation::CreateFolder, EACCES, 1, false);
        QVERIFY(session->Convert(0, nullptr));
        VerifyCacheOfA(Disk(), 3);
        QCOMPARE(session->TakeNotice(),
                 std::optional<QString>("The runtime folder " + QDir::toNativeSeparators(QDir::cleanPath(Temp()))
                                        + " cannot hold previews (permission denied), so they are converted into "
                                        + QDir::toNativeSeparators(QDir::cleanPath(Disk())) + " on disk instead."));
        QVERIFY(session->Convert(1, nullptr));
        QVERIFY(!session->TakeNotice());
        QVERIFY(!QFileInfo::exists(Cache()));
        QCOMPARE(session->DragFolder(), Disk() + "drag/");
    }

    // A bank the folder listed and that is gone by its preview or drag is
    // told as such.
    void bankRemovedSinceTheListing()
    {
        auto session = Open();
        const InstrumentView view = PerBank(0);
        QVERIFY(QFile::remove(banks->filePath("A.pcm")));
        const QString gone =
            QStringLiteral("A.pcm: cannot be opened: it was removed or renamed since the folder was listed");
        const auto converted = session->Convert(0, nullptr);
        QVERIFY(!converted);
        QCOMPARE(converted.error().text(), gone);
        const DragFiles drag = session->MakeDragFiles({0}, view, scan.catalogue, false, NameChoices{});
        QCOMPARE(drag.failures.size(), 1);
        QCOMPARE(drag.failures[0].text(), gone);
    }

    // A fault at any step of a conversion names the instrument and why,
    // keeps the files before it whole, leaves no temporary file, and the
    // next conversion works once the fault is gone.
    void conversionFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("converted");  // cache files made before the fault
        QTest::addColumn<QString>("reason");
        const QString piano = QStringLiteral("A.pcm: \"Piano\" (instrument 2) cannot be prepared: its preview file "
                                             "cannot be written: ");
        QTest::newRow("no room for the folder")
            << Fault{FileOperation::CreateFolder, ENOSPC, 1, false} << 0
            << QStringLiteral("pa1x: the folder cannot be created: the disk is full");
        QTest::newRow("no room for an instrument")
            << Fault{FileOperation::CreateUnnamed, ENOSPC, 2, false} << 1 << piano + "the disk is full";
        QTest::newRow("input/output error writing")
            << Fault{FileOperation::Write, EIO, 2, false} << 1 << piano + "the disk reported an input/output error";
        QTest::newRow("permission denied naming")
            << Fault{FileOperation::Link, EACCES, 3, false} << 2
            << QStringLiteral("A.pcm: \"Strings\" (instrument 3) cannot be prepared: its preview file cannot be "
                              "written: permission denied");
        QTest::newRow("a name in the way")
            << Fault{FileOperation::Link, EEXIST, 2, true} << 1 << piano + "something of that name is already there";
        // The fifth folder opened by its path is the one the files go to,
        // after the folders holding both caches for their emptying, the one
        // whose free space is measured and the one the cache is made in.
        QTest::newRow("the folder cannot be opened")
            << Fault{FileOperation::OpenFolder, EACCES, 5, false} << 0
            << QStringLiteral("A.pcm: \"Strings\" (instrument 1) cannot be prepared: its preview file cannot be "
                              "written: permission denied");
    }
    void conversionFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(int, converted);
        QFETCH(QString, reason);
        FaultyFileSystem files;
        auto session = Open(files);
        files.Fail(fault.operation, fault.errorNumber, fault.call, fault.lasting);

        const auto failed = session->Convert(0, nullptr);

        QVERIFY(!failed);
        QVERIFY2(failed.error().text().endsWith(reason), qPrintable(failed.error().text()));
        if (QFileInfo::exists(Cache()))
            VerifyCacheOfA(Cache(), converted);
        files.Clear();
        QVERIFY(session->Convert(0, nullptr));
        VerifyCacheOfA(Cache(), 3);
    }

    // A fault while the drag files are made leaves out the line it hit, with
    // the file and why; the other lines are made whole, no temporary file
    // stays, and the next drag makes them all.
    void dragFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QList<int>>("failedLines");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the drag folder cannot be made")
            << Fault{FileOperation::CreateFolder, EACCES, 1, false} << QList<int>{0}
            << QStringLiteral("drag: the folder cannot be created: permission denied");
        QTest::newRow("no room for a file")
            << Fault{FileOperation::CreateUnnamed, ENOSPC, 2, false} << QList<int>{1}
            << QStringLiteral("A.pcm_03_Piano.wav: cannot be written: the disk is full");
        QTest::newRow("input/output error writing")
            << Fault{FileOperation::Write, EIO, 2, false} << QList<int>{1}
            << QStringLiteral("A.pcm_03_Piano.wav: cannot be written: the disk reported an input/output error");
        QTest::newRow("names in the way")
            << Fault{FileOperation::Link, EEXIST, 2, true} << QList<int>{1, 2}
            << QStringLiteral(": cannot be written: something of that name is already there");
    }
    void dragFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(QList<int>, failedLines);
        QFETCH(QString, reason);
        FaultyFileSystem files;
        auto session = Open(files);
        QVERIFY(session->Convert(0, nullptr));
        const InstrumentView view = PerBank(0);
        files.Clear();
        files.Fail(fault.operation, fault.errorNumber, fault.call, fault.lasting);

        const DragFiles drag = session->MakeDragFiles({0, 1, 2}, view, scan.catalogue, false, NameChoices{});

        QCOMPARE(drag.failures.size(), failedLines.size());
        for (const Error& failure : drag.failures)
            QVERIFY2(failure.text().contains(reason), qPrintable(failure.text()));
        // The lines made, in order, each with its bytes; a name a failed line
        // left free goes to the next line that has it.
        QList<int> madeLines;
        for (int line = 0; line < 3; ++line) {
            if (!failedLines.contains(line))
                madeLines.append(line);
        }
        QCOMPARE(drag.paths.size(), madeLines.size());
        QStringList made;
        for (qsizetype k = 0; k < madeLines.size(); ++k) {
            QCOMPARE(QFileInfo(drag.paths[k]).path() + u'/', Cache() + "drag/");
            QCOMPARE(Contents(drag.paths[k]), WavesOfA()[madeLines[k]]);
            made.append(QFileInfo(drag.paths[k]).fileName());
        }
        made.sort();
        QCOMPARE(Entries(Cache() + "drag/"), made);

        files.Clear();
        const DragFiles again = session->MakeDragFiles({0, 1, 2}, view, scan.catalogue, false, NameChoices{});
        QVERIFY(again.failures.isEmpty());
        QCOMPARE(again.paths.size(), 3);
    }

    // A fault while the cache is emptied is told with the file or folder it
    // kept; the rest goes all the same, and the next emptying takes it all.
    void emptyingFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the folder cannot be opened") << Fault{FileOperation::OpenFolder, EACCES, 1, false}
                                                     << QStringLiteral("pa1x: cannot be emptied: permission denied");
        QTest::newRow("the listing fails")
            << Fault{FileOperation::List, EIO, 1, false}
            << QStringLiteral("pa1x: cannot be emptied: the disk reported an input/output error");
        QTest::newRow("a file cannot be looked at")
            << Fault{FileOperation::Status, EIO, 1, false}
            << QStringLiteral(": cannot be deleted: the disk reported an input/output error");
        QTest::newRow("a file cannot be deleted") << Fault{FileOperation::Remove, EACCES, 2, false}
                                                  << QStringLiteral(": cannot be deleted: permission denied");
        QTest::newRow("a file is busy") << Fault{FileOperation::Remove, EBUSY, 1, false}
                                        << QStringLiteral(": cannot be deleted: ")
                + QString::fromLocal8Bit(std::strerror(EBUSY));
    }
    void emptyingFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        FaultyFileSystem files;
        auto session = Open(files);
        QVERIFY(session->Convert(0, nullptr));
        QVERIFY(QFile::link(outside->filePath("target.wav"), Cache() + "link.wav"));
        files.Clear();
        files.Fail(fault.operation, fault.errorNumber, fault.call, fault.lasting);

        const QList<Error> undeleted = session->Empty();

        QCOMPARE(undeleted.size(), 1);
        QVERIFY2(undeleted[0].text().contains(reason), qPrintable(undeleted[0].text()));
        const QString kept = QFileInfo(undeleted[0].where).fileName();
        const QStringList all{"0_0.wav", "0_1.wav", "0_2.wav", "link.wav"};
        QCOMPARE(Entries(Cache()), kept == "pa1x" ? all : QStringList{kept});
        QCOMPARE(Contents(outside->filePath("target.wav")), QByteArray("target"));
        files.Clear();
        QVERIFY(session->Empty().isEmpty());
        QVERIFY(Entries(Cache()).isEmpty());
    }

    // Per bank, a file already cached is converted again when the
    // statistics describe another bank, and a new bank list forgets them.
    void perBankStatisticsFollowTheirBank()
    {
        auto session = Open();
        const InstrumentView bankA = PerBank(0);
        const InstrumentView bankB = PerBank(1);
        const auto first = session->Target(2, bankA, scan.catalogue);
        QVERIFY(first);
        QCOMPARE(session->CacheFile(*first), Cache() + "0_2.wav");
        QCOMPARE(first->kind, InstrumentView::Kind::PerBank);
        QVERIFY(session->NeedsConversion(*first, scan.catalogue));
        QVERIFY(!session->Statistics(*first, scan.catalogue));

        QVERIFY(session->Convert(0, nullptr));
        QVERIFY(session->Ready(*first));
        QVERIFY(!session->NeedsConversion(*first, scan.catalogue));
        const auto labels = session->Statistics(*first, scan.catalogue);
        QVERIFY(labels);
        QCOMPARE(labels->size, QStringLiteral("Size : 2 samples"));
        QCOMPARE(labels->rate, QStringLiteral("Rate : 8000 Hz"));
        QCOMPARE(Contents(session->CacheFile(*first)), ExpectedWave(BigEndianSamples({5, 6}), 8000));
        // Converting for the per-bank view records nothing in the catalogue.
        QCOMPARE(scan.catalogue.Record(3).rate, 0);

        const auto bass = session->Target(0, bankB, scan.catalogue);
        QVERIFY(bass && session->NeedsConversion(*bass, scan.catalogue));
        QVERIFY(session->Convert(1, nullptr));
        QCOMPARE(session->Info().pcmIndex, 1);
        // The cache holds the files of one bank alone.
        QVERIFY(!session->Ready(*first));
        QCOMPARE(Entries(Cache()), QStringList{"1_0.wav"});
        QVERIFY(session->NeedsConversion(*first, scan.catalogue));
        QVERIFY(!session->Statistics(*first, scan.catalogue));

        session->UseBanks(banks->path(), scan.pcmFiles);
        QCOMPARE(session->Info().pcmIndex, -1);
        QVERIFY(!session->Ready(*bass));
    }

    // In the catalogue views the statistics come from the records, which
    // only a conversion asked to record them fills.
    void catalogueStatisticsAreRecordedWhenAsked()
    {
        auto session = Open();
        const InstrumentView view = WholeCatalogue();
        const auto bass = session->Target(3, view, scan.catalogue);
        QVERIFY(bass);
        QCOMPARE(bass->pcmIndex, 1);
        QCOMPARE(bass->catalogueIndex, 4);
        QVERIFY(session->Convert(1, nullptr));
        QVERIFY(session->Ready(*bass));
        QVERIFY(session->NeedsConversion(*bass, scan.catalogue));
        QVERIFY(session->Convert(1, &scan.catalogue));
        QVERIFY(!session->NeedsConversion(*bass, scan.catalogue));
        const auto labels = session->Statistics(*bass, scan.catalogue);
        QVERIFY(labels);
        QCOMPARE(labels->size, QStringLiteral("Size : 2 samples"));
        QCOMPARE(labels->duration, QStringLiteral("Dutartion : 0.000 sec"));
    }

    // A bank cut short keeps the files before the damage; the later entry
    // has no file and no statistics.
    void damagedBankStopsAtTheDamage()
    {
        auto session = Open();
        const InstrumentView view = PerBank(2);
        const auto converted = session->Convert(2, nullptr);
        QVERIFY(!converted);
        QCOMPARE(converted.error().where, QStringLiteral("C.pcm"));
        const auto whole = session->Target(0, view, scan.catalogue);
        const auto cut = session->Target(1, view, scan.catalogue);
        QVERIFY(whole && cut);
        QVERIFY(session->Statistics(*whole, scan.catalogue));
        QVERIFY(!session->Ready(*cut));
        QVERIFY(!session->Statistics(*cut, scan.catalogue));
    }

    // One call answers a preview: the labels, the file to play and the
    // damage that keeps an instrument from it; the bank is converted once,
    // and in the catalogue views its statistics go into the records when asked.
    void previewAnswersInOneCall()
    {
        auto session = Open();
        const InstrumentView bankA = PerBank(0);
        auto answer = session->Preview(2, bankA, scan.catalogue, false);
        QVERIFY(answer);
        QVERIFY(answer->converted && !answer->superseded && !answer->damage);
        QCOMPARE(answer->bank, QStringLiteral("A.pcm"));
        QCOMPARE(answer->sequence, QStringLiteral("2"));
        QVERIFY(answer->labels);
        QCOMPARE(answer->labels->size, QStringLiteral("Size : 2 samples"));
        QCOMPARE(answer->cacheFile, Cache() + "0_2.wav");
        QCOMPARE(Contents(answer->cacheFile), WavesOfA()[2]);
        answer = session->Preview(0, bankA, scan.catalogue, false);
        QVERIFY(answer && !answer->converted);
        QCOMPARE(answer->labels->rate, QStringLiteral("Rate : 22050 Hz"));
        QCOMPARE(scan.catalogue.Record(1).rate, 0);

        const InstrumentView catalogue = WholeCatalogue();
        answer = session->Preview(1, catalogue, scan.catalogue, true);
        QVERIFY(answer && answer->converted);
        QCOMPARE(answer->labels->size, QStringLiteral("Size : 1 samples"));
        QCOMPARE(scan.catalogue.Record(2).rate, 44100);
        QCOMPARE(scan.catalogue.Record(4).rate, 0);

        const InstrumentView bankC = PerBank(2);
        answer = session->Preview(0, bankC, scan.catalogue, false);
        QVERIFY(answer && answer->converted && !answer->damage);
        QCOMPARE(answer->cacheFile, Cache() + "2_0.wav");
        answer = session->Preview(1, bankC, scan.catalogue, false);
        QVERIFY(answer && answer->converted && answer->damage);
        QCOMPARE(answer->damage->where, QStringLiteral("C.pcm"));
        QVERIFY(!answer->labels);
        QVERIFY(answer->cacheFile.isEmpty());
        QVERIFY(!session->Preview(3, bankC, scan.catalogue, false));
    }

    // A new bank list while a conversion runs gives it up: the preview is
    // void, none of its statistics are kept, nothing of the old list stays
    // in the cache, and the next preview converts afresh.
    void newBankListGivesTheConversionUp()
    {
        auto session = Open();
        const InstrumentView bankA = PerBank(0);
        bool convertingMeanwhile = false;
        session->WaitForConversionsWith([&](QThread& worker) {
            convertingMeanwhile = session->Converting();
            session->UseBanks(banks->path(), scan.pcmFiles);
            worker.wait();
        });
        const auto answer = session->Preview(1, bankA, scan.catalogue, false);
        QVERIFY(convertingMeanwhile);
        QVERIFY(answer && answer->converted && answer->superseded);
        QVERIFY(!session->Converting());
        QCOMPARE(session->Info().pcmIndex, -1);
        QVERIFY(Entries(Cache()).isEmpty());

        session->WaitForConversionsWith([](QThread& worker) { worker.wait(); });
        const auto again = session->Preview(1, bankA, scan.catalogue, false);
        QVERIFY(again && again->converted && !again->superseded);
        QCOMPARE(Contents(again->cacheFile), WavesOfA()[1]);
    }

    void linesOfNoListedBankHaveNoTarget()
    {
        auto session = Open();
        const InstrumentView view = PerBank(0);
        QVERIFY(session->Target(2, view, scan.catalogue));
        QVERIFY(!session->Target(3, view, scan.catalogue));
        QVERIFY(!session->Target(0, PerBank(3), scan.catalogue));
        QVERIFY(!session->Target(0, InstrumentView(), scan.catalogue));
    }

    // Dragged files carry the export's names and bytes; a name met twice in
    // one drag is numbered; the per-bank statistics stay with their bank.
    void dragFilesAreTheExportsFiles()
    {
        auto session = Open();
        QVERIFY(session->Convert(1, nullptr));
        const InstrumentView view = PerBank(0);
        const DragFiles drag = session->MakeDragFiles({0, 1, 2}, view, scan.catalogue, false, NameChoices{true, true});
        QVERIFY(drag.failures.isEmpty());
        QCOMPARE(drag.paths,
                 (QStringList{Cache() + "drag/A.pcm_12_Strings.wav", Cache() + "drag/A.pcm_03_Piano.wav",
                              Cache() + "drag/A.pcm_12_Strings (2).wav"}));
        QCOMPARE(Contents(drag.paths[0]), ExpectedWave(BigEndianSamples({1, -1, 2}), 22050));
        QCOMPARE(Contents(drag.paths[2]), ExpectedWave(BigEndianSamples({5, 6}), 8000));
        QCOMPARE(session->Info().pcmIndex, 1);
        QCOMPARE(scan.catalogue.Record(1).rate, 0);

        const DragFiles plain = session->MakeDragFiles({1}, view, scan.catalogue, true, NameChoices{false, false});
        QCOMPARE(plain.paths, QStringList{Cache() + "drag/Piano.wav"});
    }

    // Dragged FLAC and AIFF files hold their cache file's samples, encoded
    // through the session's encoding; without one none is made, and each
    // line says why.
    void dragFilesInOtherFormats()
    {
        const FakeEncoding encoding;
        auto session = std::make_unique<PreviewSession>(Temp(), QString(), *roomyFiles, &encoding);
        session->UseBanks(banks->path(), scan.pcmFiles);
        const DragFiles drag =
            session->MakeDragFiles({0, 1}, PerBank(0), scan.catalogue, false, NameChoices{}, SampleFormat::Aiff);
        QVERIFY(drag.failures.isEmpty());
        QCOMPARE(drag.paths, (QStringList{Cache() + "drag/A.pcm_12_Strings.aif", Cache() + "drag/A.pcm_03_Piano.aif"}));
        QCOMPARE(Contents(drag.paths[0]), FakeEncoded(SampleFormat::Aiff, 22050, BigEndianSamples({1, -1, 2})));
        QCOMPARE(Contents(drag.paths[1]), FakeEncoded(SampleFormat::Aiff, 44100, BigEndianSamples({7})));
        session.reset();

        auto bare = Open();
        const DragFiles none =
            bare->MakeDragFiles({0, 1}, PerBank(0), scan.catalogue, false, NameChoices{}, SampleFormat::Flac);
        QVERIFY(none.paths.isEmpty());
        QCOMPARE(none.failures.size(), 2);
        QCOMPARE(none.failures[1].text(),
                 QDir::toNativeSeparators(Cache() + "drag/A.pcm_03_Piano.flac")
                     + ": cannot be written: no FLAC encoder is available");
        QCOMPARE(Entries(Cache() + "drag/"), QStringList());
    }

    void dragFailuresNameTheirCause()
    {
        auto session = Open();
        const DragFiles drag = session->MakeDragFiles({0, 1, 5}, PerBank(2), scan.catalogue, false, NameChoices{});
        QCOMPARE(drag.paths, QStringList{Cache() + "drag/C.pcm_00_Whole.wav"});
        QCOMPARE(drag.failures.size(), 2);
        QCOMPARE(drag.failures[0].where, QStringLiteral("C.pcm"));
        QCOMPARE(drag.failures[1].what, QStringLiteral("line 6 is no instrument of a listed bank"));
        QVERIFY(!QFileInfo::exists(Cache() + "drag/C.pcm_01_Cut.wav"));
    }
};

QTEST_GUILESS_MAIN(TestPreviewSession)
#include "test_preview_session.moc"
