#include "window_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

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

    // Dropped on the window, anywhere over it, a folder or a bank opens as
    // it does from the command line; anything else is not taken.
    void dropOpensAsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("dropped");  // in the other folder
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("banks");
        QTest::addColumn<QStringList>("instruments");
        QTest::newRow("folder") << QStringList{""} << true << QStringList{"RAM1.PCM", "ram2.pcm"} << QStringList{};
        QTest::newRow("bank") << QStringList{"ram2.pcm"} << true << QStringList{"RAM1.PCM", "ram2.pcm"}
                              << QStringList{"Organ", "Bass 1"};
        QTest::newRow("sound file") << QStringList{"take.wav"} << false << QStringList{"OWN.PCM"} << QStringList{};
        QTest::newRow("two banks") << QStringList{"RAM1.PCM", "ram2.pcm"} << false << QStringList{"OWN.PCM"}
                                   << QStringList{};
    }
    void dropOpensAsTheCommandLine()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, taken);
        QFETCH(QStringList, banks);
        QFETCH(QStringList, instruments);
        Bank(programFolder->path(), QStringLiteral("OWN.PCM"), {"Own"});
        Bank(otherFolder->path(), QStringLiteral("RAM1.PCM"), {"Piano 1"});
        Bank(otherFolder->path(), QStringLiteral("ram2.pcm"), {"Organ", "Bass 1"});
        WriteFile(otherFolder->path() + QStringLiteral("/take.wav"));
        auto form = OpenMainForm();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : dropped)
            urls.append(QUrl::fromLocalFile(QDir(otherFolder->path()).filePath(name)));
        data.setUrls(urls);

        const MainControls& c = form->Controls();
        QCOMPARE(Drop(c.listInstruments->viewport(), data), taken);
        QCOMPARE(Lines(c.listPcm), banks);
        QCOMPARE(Lines(c.listInstruments), instruments);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // A bank gone between the pointer's arrival and the drop is told, as on
    // the command line.
    void droppedBankGone()
    {
        const QString bank = Bank(otherFolder->path(), QStringLiteral("RAM1.PCM"), {"Piano 1"});
        auto form = OpenMainForm();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(bank)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(QFile::remove(bank));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{"warning: Cannot open \"" + bank + "\": there is no such file or folder."});
        QCOMPARE(form->Controls().listPcm->count(), 0);
    }

private:
    // Whether the window takes `data` when it arrives over `target`; when
    // it does, `data` is dropped there.
    static bool Drop(QWidget* target, const QMimeData& data)
    {
        const QPoint point = target->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

QTEST_MAIN(TestOpenPcmFolder)
#include "test_open_pcm_folder.moc"
