/*
 * Checks when a copy counts as installed, which folder it then works in, and where the user's
 * music folder is found. Each test builds a small file tree below a temporary folder, naming
 * everything by relative paths that Path turns into full ones. IsInstalledCopy and
 * ChooseProgramFolder are then run on that tree and must agree with each other. The music folder
 * test asks Qt itself, with the environment redirected by EnvironmentSetting.
 */
#include "build_settings.h"
#include "start/program_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// Sets an environment variable for its lifetime, then puts back what was there.
class EnvironmentSetting {
public:
    // Keeps the pointer, not a copy of the name, so the text must outlive the object, as a literal
    // does.
    EnvironmentSetting(const char* name, const QString& value) : name(name)
    {
        // A variable that was unset is kept apart from one that was empty, so that the destructor
        // can remove it again.
        if (qEnvironmentVariableIsSet(name))
            before = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentSetting()
    {
        if (before)
            qputenv(name, *before);
        else
            qunsetenv(name);
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name;
    std::optional<QByteArray> before;
};

// Which copy is an installed one, and where each copy works.
class TestProgramFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> top;

    // Usable only between init and cleanup, while `top` holds a folder.
    QString Path(const QString& relative) const { return QDir(top->path()).filePath(relative); }

    // QVERIFY needs a function returning void, and on failure it leaves just this helper; the
    // calling test goes on, already marked as failed.
    void MakeFolder(const QString& relative) const { QVERIFY(QDir().mkpath(Path(relative))); }

    void MakeFile(const QString& relative) const
    {
        // Opening a file for writing does not create the folders above it.
        QVERIFY(QDir().mkpath(QFileInfo(Path(relative)).absolutePath()));
        QFile file(Path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    static QString DesktopEntry(const QString& prefix)
    {
        return prefix + QStringLiteral("/share/applications/") + QString::fromUtf8(BuildSettings::DesktopId)
            + QStringLiteral(".desktop");
    }

private slots:
    // Runs before every data row too, so a desktop entry made for one row cannot make the next one
    // look installed.
    void init()
    {
        top = std::make_unique<QTemporaryDir>();
        QVERIFY(top->isValid());
    }

    void cleanup() { top.reset(); }

    // The rows hold relative paths because Qt Test calls this before init, when there is no folder
    // yet for Path to use.
    void installedOrPortable_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<bool>("installed");

        QTest::newRow("bin with the desktop entry in ../share")
            << QStringList{"usr/bin"} << QStringList{DesktopEntry("usr")} << "usr/bin" << true;
        QTest::newRow("bin alone") << QStringList{"usr/bin", "usr/share/applications"} << QStringList{} << "usr/bin"
                                   << false;
        QTest::newRow("another program's entry only")
            << QStringList{"usr/bin"} << QStringList{"usr/share/applications/other.desktop"} << "usr/bin" << false;
        // The entry lies in ../share as it would for an installed copy; the folder's name, not
        // being "bin", decides.
        QTest::newRow("build folder with share beside it")
            << QStringList{"build"} << QStringList{DesktopEntry("build/..")} << "build" << false;
        // The entry's path is in the list of folders, so it exists but is no file.
        QTest::newRow("entry that is a folder")
            << QStringList{"usr/bin", DesktopEntry("usr")} << QStringList{} << "usr/bin" << false;
        // The folder above "bin" may have any name.
        QTest::newRow("bin inside a build folder")
            << QStringList{"build/bin"} << QStringList{DesktopEntry("build")} << "build/bin" << true;
    }

    void installedOrPortable()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QString, executableFolder);
        QFETCH(bool, installed);
        for (const QString& folder : folders)
            MakeFolder(folder);
        for (const QString& file : files)
            MakeFile(file);
        // Not created here, so the last check can tell whether choosing the folder made it.
        const QString music = Path(QStringLiteral("home/Music"));

        QCOMPARE(IsInstalledCopy(Path(executableFolder)), installed);
        const ProgramFolder chosen = ChooseProgramFolder(Path(executableFolder), music);
        QCOMPARE(chosen.installed, installed);
        QCOMPARE(chosen.path, installed ? music + QStringLiteral("/Veltrane") : Path(executableFolder));
        QVERIFY(!chosen.problem);
        // Only an installed copy makes a folder of its own, with the music folder above it.
        QCOMPARE(QFileInfo(music + QStringLiteral("/Veltrane")).isDir(), installed);
    }

    // A folder left by an earlier run is taken as it is: finding it there is no problem, and the
    // bank inside must survive.
    void userFolderIsKept()
    {
        MakeFile(DesktopEntry(QStringLiteral("usr")));
        MakeFolder(QStringLiteral("usr/bin"));
        MakeFile(QStringLiteral("home/Music/Veltrane/RAM1.PCM"));
        const ProgramFolder chosen =
            ChooseProgramFolder(Path(QStringLiteral("usr/bin")), Path(QStringLiteral("home/Music")));
        QVERIFY(!chosen.problem);
        QVERIFY(QFile::exists(chosen.path + QStringLiteral("/RAM1.PCM")));
    }

    // A failure does not send the copy back to the executable's folder: it stays installed, keeps
    // the path it wanted and carries the problem along.
    void userFolderThatCannotBeMade()
    {
        MakeFile(DesktopEntry(QStringLiteral("usr")));
        MakeFolder(QStringLiteral("usr/bin"));
        // A plain file takes the name the folder needs.
        MakeFile(QStringLiteral("home/Music/Veltrane"));
        const ProgramFolder chosen =
            ChooseProgramFolder(Path(QStringLiteral("usr/bin")), Path(QStringLiteral("home/Music")));
        QVERIFY(chosen.installed);
        QCOMPARE(chosen.path, Path(QStringLiteral("home/Music/Veltrane")));
        // Guards the next check, which reads through `problem`.
        QVERIFY(chosen.problem);
        QCOMPARE(
            chosen.problem->text(),
            Path(QStringLiteral("home/Music/Veltrane"))
                + QStringLiteral(
                    ": the folder for banks and exports cannot be created: a file named \"Veltrane\" is in its place"));
    }

    // The music folder follows the desktop's user folders and falls back to
    // ~/Music; HOME and XDG_CONFIG_HOME are the test's own, so the machine's
    // settings play no part.
    void musicFolderOfTheUser_data()
    {
        QTest::addColumn<QByteArray>("userDirs");  // ~/.config/user-dirs.dirs; empty: none
        QTest::addColumn<QString>("music");

        QTest::newRow("no user folders named") << QByteArray() << "home/Music";
        QTest::newRow("named by the desktop") << QByteArray("XDG_MUSIC_DIR=\"$HOME/Musik\"\n") << "home/Musik";
    }

    void musicFolderOfTheUser()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, music);
        MakeFolder(QStringLiteral("home"));
        MakeFolder(QStringLiteral("config"));
        // The file closes at the end of this block, so its text is on disk before Qt looks for it.
        if (!userDirs.isEmpty()) {
            QFile file(Path(QStringLiteral("config/user-dirs.dirs")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs);
        }
        // Both settings must be in place before the question below. As locals they are undone even
        // when the check fails and returns. The "$HOME" in the second row resolves to this folder,
        // giving home/Musik.
        const EnvironmentSetting home("HOME", Path(QStringLiteral("home")));
        const EnvironmentSetting config("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), Path(music));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
