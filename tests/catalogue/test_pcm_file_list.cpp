/*
 * Checks which names a folder listing takes as banks, in what order, and what is reported when a
 * folder or a name cannot be used. Each case works in a temporary folder of its own and compares
 * the names returned; what the files contain plays no part. Links, pipes and raw file names need
 * Unix calls, so the two cases that use them skip themselves elsewhere. The last case also runs
 * the folder scan, since a name left out of the list is reported there.
 */
#include "catalogue/folder_scan.h"
#include "catalogue/pcm_file_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestPcmFileList : public QObject {
    Q_OBJECT

private:
    static void Touch(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bank");
    }
    // The names listed, or "failed" when the folder could not be listed.
    static QStringList Listed(const QString& folder)
    {
        // The marker does not end in .pcm, so it cannot be mistaken for a listed bank.
        const auto listed = ListPcmFiles(folder);
        return listed ? listed->names : QStringList{"failed"};
    }

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("natural numbers") << QStringList{"RAM10.PCM", "RAM2.PCM", "RAM1.PCM"}
                                         << QStringList{"RAM1.PCM", "RAM2.PCM", "RAM10.PCM"};
        // Letter case is ignored when sorting, so the digits still decide between RAM2 and ram10.
        QTest::newRow("mixed letter case") << QStringList{"ram10.pcm", "Bass.Pcm", "RAM2.PCM", "choir.pCm"}
                                           << QStringList{"Bass.Pcm", "choir.pCm", "RAM2.PCM", "ram10.pcm"};
        QTest::newRow("only names ending in .pcm")
            << QStringList{"a.pcm", "a.pcm.bak", "notes.txt", "pcm", "b.wav", "xpcm"} << QStringList{"a.pcm"};
        QTest::newRow("hidden files are no banks") << QStringList{".b.pcm", "a.pcm", ".pcm"} << QStringList{"a.pcm"};
        // Ignoring case leaves these two equal, so a further comparison has to put the capitals
        // first; otherwise their order could follow the one in which the folder returns them.
        QTest::newRow("names equal but for case keep one order")
            << QStringList{"ram1.pcm", "RAM1.PCM"} << QStringList{"RAM1.PCM", "ram1.pcm"};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }
    void order()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        QTemporaryDir folder;
        for (const QString& name : files)
            Touch(QDir(folder.path()).filePath(name));
        QCOMPARE(Listed(folder.path()), listed);
    }

    // A folder that cannot be listed says so and why.
    void missingFolderIsTold()
    {
        QTemporaryDir folder;
        const QString gone = QDir(folder.path()).filePath("gone");
        const auto listed = ListPcmFiles(gone);
        QVERIFY(!listed);
        QCOMPARE(listed.error().text(),
                 gone + QStringLiteral(": the folder cannot be listed: the folder does not exist"));
    }

    // Only regular files, directly or through a link, are banks.
    void onlyRegularFiles()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        const QDir dir(folder.path());
        Touch(dir.filePath("real.pcm"));
        Touch(dir.filePath("plain.bin"));
        QVERIFY(dir.mkdir("folder.pcm"));
        // Opening a pipe for reading can block until something opens it for writing, so one must
        // not be listed as a bank to open.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.pcm")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("real.pcm"), dir.filePath("link.pcm")));
        // The link's own name carries the .PCM ending; that of its target, plain.bin, does not
        // matter.
        QVERIFY(QFile::link(dir.filePath("plain.bin"), dir.filePath("other.PCM")));
        QVERIFY(QFile::link(dir.filePath("nothing"), dir.filePath("dangling.pcm")));
        // Each of these two links points at the other, so neither leads to a file.
        QVERIFY(QFile::link(dir.filePath("loop2.pcm"), dir.filePath("loop1.pcm")));
        QVERIFY(QFile::link(dir.filePath("loop1.pcm"), dir.filePath("loop2.pcm")));
        QVERIFY(QFile::link(dir.filePath("folder.pcm"), dir.filePath("folderlink.pcm")));
        QCOMPARE(Listed(folder.path()), (QStringList{"link.pcm", "other.PCM", "real.pcm"}));
#else
        QSKIP("needs named pipes and symbolic links");
#endif
    }

    // A name in another encoding than UTF-8 (old archives carry Latin-1
    // ones) could not be opened by its decoded name: it is not listed, and
    // the scan's warning says why instead of calling it removed.
    void nameOutsideUtf8IsTold()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        Touch(QDir(folder.path()).filePath("RAM1.PCM"));
        // Joined as bytes, since a QString would be encoded again on the way to the system and
        // lose the raw byte. C9 opens a two-byte sequence in UTF-8, and the T after it cannot
        // continue one.
        const QByteArray latin1 = QFile::encodeName(folder.path()) + "/\xC9TUDE.PCM";
        const int made = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(made >= 0);
        ::close(made);
        QCOMPARE(Listed(folder.path()), QStringList{"RAM1.PCM"});
        const FolderScan scan = ScanPcmFolder(folder.path());
        QStringList told;
        for (const Error& error : scan.damaged)
            told.append(error.text());
        // Qt's removal of the temporary folder cannot name the file either.
        QCOMPARE(::unlink(latin1.constData()), 0);
        QVERIFY2(told.contains(QFile::decodeName("\xC9TUDE.PCM")
                               + QStringLiteral(": cannot be opened: its file name is not in UTF-8, this system's "
                                                "character encoding; rename the file to read it")),
                 qPrintable(told.join(u'\n')));
#else
        QSKIP("needs file names of any bytes");
#endif
    }
};

QTEST_GUILESS_MAIN(TestPcmFileList)
#include "test_pcm_file_list.moc"
