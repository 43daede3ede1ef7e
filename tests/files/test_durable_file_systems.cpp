#include "bank_builder.h"
#include "export/export_run.h"
#include "wave_expectations.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

// Exports onto real file systems the kernel mounts for the test: a FUSE
// passthrough, which a flush of the whole file system never reaches, and
// ext4 on a loop device whose backing file cannot grow, so its write-back
// fails. Both need the administrator, /dev/fuse or loop devices, and skip
// where they are missing.
namespace {

constexpr long FuseType = 0x65735546;

// What a command printed, when it failed.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + ": " + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

bool MountedAs(const QString& folder, long type)
{
    struct statfs status{};
    return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && long(status.f_type) == type;
}

// The reason the test cannot run here, or nothing.
QString Missing(const QStringList& devices, const QStringList& programs)
{
    if (::geteuid() != 0)
        return QStringLiteral("needs the administrator");
    for (const QString& device : devices) {
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0)
            return device + QStringLiteral(" is missing");
    }
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty()
            && QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"}).isEmpty())
            return program + QStringLiteral(" is missing");
    }
    return {};
}

// Unmounts on every way out of a test, so a failing check leaves no mount.
struct Mounted {
    QString folder;
    ~Mounted()
    {
        if (!folder.isEmpty())
            (void)::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
};

}  // namespace

class TestDurableFileSystems : public QObject {
    Q_OBJECT

private:
    QTemporaryDir banks;

    ExportRunResult Export(const QString& bankText, const QString& output)
    {
        return RunExport({ExportBank{banks.path(), bankText, std::nullopt, true, std::nullopt}}, output,
                         NameChoices{false, false});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(banks.isValid());
        BankBuilder small;
        small.Add("One", 1, 22050, BigEndianSamples({1, 2}))
            .Add("Two", 2, 8000, BigEndianSamples({3}))
            .Add("Three", 3, 44100, SineSamples(3000))
            .Add("Two", 4, 11025, BigEndianSamples({4, 5}));
        small.Write(banks.path(), "small.pcm");
        // Four samples of 2 MiB: more than the loop device's backing file may grow by.
        BankBuilder large;
        for (int k = 0; k < 4; ++k)
            large.Add(QByteArray("Pad ") + QByteArray::number(k), k, 44100, QByteArray(2 << 20, char(k + 1)));
        large.Write(banks.path(), "large.pcm");
    }

    // Every file an export into a FUSE mount names is flushed there on its
    // own, both files of a name written twice too, and a file system that
    // refuses modes lets an earlier file be replaced all the same.
    void fuseGetsEveryFileFlushed()
    {
#ifndef VELTRANE_COUNTING_FUSE
        QSKIP("the passthrough FUSE was not built (libfuse3 is missing)");
#else
        if (const QString missing = Missing({"/dev/fuse"}, {}); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir backing;
        QTemporaryDir point;
        QTemporaryDir counts;
        QVERIFY(backing.isValid() && point.isValid() && counts.isValid());
        QVERIFY(QDir(backing.path()).mkdir("wav"));
        Put(backing.path() + "/wav/One.wav", "earlier");
        QVERIFY(
            QFile::setPermissions(backing.path() + "/wav/One.wav", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString countsFile = counts.filePath("counts");
        QProcess server;
        server.start(VELTRANE_COUNTING_FUSE, {backing.path(), countsFile, point.path(), "-f", "-s"});
        QVERIFY(server.waitForStarted());
        Mounted mounted;
        QTRY_VERIFY_WITH_TIMEOUT(MountedAs(point.path(), FuseType) || server.state() == QProcess::NotRunning, 10000);
        if (!MountedAs(point.path(), FuseType))
            QSKIP(qPrintable("the kernel refused the FUSE mount: "
                             + QString::fromLocal8Bit(server.readAllStandardError())));
        mounted.folder = point.path();

        const QString output = point.path() + "/wav";
        const ExportRunResult run = Export("small.pcm", output);
        QVERIFY(run.AllDone());
        const QStringList names{"One.wav", "Three.wav", "Two.wav"};
        QCOMPARE(Listing(output), names);
        QCOMPARE(Contents(output + "/One.wav"), ExpectedWave(BigEndianSamples({1, 2}), 22050));
        QCOMPARE(Contents(output + "/Two.wav"), ExpectedWave(BigEndianSamples({4, 5}), 11025));

        QCOMPARE(Run("umount", {point.path()}), QString());
        mounted.folder.clear();
        QVERIFY(server.waitForFinished(10000));
        QFile file(countsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QMap<QString, int> fsyncs;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3 && fields[0] == "fsync")
                fsyncs.insert(QString::fromUtf8(fields[1]), fields[2].toInt());
        }
        for (const QString& name : names)
            QVERIFY2(fsyncs.value("/wav/" + name) >= 1, qPrintable(name + " was not flushed"));
        // The earlier Two.wav may be flushed once the later one has taken its
        // name, under the hidden name the server then gives it.
        int flushed = 0;
        for (const int count : fsyncs)
            flushed += count;
        QVERIFY2(flushed >= 4, qPrintable(QStringLiteral("%1 flushes for 4 files").arg(flushed)));
#endif
    }

    // ext4 takes the files into memory at once; writing them to its disk
    // fails, as the file behind the loop device cannot grow, and the export
    // must say so instead of finishing as if they were there.
    void failedWriteBackIsTold()
    {
        if (const QString missing = Missing({"/dev/loop-control"}, {"losetup", "mkfs.ext4"}); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString room = work.filePath("room");
        const QString point = work.filePath("ext4");
        QVERIFY(QDir().mkpath(room) && QDir().mkpath(point));
        if (::mount("tmpfs", QFile::encodeName(room).constData(), "tmpfs", 0, "size=4m") != 0)
            QSKIP(qPrintable(QStringLiteral("the kernel refused a tmpfs mount: ") + std::strerror(errno)));
        Mounted roomMounted{room};
        // A sparse image: its blocks are taken from the 4 MiB as ext4 writes them.
        const QString image = room + "/disk.img";
        QCOMPARE(Run("truncate", {"-s", "64M", image}), QString());
        QCOMPARE(Run("mkfs.ext4", {"-q", "-F", "-J", "size=1", image}), QString());
        QProcess attach;
        attach.start("losetup", {"--find", "--show", image});
        QVERIFY(attach.waitForFinished(60000));
        const QString device = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
        if (attach.exitCode() != 0 || device.isEmpty())
            QSKIP(qPrintable("no loop device: " + QString::fromLocal8Bit(attach.readAllStandardError())));
        const auto detach = qScopeGuard([&] { (void)Run("losetup", {"-d", device}); });
        if (::mount(QFile::encodeName(device).constData(), QFile::encodeName(point).constData(), "ext4", 0,
                    "errors=continue")
            != 0)
            QSKIP(qPrintable(QStringLiteral("the kernel refused the ext4 mount: ") + std::strerror(errno)));
        Mounted pointMounted{point};

        const ExportRunResult run = Export("large.pcm", point + "/wav");
        QVERIFY(!run.AllDone());
        QVERIFY2(run.FilesWritten() < 4, qPrintable(QString::number(run.FilesWritten())));
        QVERIFY(!run.unflushed.isEmpty());
        for (const Error& failure : run.unflushed)
            QVERIFY2(failure.what.startsWith("cannot be written: "), qPrintable(failure.text()));
    }
};

QTEST_GUILESS_MAIN(TestDurableFileSystems)
#include "test_durable_file_systems.moc"
