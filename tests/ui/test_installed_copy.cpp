#include "start/program_folder.h"
#include "window_fixture.h"

#include <QAction>
#include <QIcon>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

// An installed copy (its executable in a bin folder with the desktop entry in
// ../share) works in ~/Music/Veltrane: it lists the banks there and exports
// into its wav folder, writing nothing beside its executable. HOME and
// XDG_CONFIG_HOME are the test's own, so the machine's settings play no part.
class TestInstalledCopy : public QObject, public WindowFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QTemporaryDir> prefix;
    ProgramFolder chosen;  // what the last StartInstalledCopy() chose

    QString Bin() const { return prefix->path() + QStringLiteral("/bin"); }
    QString UserFolder() const { return home->path() + QStringLiteral("/Music/Veltrane"); }

    // What main() does: decide the folder, then open the window on it.
    std::unique_ptr<MainForm> StartInstalledCopy()
    {
        chosen = ChooseProgramFolder(Bin(), QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
        return Shown(std::make_unique<MainForm>(fakes->shell(), chosen.path, nullptr, *roomyFiles));
    }

private slots:
    void init()
    {
        StartFixture();
        home = std::make_unique<QTemporaryDir>();
        prefix = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/.config")).toLocal8Bit());
        QVERIFY(QDir().mkpath(Bin()));
        QVERIFY(QDir().mkpath(prefix->path() + QStringLiteral("/share/applications")));
        WriteFile(Bin() + QStringLiteral("/veltrane"));
        WriteFile(prefix->path() + QStringLiteral("/share/applications/") + QString::fromUtf8(BuildSettings::DesktopId)
                  + QStringLiteral(".desktop"));
    }

    void cleanup()
    {
        prefix.reset();
        home.reset();
        EndFixture();
    }

    void firstStartMakesTheUserFolder()
    {
        auto form = StartInstalledCopy();
        QVERIFY(chosen.installed);
        QVERIFY(!chosen.problem);
        QCOMPARE(chosen.path, UserFolder());
        QVERIFY(QFileInfo(UserFolder()).isDir());
        QCOMPARE(form->State().pcmFolder, UserFolder());
        QCOMPARE(form->Controls().listPcm->count(), 0);
        QCOMPARE(Entries(Bin()), QStringList{"veltrane"});
    }

    void listsAndExportsInTheUserFolder()
    {
        QVERIFY(QDir().mkpath(UserFolder()));
        Bank(UserFolder(), QStringLiteral("RAM1.PCM"), {"Piano 1", "Strings"});
        Bank(UserFolder(), QStringLiteral("RAM2.PCM"), {"Organ"});
        auto form = StartInstalledCopy();
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), (QStringList{"RAM1.PCM", "RAM2.PCM"}));

        QTest::mouseClick(c.buttonConvertAllWave, Qt::LeftButton);
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"information: Finished, 3 wave files were extracted"});
        QCOMPARE(Entries(UserFolder() + QStringLiteral("/wav")),
                 (QStringList{"RAM1.PCM_00_Piano 1.wav", "RAM1.PCM_00_Strings.wav", "RAM2.PCM_00_Organ.wav"}));
        // The reset after the export lists the user folder again.
        QCOMPARE(Lines(c.listPcm), (QStringList{"RAM1.PCM", "RAM2.PCM"}));
        form->Menus().openWavFolder->trigger();
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{QUrl::fromLocalFile(UserFolder() + QStringLiteral("/wav"))});
        QCOMPARE(Entries(Bin()), QStringList{"veltrane"});
        QCOMPARE(Entries(prefix->path()), (QStringList{"bin", "share"}));
    }

    // The desktop's icon is the window's too.
    void windowIcon()
    {
        auto form = StartInstalledCopy();
        const QPixmap icon = form->windowIcon().pixmap(32, 32);
        QVERIFY2(!icon.isNull(),
                 "the SVG icon did not load (is the SVG plug-in, libqt6svg6 or qt6-svg-plugins, installed?)");
        QCOMPARE(icon.toImage().pixelColor(16, 2).alpha(), 255);
        QCOMPARE(icon.toImage().pixelColor(0, 0).alpha(), 0);
    }
};

QTEST_MAIN(TestInstalledCopy)
#include "test_installed_copy.moc"
