#include "bank_builder.h"
#include "faulty_file_system.h"
#include "stall_watch.h"
#include "ui/instrument_preview.h"
#include "ui/main_form.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <memory>

// Records plays and stops in the order they come, so a test sees that every
// preview cuts off the sound before it plays its own.
class RecordingAudio final : public Audio {
public:
    void PlayWave(const QString& path) override { events.append(QStringLiteral("play ") + QFileInfo(path).fileName()); }
    void StopSound() override { events.append(QStringLiteral("stop")); }

    QStringList Plays() const { return events.filter(QStringLiteral("play ")); }

    QStringList events;
};

class TestInstrumentPreview : public QObject, public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<RecordingAudio> audio;

    // Bank A (list line 0): one second at 44100 Hz, an odd data length of
    // 2001 bytes, and a rate of 0. Bank B (line 1): half a second at 8000 Hz
    // and a short sample.
    void WriteBanks(const QString& folder)
    {
        BankBuilder a;
        a.Add("Grand Piano", 0, 44100, SineSamples(44100));
        a.Add("Odd Strings", 0, 22050, QByteArray(2001, '\x01'));
        a.Add("Silent Rate", 0, 0, SineSamples(100));
        a.Write(folder, QStringLiteral("A.pcm"));
        BankBuilder b;
        b.Add("Low Bass", 0, 8000, SineSamples(4000, 110, 8000));
        b.Add("Bell", 0, 32000, SineSamples(3200, 880, 32000));
        b.Write(folder, QStringLiteral("B.pcm"));
    }

    std::unique_ptr<MainForm> Open()
    {
        const Shell shell{
            *audio, fakes->functions, fakes->folderBrowse, fakes->linkOpener, fakes->messageBoxes, fakes->clipboard};
        return Shown(std::make_unique<MainForm>(shell, programFolder->path(), nullptr, *roomyFiles));
    }

    static QStringList BareWaveLabels() { return {"Size : ", "Rate : ", "Dutartion : "}; }

    // Shows bank A's instruments, or the whole catalogue with "Select All".
    static void ShowView(MainForm& form, bool catalogue)
    {
        const MainControls& c = form.Controls();
        ClickRow(c.listPcm, 0);
        if (catalogue)
            QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        QCOMPARE(c.listInstruments->count(), catalogue ? 5 : 3);
    }

    QList<FakeMessageBoxes::Box> Boxes() const { return fakes->messageBoxes.boxes; }

private slots:
    void init()
    {
        StartFixture();
        audio = std::make_unique<RecordingAudio>();
        WriteBanks(programFolder->path());
    }

    void cleanup()
    {
        audio.reset();
        EndFixture();
    }

    void twoClicksInOneBankExtractOnce_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::newRow("per bank") << false;
        QTest::newRow("catalogue") << true;
    }
    void twoClicksInOneBankExtractOnce()
    {
        QFETCH(bool, catalogue);
        auto form = Open();
        ShowView(*form, catalogue);
        QListWidget* list = form->Controls().listInstruments;
        QVERIFY(!QDir(PreviewFolder()).exists());

        ClickRow(list, 0);
        QCOMPARE(form->Preview().Extractions(), 1);
        // The whole bank went into the cache, created for it.
        for (const char* name : {"0_0.wav", "0_1.wav", "0_2.wav"})
            QVERIFY2(QFileInfo(PreviewFolder() + name).isFile(), name);
        QVERIFY(!QFileInfo::exists(PreviewFolder() + "1_0.wav"));

        // A second conversion would bring this file back.
        QVERIFY(QFile::remove(PreviewFolder() + "0_2.wav"));
        ClickRow(list, 1);
        QCOMPARE(form->Preview().Extractions(), 1);
        QVERIFY(!QFileInfo::exists(PreviewFolder() + "0_2.wav"));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "1"}));
        QCOMPARE(audio->events, (QStringList{"stop", "play 0_0.wav", "stop", "play 0_1.wav"}));
        QVERIFY(Boxes().isEmpty());
    }

    void labels_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("wave");
        QTest::addColumn<QStringList>("instrument");

        QTest::newRow("per bank, 44100 at 44100 Hz")
            << false << 0 << QStringList{"Size : 44100 samples", "Rate : 44100 Hz", "Dutartion : 1 sec"}
            << QStringList{"A.pcm", "0"};
        QTest::newRow("catalogue, 44100 at 44100 Hz")
            << true << 0 << QStringList{"Size : 44100 samples", "Rate : 44100 Hz", "Dutartion : 1.000 sec"}
            << QStringList{"A.pcm", "0"};
        // 1000.5 samples: the per-bank text keeps the half, the catalogue
        // rounds it to the even neighbour; 45.37 ms cut to 45.
        QTest::newRow("per bank, odd length")
            << false << 1 << QStringList{"Size : 1000.5 samples", "Rate : 22050 Hz", "Dutartion : 0.045 sec"}
            << QStringList{"A.pcm", "1"};
        QTest::newRow("catalogue, odd length")
            << true << 1 << QStringList{"Size : 1000 samples", "Rate : 22050 Hz", "Dutartion : 0.045 sec"}
            << QStringList{"A.pcm", "1"};
        QTest::newRow("per bank, rate 0")
            << false << 2 << QStringList{"Size : 100 samples", "Rate : 0 Hz", "Dutartion : "}
            << QStringList{"A.pcm", "2"};
        QTest::newRow("catalogue, rate 0")
            << true << 2 << QStringList{"Size : 100 samples", "Rate : 0 Hz", "Dutartion : "}
            << QStringList{"A.pcm", "2"};
        QTest::newRow("catalogue, second bank")
            << true << 3 << QStringList{"Size : 4000 samples", "Rate : 8000 Hz", "Dutartion : 0.500 sec"}
            << QStringList{"B.pcm", "0"};
    }
    void labels()
    {
        QFETCH(bool, catalogue);
        QFETCH(int, line);
        QFETCH(QStringList, wave);
        QFETCH(QStringList, instrument);
        auto form = Open();
        ShowView(*form, catalogue);
        ClickRow(form->Controls().listInstruments, line);
        QCOMPARE(WaveLabels(*form), wave);
        QCOMPARE(InstrumentLabels(*form), instrument);
        QCOMPARE(audio->Plays().size(), 1);
        // The bank list's labels belong to the listing, not to the preview.
        QCOMPARE(form->Controls().labelNoInstruments->text(),
                 catalogue ? QStringLiteral("5 Instruments") : QStringLiteral("3 Instruments"));
    }

    // The previewed sample's pitch, from its cache file, below the duration.
    void pitchLabel_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("pitch");
        QTest::newRow("per bank, 440 Hz") << false << 0 << "Pitch : A4 0 cents";
        QTest::newRow("catalogue, 440 Hz") << true << 0 << "Pitch : A4 0 cents";
        QTest::newRow("a constant has none") << false << 1 << "Pitch : none";
        QTest::newRow("rate 0 has none") << false << 2 << "Pitch : none";
        QTest::newRow("110 Hz at 8000 Hz") << true << 3 << "Pitch : A2 0 cents";
        QTest::newRow("880 Hz at 32000 Hz") << true << 4 << "Pitch : A5 0 cents";
    }
    void pitchLabel()
    {
        QFETCH(bool, catalogue);
        QFETCH(int, line);
        QFETCH(QString, pitch);
        auto form = Open();
        ShowView(*form, catalogue);
        QCOMPARE(form->Controls().labelWavePitch->text(), QStringLiteral("Pitch : "));
        ClickRow(form->Controls().listInstruments, line);
        QCOMPARE(form->Controls().labelWavePitch->text(), pitch);
    }

    // A line of the bank in the cache tells its pitch when the pointer
    // rests on it, previewed or not; a line of a bank not converted keeps
    // the list's own tooltip, and so does a line whose file went.
    void lineToolTipsTellThePitch()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, true);
        QListWidget* list = c.listInstruments;
        const auto toolTip = [&](int row) {
            QHelpEvent help(QEvent::ToolTip, list->visualItemRect(list->item(row)).center(),
                            list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center()));
            QApplication::sendEvent(list->viewport(), &help);
            if (!QToolTip::isVisible())
                return QString();
            // Read as the tooltip draws it.
            if (!Qt::mightBeRichText(QToolTip::text()))
                return QToolTip::text();
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            return shown.toPlainText();
        };
        QCOMPARE(toolTip(0), list->toolTip());
        ClickRow(list, 1);
        QCOMPARE(toolTip(0), QStringLiteral("Pitch : A4 0 cents"));
        QCOMPARE(toolTip(1), QStringLiteral("Pitch : none"));
        QCOMPARE(toolTip(4), list->toolTip());
        QVERIFY(QFile::remove(PreviewFolder() + "0_2.wav"));
        QCOMPARE(toolTip(2), list->toolTip());
    }

    void catalogueGetsStatisticsOfABankFirstPreviewedPerBank()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, false);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(form->Preview().Extractions(), 1);
        QCOMPARE(form->State().catalogue.Record(1).rate, 0);

        QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        ClickRow(c.listInstruments, 0);
        // The cache file was there, but the catalogue knew nothing of it.
        QCOMPARE(form->Preview().Extractions(), 2);
        QCOMPARE(WaveLabels(*form), (QStringList{"Size : 44100 samples", "Rate : 44100 Hz", "Dutartion : 1.000 sec"}));
        QCOMPARE(form->State().catalogue.Record(2).rate, 22050);

        // The conversion recorded the whole bank.
        ClickRow(c.listInstruments, 1);
        QCOMPARE(form->Preview().Extractions(), 2);
        QCOMPARE(WaveLabels(*form).first(), QStringLiteral("Size : 1000 samples"));
    }

    void perBankLabelsShowTheClickedBank()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        ClickRow(c.listPcm, 1);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(WaveLabels(*form), (QStringList{"Size : 4000 samples", "Rate : 8000 Hz", "Dutartion : 0.5 sec"}));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"B.pcm", "0"}));

        // A's file is cached, but the statistics at hand are B's.
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(form->Preview().Extractions(), 3);
        QCOMPARE(WaveLabels(*form), (QStringList{"Size : 44100 samples", "Rate : 44100 Hz", "Dutartion : 1 sec"}));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "0"}));
        QCOMPARE(audio->Plays(), (QStringList{"play 0_0.wav", "play 1_0.wav", "play 0_0.wav"}));

        // Back in the same bank nothing is converted again.
        ClickRow(c.listInstruments, 1);
        QCOMPARE(form->Preview().Extractions(), 3);
    }

    void statisticsOfAnExtractionThatStoppedEarly()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);  // all of A cached
        ClickRow(c.listPcm, 1);
        ClickRow(c.listInstruments, 0);  // the statistics at hand are B's
        // A is cut inside its second sample: converting it again stops there.
        QFile bank(QDir(programFolder->path()).filePath("A.pcm"));
        QVERIFY(bank.resize(36 + 3 * 24 + 42 + 88200 + 42 + 10));
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 2);

        // The third file is the earlier, whole one; its statistics are not
        // known now, and B's are never shown for it.
        QCOMPARE(form->Preview().Extractions(), 3);
        QCOMPARE(WaveLabels(*form), BareWaveLabels());
        QCOMPARE(c.labelWavePitch->text(), QStringLiteral("Pitch : "));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "2"}));
        QCOMPARE(Boxes().size(), 1);
        QVERIFY(Boxes()[0].text.contains(QStringLiteral("A.pcm")));
    }

    void selectOnePcmAtATime_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("search");
        QTest::newRow("per bank") << false << QString();
        QTest::newRow("select all") << true << QString();
        QTest::newRow("filtered") << true << QStringLiteral("Bell");
    }
    void selectOnePcmAtATime()
    {
        QFETCH(bool, selectAll);
        QFETCH(QString, search);
        auto form = Open();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listPcm, 1, Qt::ShiftModifier);
        QCOMPARE(c.listPcm->selectedItems().size(), 2);
        if (selectAll)
            QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        if (!search.isEmpty())
            QTest::keyClicks(c.textSearch, search);
        QVERIFY(c.listInstruments->count() > 0);

        ClickRow(c.listInstruments, 0);
        c.buttonPlay->click();
        QCOMPARE(Boxes().size(), 2);
        for (const FakeMessageBoxes::Box& box : Boxes()) {
            QCOMPARE(box.text, QStringLiteral("Select one PCM at a time"));
            QCOMPARE(box.icon, MessageIcon::Error);
            QCOMPARE(box.owner.data(), form.get());
        }
        QCOMPARE(form->Preview().Extractions(), 0);
        QVERIFY(audio->events.isEmpty());
        QCOMPARE(WaveLabels(*form), BareWaveLabels());
        QCOMPARE(InstrumentLabels(*form), (QStringList{"PCM file : ", "Sequence : "}));
    }

    // A bank that would leave the temporary folder, which is memory, less
    // than a quarter free plays from the cache folder on disk, and its file
    // is what the info panel tells of; a bank that fits goes back to memory
    // and the disk keeps nothing of the other.
    void largeBankPlaysFromTheDisk()
    {
        const QString disk = otherFolder->path() + QStringLiteral("/cache/pa1x/");
        fakes->functions.cacheFolder = otherFolder->path() + QStringLiteral("/cache/");
        FaultyFileSystem files;
        const qint64 bankA = QFileInfo(programFolder->filePath("A.pcm")).size();
        files.AnswerSpace(DiskSpace{bankA + 999, 4000});
        files.AnswerSpaceUnder(otherFolder->path(), DiskSpace{qint64(1) << 40, qint64(1) << 41});
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(fakes->audio.played, QStringList{disk + "0_0.wav"});
        QCOMPARE(WaveLabels(*form)[0], QStringLiteral("Size : 44100 samples"));
        QVERIFY(!QFileInfo::exists(PreviewFolder() + "0_0.wav"));

        files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        ClickRow(c.listPcm, 1);
        ClickRow(c.listInstruments, 1);
        QCOMPARE(fakes->audio.played.last(), PreviewFolder() + "1_1.wav");
        QCOMPARE(Entries(disk), QStringList{});
        // Both caches go at the end.
        WriteFile(disk + "0_0.wav");
        form->close();
        QVERIFY(Entries(disk).isEmpty());
        QCOMPARE(Entries(PreviewFolder()), QStringList{});
    }

    // Without a runtime folder the disk holds the cache, and the first
    // preview says so, the later ones not; a bank the disk has no room for
    // either is refused with a warning naming the folder.
    void withoutARuntimeFolderTheDiskIsUsed()
    {
        const QString disk = otherFolder->path() + QStringLiteral("/cache/pa1x/");
        fakes->functions.tempFolder.clear();
        fakes->functions.cacheFolder = otherFolder->path() + QStringLiteral("/cache/");
        FaultyFileSystem files;
        files.AnswerSpaceUnder(otherFolder->path(), DiskSpace{qint64(1) << 40, qint64(1) << 41});
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, files));
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(fakes->audio.played, QStringList{disk + "0_0.wav"});
        QCOMPARE(Boxes().size(), 1);
        QCOMPARE(Boxes()[0].icon, MessageIcon::Information);
        QVERIFY2(Boxes()[0].text.contains(QDir::toNativeSeparators(QDir::cleanPath(disk))),
                 qPrintable(Boxes()[0].text));

        ClickRow(c.listPcm, 1);
        ClickRow(c.listInstruments, 1);
        QCOMPARE(fakes->audio.played.last(), disk + "1_1.wav");
        QCOMPARE(Boxes().size(), 1);

        files.AnswerSpaceUnder(otherFolder->path(), DiskSpace{10, 4000});
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 1);
        QCOMPARE(fakes->audio.played.size(), 2);
        QCOMPARE(Boxes().size(), 2);
        QCOMPARE(Boxes()[1].icon, MessageIcon::Warning);
        QVERIFY2(Boxes()[1].text.contains("more than the cache folder "
                                          + QDir::toNativeSeparators(QDir::cleanPath(disk)) + " can spare"),
                 qPrintable(Boxes()[1].text));
        QCOMPARE(WaveLabels(*form), BareWaveLabels());
    }

    // Without a runtime folder or a cache folder nothing plays, and the
    // first click on an instrument says why; the later ones not.
    void withoutAnyCacheTheFirstClickIsTold()
    {
        fakes->functions.tempFolder.clear();
        fakes->functions.cacheFolder.clear();
        auto form = Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles));
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(Boxes().size(), 1);
        QCOMPARE(Boxes()[0].icon, MessageIcon::Information);
        QCOMPARE(Boxes()[0].text, "There is no runtime folder or cache folder to convert previews into.");
        ClickRow(c.listInstruments, 1);
        ClickRow(c.listPcm, 1);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(Boxes().size(), 1);
        QVERIFY(fakes->audio.played.isEmpty());
    }

    void autoPlayOffPlaysNothing()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        QTest::mouseClick(c.checkAutoPlay, Qt::LeftButton);
        QVERIFY(!c.checkAutoPlay->isChecked());
        ShowView(*form, false);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(WaveLabels(*form), (QStringList{"Size : 44100 samples", "Rate : 44100 Hz", "Dutartion : 1 sec"}));
        QVERIFY(QFileInfo(PreviewFolder() + "0_0.wav").isFile());
        // What still sounded of an earlier preview stops all the same.
        QCOMPARE(audio->events, QStringList{"stop"});
    }

    // The bank's third sample ends early; or its second cache file cannot
    // be written because a folder stands in its place.
    void failedConversionIsReportedEveryTime_data()
    {
        QTest::addColumn<bool>("damagedBank");
        QTest::newRow("damaged bank") << true;
        QTest::newRow("unwritable cache file") << false;
    }
    void failedConversionIsReportedEveryTime()
    {
        QFETCH(bool, damagedBank);
        BankBuilder c;
        c.Add("Whole One", 0, 44100, SineSamples(500));
        c.Add("Whole Two", 0, 44100, SineSamples(600));
        c.Add("Cut Three", 0, 44100, SineSamples(700));
        c.Write(programFolder->path(), QStringLiteral("C.pcm"), damagedBank ? c.DataStart(2) + 100 : -1);
        if (!damagedBank)
            QVERIFY(QDir().mkpath(PreviewFolder() + "2_1.wav"));
        const int broken = damagedBank ? 2 : 1;

        auto form = Open();
        // The start-up warning names the bank cut short; the preview's own
        // report comes on top of it.
        const int scanBoxes = damagedBank ? 1 : 0;
        QCOMPARE(Boxes().size(), scanBoxes);
        const MainControls& controls = form->Controls();
        QCOMPARE(form->State().pcmFiles, (QStringList{"A.pcm", "B.pcm", "C.pcm"}));
        ClickRow(controls.listPcm, 2);
        QCOMPARE(controls.listInstruments->count(), 3);

        // An instrument before the failure previews as in a good bank, and
        // what was written before the failure stays and plays.
        ClickRow(controls.listInstruments, 0);
        QCOMPARE(Boxes().size(), scanBoxes);
        QCOMPARE(WaveLabels(*form), (QStringList{"Size : 500 samples", "Rate : 44100 Hz", "Dutartion : 0.011 sec"}));
        QCOMPARE(audio->Plays(), QStringList{"play 2_0.wav"});
        QVERIFY(QFileInfo(PreviewFolder() + "2_0.wav").isFile());
        QVERIFY(!QFileInfo::exists(PreviewFolder() + "2_2.wav"));

        // The instrument without a file: another try, one box naming the
        // bank, no statistics and no sound.
        ClickRow(controls.listInstruments, broken);
        QCOMPARE(form->Preview().Extractions(), 2);
        QCOMPARE(Boxes().size(), scanBoxes + 1);
        QCOMPARE(Boxes().last().icon, MessageIcon::Warning);
        QVERIFY2(Boxes().last().text.contains(QStringLiteral("C.pcm")), qPrintable(Boxes().last().text));
        QCOMPARE(WaveLabels(*form), BareWaveLabels());
        QCOMPARE(InstrumentLabels(*form), (QStringList{"C.pcm", QString::number(broken)}));
        QCOMPARE(audio->Plays(), QStringList{"play 2_0.wav"});
        QCOMPARE(audio->events.last(), QStringLiteral("stop"));
        // Clicked again, it tries again and says so again: a click never
        // ends in empty labels without a word.
        const QString told = Boxes().last().text;
        ClickRow(controls.listInstruments, broken);
        QCOMPARE(form->Preview().Extractions(), 3);
        QCOMPARE(Boxes().size(), scanBoxes + 2);
        QCOMPARE(Boxes().last().text, told);
        QCOMPARE(WaveLabels(*form), BareWaveLabels());

        // A rescan forgets which bank was converted; a folder the user
        // picks has its start-up warning shown afresh.
        fakes->folderBrowse.answer = programFolder->path();
        form->ChoosePcmFolder();
        QCOMPARE(form->Preview().Info().pcmIndex, -1);
        ClickRow(controls.listPcm, 2);
        ClickRow(controls.listInstruments, broken);
        QCOMPARE(Boxes().size(), 2 * scanBoxes + 3);
    }

    void oneInputPreviewsOnce()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, false);
        QListWidget* list = c.listInstruments;
        // The program moving the line is no click.
        list->setCurrentRow(1);
        QVERIFY(audio->events.isEmpty());

        ClickRow(list, 0);
        QCOMPARE(audio->Plays(), QStringList{"play 0_0.wav"});
        // A musician arrows down the list and hears each sample.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(audio->Plays(), (QStringList{"play 0_0.wav", "play 0_1.wav"}));
        QCOMPARE(c.labelSequence->text(), QStringLiteral("1"));
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(audio->Plays().size(), 3);
        QCOMPARE(c.labelSequence->text(), QStringLiteral("2"));
        // Ctrl+Space changes the selection only, and still counts as a click.
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(audio->Plays().size(), 4);

        // A click on the current line, and one that moves it: one preview each.
        ClickRow(list, 2);
        QCOMPARE(audio->Plays().size(), 5);
        ClickRow(list, 0);
        QCOMPARE(audio->Plays().size(), 6);
        QCOMPARE(audio->Plays().last(), QStringLiteral("play 0_0.wav"));

        // Nor is it once the user's input has been handled.
        QCoreApplication::processEvents();
        list->setCurrentRow(1);
        QCOMPARE(audio->Plays().size(), 6);
        QCOMPARE(c.labelSequence->text(), QStringLiteral("0"));
        // "Play" previews the current line.
        c.buttonPlay->click();
        QCOMPARE(audio->Plays().last(), QStringLiteral("play 0_1.wav"));
        QCOMPARE(form->Preview().Extractions(), 1);
    }

    void bankIsTheSelectedLineWhenTheCurrentIsNot()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listPcm, 1, Qt::ControlModifier);
        ClickRow(c.listPcm, 1, Qt::ControlModifier);
        QCOMPARE(c.listPcm->currentRow(), 1);
        QCOMPARE(c.listPcm->selectedItems().size(), 1);
        QCOMPARE(c.listInstruments->count(), 3);

        ClickRow(c.listInstruments, 1);
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "1"}));
        QCOMPARE(audio->Plays(), QStringList{"play 0_1.wav"});
    }

    // Without a current line in the bank list, the one selected line is the
    // bank; with neither, the lines still lead to the bank they were listed
    // from.
    void withoutACurrentBank()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, false);
        c.listPcm->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        QCOMPARE(c.listPcm->currentRow(), -1);
        ClickRow(c.listInstruments, 2);
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "2"}));
        QCOMPARE(audio->Plays(), QStringList{"play 0_2.wav"});

        {
            // The instrument list keeps its lines, as when the two lists
            // disagree after a rescan.
            const QSignalBlocker blocker(c.listPcm);
            c.listPcm->clearSelection();
        }
        QCOMPARE(c.listInstruments->count(), 3);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(audio->events, (QStringList{"stop", "play 0_2.wav", "stop", "play 0_0.wav"}));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "0"}));
        QCOMPARE(form->Preview().Extractions(), 1);
        QVERIFY(Boxes().isEmpty());
    }

    // A conversion whose cache writes stall runs off the window's thread
    // under a busy cursor; a click on another line meanwhile is handled at
    // once (the line moves) and its preview waits for the conversion, then
    // wins: the bank is converted once and only that line plays.
    void clickWaitsForAStalledConversion()
    {
        FaultyFileSystem files;
        files.AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
        const Shell shell{
            *audio, fakes->functions, fakes->folderBrowse, fakes->linkOpener, fakes->messageBoxes, fakes->clipboard};
        auto form = Shown(std::make_unique<MainForm>(shell, programFolder->path(), nullptr, files));
        const MainControls& c = form->Controls();
        ShowView(*form, false);
        Stall stall;
        files.Clear();
        files.Before(FileOperation::Write, 1, [&stall] { stall.Hold(); });
        int lineDuringConversion = -1;
        QStringList soundDuringConversion;
        const StallWatch watch(stall, [&] {
            ClickRow(c.listInstruments, 1);
            lineDuringConversion = c.listInstruments->currentRow();
            soundDuringConversion = audio->events;
        });
        ClickRow(c.listInstruments, 0);
        QVERIFY(watch.Ran());
        QCOMPARE(watch.Cursor(), std::optional(Qt::BusyCursor));
        QCOMPARE(lineDuringConversion, 1);
        QCOMPARE(soundDuringConversion, QStringList{"stop"});
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(audio->events, (QStringList{"stop", "stop", "play 0_1.wav"}));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "1"}));
        QCOMPARE(WaveLabels(*form).first(), QStringLiteral("Size : 1000.5 samples"));
        QCOMPARE(form->Preview().Extractions(), 1);
    }

    // A click handled while a conversion lets pending events run previews
    // on its own and wins; a rescan there leaves the first preview nothing.
    void eventsDuringTheConversion_data()
    {
        QTest::addColumn<bool>("rescan");
        QTest::newRow("a click on another instrument") << false;
        QTest::newRow("a rescan") << true;
    }
    void eventsDuringTheConversion()
    {
        QFETCH(bool, rescan);
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, false);
        c.listInstruments->setCurrentRow(0);
        bool ran = false;
        QTimer::singleShot(0, form.get(), [&] {
            ran = true;
            if (!rescan) {
                ClickRow(c.listInstruments, 1);
                return;
            }
            fakes->folderBrowse.answer = programFolder->path();
            form->ChoosePcmFolder();
        });
        c.buttonPlay->click();
        QVERIFY(ran);
        if (rescan) {
            QCOMPARE(audio->events, QStringList{"stop"});
            QCOMPARE(WaveLabels(*form), BareWaveLabels());
            QCOMPARE(InstrumentLabels(*form), (QStringList{"PCM file : ", "Sequence : "}));
            QVERIFY(!QFileInfo::exists(PreviewFolder() + "0_0.wav"));
        } else {
            QCOMPARE(audio->events, (QStringList{"stop", "stop", "play 0_1.wav"}));
            QCOMPARE(InstrumentLabels(*form), (QStringList{"A.pcm", "1"}));
            QCOMPARE(WaveLabels(*form).first(), QStringLiteral("Size : 1000.5 samples"));
        }
    }
};

QTEST_MAIN(TestInstrumentPreview)
#include "test_instrument_preview.moc"
