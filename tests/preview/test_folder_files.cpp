/*
 * Checks two folder functions on real temporary folders: DirExists, which tells whether a path
 * leads to a folder, and DeleteFilesIn, which removes files and links directly in a folder but
 * leaves its subfolders. Links are the main concern: DirExists follows them, while DeleteFilesIn
 * must remove the link and leave its target alone. For that, the deletion tests keep a second
 * temporary folder outside the one emptied and look at it afterwards.
 */
#include "folder_helpers.h"
#include "preview/folder_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFolderFiles : public QObject {
    Q_OBJECT

private slots:
    void dirExists_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("folder with separator") << "folder/" << true;
        QTest::newRow("link to a folder") << "folder-link" << true;
        QTest::newRow("file") << "file" << false;
        QTest::newRow("link to a file") << "file-link" << false;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("nothing there") << "missing" << false;
        // The path runs through a regular file, so the lookup itself fails instead of finding
        // nothing.
        QTest::newRow("below a file") << "file/below" << false;
    }
    void dirExists()
    {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        // The slot runs once per row, so each row gets a fresh folder with the whole set of
        // entries.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("folder"));
        WriteFile(root.filePath("file"));
        QVERIFY(QFile::link(root.filePath("folder"), root.filePath("folder-link")));
        QVERIFY(QFile::link(root.filePath("file"), root.filePath("file-link")));
        // Nothing named "gone" is ever made; a symbolic link may point to a missing target.
        QVERIFY(QFile::link(root.filePath("gone"), root.filePath("dangling")));
        QCOMPARE(DirExists(root.path() + u'/' + relative), exists);
    }

    void dirExistsOfNothing()
    {
        QVERIFY(!DirExists(QString()));
        // A string of one NUL is not empty to Qt, but a system call reading it as a C string sees
        // an empty name.
        QVERIFY(!DirExists(QString(QChar(u'\0'))));
    }

    void deletesFilesAndLinksOnly()
    {
        QTemporaryDir root;
        QTemporaryDir outside;
        const QString cache = root.filePath("cache");
        QVERIFY(QDir().mkpath(cache + "/sub/deeper"));
        WriteFile(cache + "/0_0.wav");
        WriteFile(cache + "/.hidden");
        WriteFile(cache + "/no extension");
        WriteFile(cache + "/sub/kept.wav");
        WriteFile(cache + "/sub/deeper/kept too.wav");
        WriteFile(outside.filePath("target.wav"), "target");
        QVERIFY(QDir(outside.path()).mkdir("target folder"));
        WriteFile(outside.filePath("target folder/inside.wav"), "inside");
        QVERIFY(QFile::link(outside.filePath("target.wav"), cache + "/file-link.wav"));
        QVERIFY(QFile::link(outside.filePath("target folder"), cache + "/folder-link"));
        // A dangling link has to go as well, though asking whether its target exists would say no.
        QVERIFY(QFile::link(outside.filePath("never there"), cache + "/dangling"));

        DeleteFilesIn(cache, 1);

        // Every file and link directly in the folder is gone, the link to a folder included; only
        // the real subfolder stays.
        QCOMPARE(Entries(cache), QStringList{"sub"});
        // The deletion does not go down: files in subfolders are kept at both depths.
        QCOMPARE(Entries(cache + "/sub"), (QStringList{"deeper", "kept.wav"}));
        QCOMPARE(Entries(cache + "/sub/deeper"), QStringList{"kept too.wav"});
        // What the links pointed to is untouched.
        QFile target(outside.filePath("target.wav"));
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("target"));
        // Had the folder link been followed, inside.wav would be missing here.
        QCOMPARE(Entries(outside.filePath("target folder")), QStringList{"inside.wav"});
    }

    // The last names of the folder are the program's own, here "cache" and
    // "drag" inside it: a link or a file at one goes as a name, and what a
    // link points to is never emptied.
    void whatIsNoFolderAtAnOwnNameGoesAsAName_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("link");
        QTest::newRow("link at the folder") << "cache/drag" << true;
        QTest::newRow("link at the folder above it") << "cache" << true;
        QTest::newRow("file at the folder") << "cache/drag" << false;
    }
    // Puts a link or a file at one of the two own names, empties cache/drag and expects that entry
    // gone with the outside folder unchanged.
    void whatIsNoFolderAtAnOwnNameGoesAsAName()
    {
        QFETCH(QString, at);
        QFETCH(bool, link);
        QTemporaryDir root;
        QTemporaryDir outside;
        WriteFile(outside.filePath("0_0.wav"), "kept");
        // With the link at "cache" itself that name must stay free; in the other rows "cache" is a
        // real folder holding the entry.
        if (at != "cache")
            QVERIFY(QDir(root.path()).mkdir("cache"));
        if (link)
            QVERIFY(QFile::link(outside.path(), root.filePath(at)));
        else
            WriteFile(root.filePath(at));

        // The 2 covers both own names, "cache" and "drag", where the other tests pass 1 for a
        // single one. An empty result means nothing failed to be deleted.
        QVERIFY(DeleteFilesIn(root.filePath("cache/drag"), 2).isEmpty());

        // A link at "cache" is removed, leaving the root empty; a real "cache" folder stays,
        // without its "drag" entry.
        QCOMPARE(Entries(root.path()), at == "cache" ? QStringList{} : QStringList{"cache"});
        QVERIFY(Entries(root.filePath("cache")).isEmpty());
        QCOMPARE(Entries(outside.path()), QStringList{"0_0.wav"});
        QFile kept(outside.filePath("0_0.wav"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }

    void deletingInEmptyOrMissingFolderIsHarmless()
    {
        QTemporaryDir root;
        WriteFile(root.filePath("beside.wav"));
        DeleteFilesIn(root.filePath("missing"), 1);
        QVERIFY(QDir(root.path()).mkdir("empty"));
        DeleteFilesIn(root.filePath("empty"), 1);
        // An emptied folder is itself kept.
        QVERIFY(DirExists(root.filePath("empty")));
        // An empty name is not the current folder.
        const QString before = QDir::currentPath();
        // If an empty name were taken for the working folder, beside.wav would be deleted.
        QVERIFY(QDir::setCurrent(root.path()));
        DeleteFilesIn(QString(), 1);
        // Restored before the comparison, so a failure there does not leave the process in a
        // folder about to be removed.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(Entries(root.path()), (QStringList{"beside.wav", "empty"}));
    }
};

QTEST_GUILESS_MAIN(TestFolderFiles)
#include "test_folder_files.moc"
