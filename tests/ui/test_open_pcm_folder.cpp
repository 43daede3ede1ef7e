#include "window_fixture.h"

#include <QLabel>
#include <QListWidget>

// Starting on a folder or a bank given on the command line: the window then
// stands as if the folder had been picked through "PCM Path" and, for a bank,
// that bank clicked.
class TestOpenPcmFolder : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void init() { StartFixture(); }
    void cleanup() { EndFixture(); }

    void folderIsListed()
    {
        Bank(programFolder->path(), QStringLiteral("OWN.PCM"), {"Own"});
        Bank(otherFolder->path(), QStringLiteral("RAM2.PCM"), {"Organ"});
        Bank(otherFolder->path(), QStringLiteral("RAM10.PCM"), {"Choir"});
        auto form = OpenMainForm();
        QVERIFY(QDir().mkpath(PreviewFolder()));
        WriteFile(PreviewFolder() + QStringLiteral("0_0.wav"));

        QVERIFY(form->OpenPcmFolder(otherFolder->path()));
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), (QStringList{"RAM2.PCM", "RAM10.PCM"}));
        QCOMPARE(SelectedRows(c.listPcm), QList<int>{});
        QCOMPARE(c.listInstruments->count(), 0);
        QCOMPARE(form->State().pcmFolder, otherFolder->path());
        // Previews of the old list are named by its positions, so they go.
        QCOMPARE(Entries(PreviewFolder()), QStringList{});
        // The program folder stays what start-up and every export return to.
        form->RunStartUp();
        QCOMPARE(Lines(c.listPcm), QStringList{"OWN.PCM"});
    }

    void bankIsSelectedAndListed()
    {
        Bank(otherFolder->path(), QStringLiteral("RAM1.PCM"), {"Piano 1"});
        Bank(otherFolder->path(), QStringLiteral("RAM2.PCM"), {"Organ", "Bass 1"});
        auto form = OpenMainForm();

        QVERIFY(form->OpenPcmFolder(otherFolder->path(), QStringLiteral("RAM2.PCM")));
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), (QStringList{"RAM1.PCM", "RAM2.PCM"}));
        QCOMPARE(SelectedRows(c.listPcm), QList<int>{1});
        QCOMPARE(c.listPcm->currentRow(), 1);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "Bass 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("2 Instruments"));
    }

    // A hidden bank is not among those a folder lists.
    void bankNotListed()
    {
        Bank(otherFolder->path(), QStringLiteral("RAM1.PCM"), {"Piano 1"});
        Bank(otherFolder->path(), QStringLiteral(".hidden.pcm"), {"Organ"});
        auto form = OpenMainForm();

        QVERIFY(!form->OpenPcmFolder(otherFolder->path(), QStringLiteral(".hidden.pcm")));
        QCOMPARE(Lines(form->Controls().listPcm), QStringList{"RAM1.PCM"});
        QCOMPARE(SelectedRows(form->Controls().listPcm), QList<int>{});
    }

    // A folder given anew is reported afresh, as one picked through "PCM Path" is.
    void damageIsReported()
    {
        WriteFile(otherFolder->path() + QStringLiteral("/BAD.PCM"), "short");
        auto form = OpenMainForm();
        QVERIFY(form->OpenPcmFolder(otherFolder->path()));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes[0].icon, MessageIcon::Warning);
        QVERIFY2(fakes->messageBoxes.boxes[0].text.contains(QStringLiteral("BAD.PCM")),
            qPrintable(fakes->messageBoxes.boxes[0].text));
    }
};

QTEST_MAIN(TestOpenPcmFolder)
#include "test_open_pcm_folder.moc"
