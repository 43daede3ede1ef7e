#include "catalogue/pcm_file_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("natural numbers")
            << QStringList{"RAM10.PCM", "RAM2.PCM", "RAM1.PCM"}
            << QStringList{"RAM1.PCM", "RAM2.PCM", "RAM10.PCM"};
        QTest::newRow("mixed letter case")
            << QStringList{"ram10.pcm", "Bass.Pcm", "RAM2.PCM", "choir.pCm"}
            << QStringList{"Bass.Pcm", "choir.pCm", "RAM2.PCM", "ram10.pcm"};
        QTest::newRow("only names ending in .pcm")
            << QStringList{"a.pcm", "a.pcm.bak", "notes.txt", "pcm", "b.wav", "xpcm"}
            << QStringList{"a.pcm"};
        QTest::newRow("hidden files are no banks") << QStringList{".b.pcm", "a.pcm", ".pcm"} << QStringList{"a.pcm"};
        QTest::newRow("names equal but for case keep one order")
            << QStringList{"ram1.pcm", "RAM1.PCM"}
            << QStringList{"RAM1.PCM", "ram1.pcm"};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }
    void order()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        QTemporaryDir folder;
        for (const QString& name : files)
            Touch(QDir(folder.path()).filePath(name));
        QCOMPARE(ListPcmFiles(folder.path()).value_or(QStringList{"failed"}), listed);
    }

    // A folder that cannot be listed says so and why.
    void missingFolderIsTold()
    {
        QTemporaryDir folder;
        const QString gone = QDir(folder.path()).filePath("gone");
        const auto listed = ListPcmFiles(gone);
        QVERIFY(!listed);
        QCOMPARE(listed.error().text(), gone + QStringLiteral(": the folder cannot be listed: the folder does not exist"));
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
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.pcm")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("real.pcm"), dir.filePath("link.pcm")));
        QVERIFY(QFile::link(dir.filePath("plain.bin"), dir.filePath("other.PCM")));
        QVERIFY(QFile::link(dir.filePath("nothing"), dir.filePath("dangling.pcm")));
        QVERIFY(QFile::link(dir.filePath("loop2.pcm"), dir.filePath("loop1.pcm")));
        QVERIFY(QFile::link(dir.filePath("loop1.pcm"), dir.filePath("loop2.pcm")));
        QVERIFY(QFile::link(dir.filePath("folder.pcm"), dir.filePath("folderlink.pcm")));
        QCOMPARE(ListPcmFiles(folder.path()).value_or(QStringList{"failed"}),
                 (QStringList{"link.pcm", "other.PCM", "real.pcm"}));
#else
        QSKIP("needs named pipes and symbolic links");
#endif
    }
};

QTEST_GUILESS_MAIN(TestPcmFileList)
#include "test_pcm_file_list.moc"
