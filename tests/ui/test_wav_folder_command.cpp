/*
 * Drives the menu action on a real main form and checks the three places where its effect can
 * show: the disk, the links recorded by the fake opener, and the message boxes. Qt Test runs
 * init() and cleanup() around each test function and each data row, so each run has its own
 * fixture start and end. Tests arrange the disk or the fakes first, then trigger the action.
 */
#include "export/wave_names.h"
#include "window_fixture.h"

#include <QAction>
#include <QUrl>

// "Open WAV Folder" shows the exports' folder through the link-opening
// service, making the folder first.
class TestWavFolderCommand : public QObject, public WindowFixture {
    Q_OBJECT

    QString Output() const { return OutputFolder(programFolder->path()); }

    static void Trigger(const MainForm& form) { form.Menus().openWavFolder->trigger(); }

private slots:
    void init() { StartFixture(); }
    void cleanup() { EndFixture(); }

    void opensTheFolder_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing, made first") << false;
        QTest::newRow("present, kept") << true;
    }

    void opensTheFolder()
    {
        QFETCH(bool, present);
        if (present) {
            QVERIFY(QDir().mkpath(Output()));
            // This file must still be listed at the end, which proves that an existing folder is
            // not emptied or replaced.
            WriteFile(Output() + QStringLiteral("/Piano 1.wav"));
        }
        auto form = OpenMainForm();
        Trigger(*form);

        QVERIFY(QFileInfo(Output()).isDir());
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{QUrl::fromLocalFile(Output())});
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{});
        QCOMPARE(Entries(Output()), present ? QStringList{"Piano 1.wav"} : QStringList{});
    }

    // The exports' folder follows the program folder, not the PCM folder.
    void followsTheProgramFolder()
    {
        auto form = OpenMainForm();
        QVERIFY(form->OpenPcmFolder(otherFolder->path()));
        Trigger(*form);
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{QUrl::fromLocalFile(Output())});
        // An empty listing shows that no output folder was made beside the opened PCM files.
        QCOMPARE(Entries(otherFolder->path()), QStringList{});
    }

    void folderCannotBeMade()
    {
        // A plain file at the folder's own path keeps the folder from being made.
        WriteFile(Output());
        auto form = OpenMainForm();
        Trigger(*form);
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{});
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{
                     QStringLiteral("error: ") + Output()
                     + QStringLiteral(": the output folder cannot be created: a file named \"wav\" is in its place")});
        // Indexing is in range because the comparison above returns from the test unless exactly
        // one box was shown.
        QCOMPARE(fakes->messageBoxes.boxes[0].owner.data(), form.get());
        QVERIFY(QFileInfo(Output()).isFile());
    }

    void noFileManager()
    {
        fakes->linkOpener.succeeds = false;
        auto form = OpenMainForm();
        Trigger(*form);
        // The fake records the request even when it reports failure, so one attempt is expected
        // along with the error.
        QCOMPARE(fakes->linkOpener.opened.size(), 1);
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{QStringLiteral("error: ") + Output()
                             + QStringLiteral(": no file manager could be started to show it")});
    }
};

QTEST_MAIN(TestWavFolderCommand)
#include "test_wav_folder_command.moc"
