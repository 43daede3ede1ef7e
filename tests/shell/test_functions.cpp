/*
 * Checks where CutAtNull ends a string, and which folders DesktopFunctions derives from the
 * environment. The folder tests point an XDG variable at a temporary folder, ask once, and put the
 * saved value back before comparing, so a failed comparison does not carry the change into later
 * tests.
 */
#include "shell/desktop_functions.h"
#include "shell/functions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestFunctions : public QObject {
    Q_OBJECT

private slots:
    void cutAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cut");
        // Joined in as a QChar, because a conversion from a plain literal would stop at the NUL
        // and drop what follows.
        const QChar nul(u'\0');
        QTest::newRow("no NUL") << "C:\\Temp\\" << "C:\\Temp\\";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("NUL then spaces") << QString("C:\\Temp\\") + nul + "     " << "C:\\Temp\\";
        QTest::newRow("first NUL counts") << QString("ab") + nul + "cd" + nul << "ab";
        QTest::newRow("NUL first") << QString(nul) + "rest" << "";
        QTest::newRow("spaces kept without NUL") << "  a b  " << "  a b  ";
    }
    void cutAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, cut);
        QCOMPARE(CutAtNull(text), cut);
    }

    void tempFolderIsTheRuntimeFolder_data()
    {
        QTest::addColumn<int>("depth");  // nested folders below a private root
        QTest::newRow("short path") << 0;
        // Twelve levels add 10 × 23 + 2 × 24 = 278 characters to the root, and the path must come
        // back uncut.
        QTest::newRow("long path") << 12;
    }
    void tempFolderIsTheRuntimeFolder()
    {
        QFETCH(int, depth);
        QTemporaryDir root;  // made private to the user, as a runtime folder must be
        QString folder = root.path();
        for (int k = 0; k < depth; ++k)
            folder += QStringLiteral("/level-%1-of-the-folders").arg(k);
        QVERIFY(QDir().mkpath(folder));
        // mkpath creates the nested folders with default permissions; the privacy of root does not
        // carry over to them.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));

        const QString temp = DesktopFunctions().GetTempFolder();

        qputenv("XDG_RUNTIME_DIR", before);
        // The trailing slash is part of the result, so a file name can be appended directly.
        QCOMPARE(temp, folder + u'/');
        QVERIFY(QFileInfo(temp).isDir());
    }

    // The cache on disk is the program's own folder in the user's cache folder.
    void cacheFolderIsTheUsersCacheFolder()
    {
        QTemporaryDir root;
        const QByteArray before = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root.path()));
        const QString cache = DesktopFunctions().GetCacheFolder();
        qputenv("XDG_CACHE_HOME", before);
        QCOMPARE(cache, root.path() + u'/' + QCoreApplication::applicationName() + u'/');
    }
};

QTEST_GUILESS_MAIN(TestFunctions)
#include "test_functions.moc"
