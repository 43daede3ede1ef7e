/*
 * Runs PosixFileSystem, and the folder helpers built on it, against the real file system and
 * checks results and error numbers. Before each test, init() makes a new temporary root and opens
 * it as a folder; a test then lays out names below it with Qt and hands them to the class, mostly
 * as names relative to that open folder. What came of it is checked with Qt or plain POSIX calls,
 * so the class is not its own only witness. Links mostly lead out of the root into a second
 * temporary folder, where a link followed by mistake would leave a trace. Results are tested as
 * true or false before their value or error is read.
 */
#include "files/file_handle.h"
#include "files/make_folder.h"
#include "files/posix_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace {

// Creates the file or empties one already there. A failure ends the whole program through
// qFatal(), because QVERIFY would only return from this helper and let the test go on without its
// file.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

// What the writer counts on from the system, one operation at a time.
class TestPosixFileSystem : public QObject {
    Q_OBJECT

private:
    // Declared before the handle that is built over it: members are destroyed in reverse order, so
    // the handle goes first and the root is removed after it.
    PosixFileSystem files;
    // Optional so that init() can replace it; a QTemporaryDir cannot be pointed at another folder.
    std::optional<QTemporaryDir> root;
    FileHandle folder;
    // Shared by every test in the run, so tests must leave it as it is: "absent" has to stay
    // missing for the dangling links to dangle.
    QTemporaryDir elsewhere;

    int Folder() const { return folder.Descriptor(); }

private slots:
    void init()
    {
        // Destroys the previous root with all its contents before the new one is made, so no name
        // carries over from one row to the next.
        root.emplace();
        const auto opened = files.OpenFolder(QFile::encodeName(root->path()));
        QVERIFY(opened);
        folder = FileHandle(files, *opened);
        Put(elsewhere.filePath("target"), "target");
    }

    // "kind" is what stands at the name itself, "target" what a link there leads to. Names that
    // are not links expect Missing as their target. The enum values travel as int, which needs no
    // metatype declaration.
    void statusNeverFollowsALink_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::newRow("nothing") << "nothing" << int(NameStatus::Kind::Missing) << int(NameStatus::Kind::Missing);
        QTest::newRow("a file") << "file" << int(NameStatus::Kind::RegularFile) << int(NameStatus::Kind::Missing);
        QTest::newRow("a folder") << "folder" << int(NameStatus::Kind::Folder) << int(NameStatus::Kind::Missing);
        QTest::newRow("a link to a file")
            << "link" << int(NameStatus::Kind::Link) << int(NameStatus::Kind::RegularFile);
        QTest::newRow("a link to a folder")
            << "folder link" << int(NameStatus::Kind::Link) << int(NameStatus::Kind::Folder);
        QTest::newRow("a link to nothing")
            << "dangling" << int(NameStatus::Kind::Link) << int(NameStatus::Kind::Missing);
        // Following this link fails with ELOOP, not ENOENT, so its target counts as Other rather
        // than Missing.
        QTest::newRow("a link to itself") << "loop" << int(NameStatus::Kind::Link) << int(NameStatus::Kind::Other);
    }
    void statusNeverFollowsALink()
    {
        QFETCH(QString, what);
        QFETCH(int, kind);
        QFETCH(int, target);
        // Every row uses this one name; "nothing" matches no branch below and leaves it free.
        const QString path = root->filePath("name");
        if (what == "file")
            Put(path, "x");
        else if (what == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (what == "link")
            QVERIFY(QFile::link(elsewhere.filePath("target"), path));
        else if (what == "folder link")
            QVERIFY(QFile::link(elsewhere.path(), path));
        else if (what == "dangling")
            QVERIFY(QFile::link(elsewhere.filePath("absent"), path));
        else if (what == "loop")
            QVERIFY(QFile::link(path, path));
        const auto status = files.Status(Folder(), "name");
        QVERIFY(status);
        QCOMPARE(int(status->kind), kind);
        QCOMPARE(int(status->target), target);
    }

    // Every missing folder on the way is made with the mode asked for;
    // folders already there, or a link to one, stay as they are.
    void makeFolders_data()
    {
        QTest::addColumn<QString>("path");  // below the root
        QTest::addColumn<int>("error");     // 0: made
        QTest::newRow("one level") << "a" << 0;
        QTest::newRow("three levels") << "a/b/c" << 0;
        QTest::newRow("below an existing folder") << "kept/new" << 0;
        QTest::newRow("through a link to a folder") << "folder link/new" << 0;
        QTest::newRow("there already") << "kept" << 0;
        QTest::newRow("a file in the way") << "file/new" << ENOTDIR;
        // mkdir() itself reports EEXIST for a name held by such a link; the error expected here is
        // that of the target, which is not there.
        QTest::newRow("a link to nothing in the way") << "dangling" << ENOENT;
    }
    void makeFolders()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        QVERIFY(QDir(root->path()).mkdir("kept"));
        // Mode 0705: all rights for the owner, none for the group, read and search for others. It
        // differs from the 0700 asked for below, so a folder whose mode was changed by mistake
        // would show.
        QVERIFY(QFile::setPermissions(root->filePath("kept"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther));
        Put(root->filePath("file"), "x");
        QVERIFY(QFile::link(elsewhere.path(), root->filePath("folder link")));
        QVERIFY(QFile::link(elsewhere.filePath("absent"), root->filePath("dangling")));

        const auto made = MakeFolders(files, root->filePath(path), 0700);

        QCOMPARE(made ? 0 : made.error().number, error);
        if (error != 0)
            return;
        QVERIFY(QFileInfo(root->filePath(path)).isDir());
        struct stat status{};
        // Walks up from the full path by dropping the last part each time: "a/b/c", "a/b", "a",
        // then an empty string, which ends the loop.
        for (QString part = path; !part.isEmpty(); part = part.section(u'/', 0, -2)) {
            // stat() follows links, so this part would show the mode of the folder outside, which
            // MakeFolders() did not make.
            if (part == "folder link")
                continue;
            QCOMPARE(::stat(QFile::encodeName(root->filePath(part)).constData(), &status), 0);
            // A folder that was there keeps its own mode.
            QCOMPARE(status.st_mode & 0777, mode_t(part == "kept" ? 0705 : 0700));
        }
    }

    void readOnlyFileShowsNoWriteBits()
    {
        Put(root->filePath("kept"), "x");
        QVERIFY(QFile::setPermissions(root->filePath("kept"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const auto status = files.Status(Folder(), "kept");
        QVERIFY(status);
        // 0440 is read for owner and group. The exact comparison also shows that the file type
        // bits are not part of the permissions.
        QCOMPARE(status->permissions, mode_t(0440));
    }

    void linksAreNeverOpened()
    {
        QVERIFY(QFile::link(elsewhere.filePath("target"), root->filePath("link")));
        QVERIFY(QFile::link(elsewhere.filePath("absent"), root->filePath("dangling")));
        // A plain create would go through the link and make "absent" in the other folder. Creation
        // must fail because the name is taken, even though its target is missing, and the check on
        // "absent" shows that nothing was made there.
        const auto created = files.CreateNew(Folder(), "dangling", 0644);
        QVERIFY(!created);
        QCOMPARE(created.error().number, EEXIST);
        QVERIFY(!QFile::exists(elsewhere.filePath("absent")));
        const auto opened = files.OpenExisting(Folder(), "link");
        QVERIFY(!opened);
        QCOMPARE(opened.error().number, ELOOP);
    }

    // A folder is opened by its name in another, never through a link.
    void subfolderIsNeverReachedThroughALink_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");  // 0: opened
        QTest::newRow("a folder") << "folder" << 0;
        // Not the ELOOP that OpenExisting() gives for a link: from the error alone a caller cannot
        // tell a link to a folder from a file.
        QTest::newRow("a link to a folder") << "folder link" << ENOTDIR;
        QTest::newRow("a file") << "file" << ENOTDIR;
        QTest::newRow("nothing") << "nothing" << ENOENT;
    }
    void subfolderIsNeverReachedThroughALink()
    {
        QFETCH(QString, what);
        QFETCH(int, error);
        QVERIFY(QDir(root->path()).mkdir("folder"));
        Put(root->filePath("file"), "x");
        QVERIFY(QFile::link(elsewhere.path(), root->filePath("folder link")));
        const auto opened = files.OpenSubfolder(Folder(), QFile::encodeName(what));
        QCOMPARE(opened ? 0 : opened.error().number, error);
        if (opened)
            QVERIFY(FileHandle(files, *opened).IsOpen());
    }

    // The program's own names, "own" and "own/inner" below the root: what
    // stands at one and is not a folder goes as a name, never followed, and
    // a private folder is made in its place when one is asked for.
    void ownFolderTakesItsNamesBack_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("what");
        // Two places times seven things that may stand there: 14 rows.
        for (const char* at : {"own", "own/inner"}) {
            for (const char* what : {"nothing", "folder", "folder link", "file link", "dangling", "loop", "file"})
                QTest::addRow("%s at %s", what, at) << at << what;
        }
    }
    void ownFolderTakesItsNamesBack()
    {
        QFETCH(QString, at);
        QFETCH(QString, what);
        // Made anew for each row, because the end of the test compares its complete contents.
        QTemporaryDir outside;
        Put(outside.filePath("target"), "target");
        QVERIFY(QDir(outside.path()).mkdir("folder"));
        Put(outside.filePath("folder/kept"), "kept");
        // The parent has to exist before anything can be put at "own/inner".
        if (at != "own")
            QVERIFY(QDir(root->path()).mkdir("own"));
        const QString path = root->filePath(at);
        if (what == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (what == "folder link")
            QVERIFY(QFile::link(outside.filePath("folder"), path));
        else if (what == "file link")
            QVERIFY(QFile::link(outside.filePath("target"), path));
        else if (what == "dangling")
            QVERIFY(QFile::link(outside.filePath("absent"), path));
        else if (what == "loop")
            QVERIFY(QFile::link(path, path));
        else if (what == "file")
            Put(path, "x");
        // The trailing slash matters: in an ordinary path lookup it makes the system follow a link
        // in last place, which these helpers must not do.
        const QString own = root->filePath("own/inner/");

        // The 2 covers the last two parts of the path, "own" and "inner". Success with no folder
        // inside is a result of its own, distinct from an error: it is expected in every row but
        // the one where "own/inner" is already a folder.
        const auto opened = OpenOwnFolder(files, own, 2);
        QVERIFY(opened);
        QCOMPARE(opened->has_value(), what == "folder" && at == "own/inner");
        const auto status = files.Status(Folder(), QFile::encodeName(at));
        QVERIFY(status);
        // Opening alone already clears the name: a link or file is gone here, before
        // MakeOwnFolder() is called.
        QCOMPARE(int(status->kind), int(what == "folder" ? NameStatus::Kind::Folder : NameStatus::Kind::Missing));

        const auto made = MakeOwnFolder(files, own, 2, 0700);
        QVERIFY(made);
        // Creating a file through the returned handle and finding it by path shows that the handle
        // belongs to the folder now standing at "own/inner".
        QVERIFY(files.CreateNew(made->Descriptor(), "new", 0600));
        QVERIFY(QFileInfo::exists(root->filePath("own/inner/new")));
        for (const QString name : {"own", "own/inner"}) {
            struct stat folderStatus{};
            // lstat() rather than stat(), so that a link left in place would not pass for the
            // folder it leads to.
            QCOMPARE(::lstat(QFile::encodeName(root->filePath(name)).constData(), &folderStatus), 0);
            QVERIFY(S_ISDIR(folderStatus.st_mode));
            // A folder that was there keeps its own mode.
            const bool there = name == at ? what == "folder" : name == "own";
            // With a link at "own", both folders are new and must be 0700. With a file at
            // "own/inner", "own" was made by the test itself, under the process's umask, so only
            // "inner" is compared.
            if (!there)
                QCOMPARE(folderStatus.st_mode & 0777, mode_t(0700));
        }
        // What the links led to is as it was.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"folder", "target"}));
        // Replacing a link to a folder must remove the link alone, never empty the folder behind
        // it.
        QCOMPARE(QDir(outside.filePath("folder")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"kept"});
    }

    void unnamedFileAppearsOnlyWhenNamed()
    {
        const auto created = files.CreateUnnamed(Folder(), 0644);
        // The message may be built even when the check passes, so error() is asked for only when
        // there is no value.
        QVERIFY2(created, qPrintable(QString::number(created ? 0 : created.error().number)));
        FileHandle file(files, *created);
        QVERIFY(files.Write(file.Descriptor(), "whole", 5));
        // Hidden names are listed too, so a temporary file under a dot name would also be caught.
        QVERIFY(QDir(root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        Put(root->filePath("taken"), "x");
        // Linking never replaces a file already there. The failed attempt leaves the unnamed file
        // usable, and it is linked under another name next.
        const auto taken = files.Link(file.Descriptor(), Folder(), "taken");
        QVERIFY(!taken);
        QCOMPARE(taken.error().number, EEXIST);
        QVERIFY(files.Link(file.Descriptor(), Folder(), "named"));
        QVERIFY(file.Close());
        QFile named(root->filePath("named"));
        QVERIFY(named.open(QIODevice::ReadOnly));
        QCOMPARE(named.readAll(), QByteArray("whole"));
    }

    void lockShowsAFileInUse()
    {
        Put(root->filePath("busy"), "x");
        // Opened twice on purpose: the lock has to conflict between two openings of one file, even
        // within a single process.
        const auto first = files.OpenExisting(Folder(), "busy");
        const auto second = files.OpenExisting(Folder(), "busy");
        QVERIFY(first && second);
        FileHandle holder(files, *first);
        const FileHandle other(files, *second);
        // A lock held elsewhere is the value false, not an error. Each fallback is the opposite of
        // what is expected, so an error fails the comparison instead of passing for an answer.
        QCOMPARE(files.TryLock(holder.Descriptor()).value_or(false), true);
        QCOMPARE(files.TryLock(other.Descriptor()).value_or(true), false);
        // Closing the holder is what releases the lock; the other descriptor can then take it.
        QVERIFY(holder.Close());
        QCOMPARE(files.TryLock(other.Descriptor()).value_or(false), true);
    }

    // A bank is read through a link as the user named it, a pipe is opened
    // without waiting for a writer, and a read brings what is there, then 0.
    void readingFollowsLinksNeverWaits()
    {
        Put(root->filePath("bank"), "twelve bytes");
        QVERIFY(QFile::link(root->filePath("bank"), root->filePath("link")));
        // Nothing ever writes to this pipe, so an open that waited for a writer would hang the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(root->filePath("pipe")).constData(), 0600), 0);
        const auto opened = files.OpenForReading(QFile::encodeName(root->filePath("link")));
        QVERIFY(opened);
        const FileHandle bank(files, *opened);
        // Asks about the open file rather than a name, so it reports the regular file behind the
        // link.
        const auto status = files.Status(bank.Descriptor());
        QVERIFY(status);
        QCOMPARE(status->kind, NameStatus::Kind::RegularFile);
        QCOMPARE(status->size, qint64(12));
        // Zeroed and longer than the text: after 12 bytes are read, bytes[12] is still zero and
        // ends the string for the QByteArray below.
        char bytes[32] = {};
        QCOMPARE(files.Read(bank.Descriptor(), bytes, sizeof bytes).value_or(-1), qint64(12));
        QCOMPARE(QByteArray(bytes), QByteArray("twelve bytes"));
        QCOMPARE(files.Read(bank.Descriptor(), bytes, sizeof bytes).value_or(-1), qint64(0));

        const auto pipe = files.OpenForReading(QFile::encodeName(root->filePath("pipe")));
        QVERIFY(pipe);
        const FileHandle pipeHandle(files, *pipe);
        QCOMPARE(files.Status(pipeHandle.Descriptor())->kind, NameStatus::Kind::Other);
        QCOMPARE(files.OpenForReading(QFile::encodeName(root->filePath("missing"))).error().number, ENOENT);
    }

    // The type tells memory from disk; the flushes of one file succeed on both.
    void fileSystemTypeAndFlushes()
    {
        constexpr qint64 Tmpfs = 0x01021994;
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
            QSKIP("no /dev/shm");
        const auto shm = files.OpenFolder("/dev/shm");
        QVERIFY(shm);
        const FileHandle memory(files, *shm);
        QCOMPARE(files.FileSystemType(memory.Descriptor()).value_or(-1), Tmpfs);
        // The same steps run in shared memory and in the test's root. The files are never given a
        // name, so nothing is left behind in /dev/shm.
        for (const int where : {memory.Descriptor(), Folder()}) {
            const auto created = files.CreateUnnamed(where, 0600);
            QVERIFY(created);
            const FileHandle file(files, *created);
            QVERIFY(files.Write(file.Descriptor(), "bytes", 5));
            // The range from 0 with length 5 is exactly what was written; write-back is started
            // first, then waited for.
            QVERIFY(files.StartWriteBack(file.Descriptor(), 0, 5));
            QVERIFY(files.WaitForWriteBack(file.Descriptor()));
            QVERIFY(files.FlushData(file.Descriptor()));
            QVERIFY(files.Touch(where));
        }
    }

    void listingShowsHiddenNames()
    {
        Put(root->filePath(".hidden"), "x");
        Put(root->filePath("plain"), "x");
        auto names = files.List(Folder());
        QVERIFY(names);
        // A folder is listed in no particular order, so the names are sorted before comparing. The
        // exact match also shows that "." and ".." are left out.
        std::sort(names->begin(), names->end());
        QCOMPARE(*names, (QList<QByteArray>{".hidden", "plain"}));
        const auto space = files.FreeSpace(Folder());
        QVERIFY(space && space->free > 0 && space->size >= space->free);
    }
};

// Needs no display, as it sets up only a core application. The .moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPosixFileSystem)
#include "test_posix_file_system.moc"
