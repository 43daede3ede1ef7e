#include "bank_builder.h"
#include "export/wave_names.h"
#include "fluid_render.h"
#include "formats/sndfile_encoding.h"
#include "sfz_reading.h"
#include "sound_decoding.h"
#include "ui/export_commands.h"
#include "ui/instrument_menu.h"
#include "ui/main_form.h"
#include "wave_expectations.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <memory>

// The instrument list's context menu through the real window: opened by a
// right click as the platform delivers it or by the keys, its items, and
// the export of the picked instruments in every view.
class TestInstrumentMenu : public QObject, public WindowFixture {
    Q_OBJECT

private:
    const SndfileEncoding sndfile;
    std::unique_ptr<MainForm> form;

    QString Output() const { return OutputFolder(programFolder->path()); }
    QListWidget* List() const { return form->Controls().listInstruments; }
    QMenu& Menu() const { return form->InstrumentsMenu().Menu(); }

    // Bank A and bank B share the name "Grand Piano".
    static QByteArray Data(int k) { return SineSamples(200 + 50 * k, 110.0 * (k + 1)); }
    void WriteBanks()
    {
        BankBuilder a;
        a.Add("Grand Piano", 7, 44100, Data(0)).Add("Strings", 12, 22050, Data(1)).Add("Bass", 3, 8000, Data(2));
        a.Write(programFolder->path(), "A.pcm");
        BankBuilder b;
        b.Add("Grand Piano", 1, 32000, Data(3)).Add("Bell", 0, 11025, Data(4)).Add("Pad", 5, 48000, Data(5));
        b.Write(programFolder->path(), "B.pcm");
    }

    // A right click on line `row` as the platform sends it: the press, the
    // context menu event it brings, and the release.
    void RightClick(int row)
    {
        const QPoint place = List()->viewport()->mapTo(form.get(), List()->visualItemRect(List()->item(row)).center());
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, place);
        QTRY_VERIFY(Menu().isVisible());
    }

    void Choose(QAction& action)
    {
        QVERIFY(Menu().isVisible());
        QVERIFY(action.isEnabled());
        QTest::mouseClick(&Menu(), Qt::LeftButton, {}, Menu().actionGeometry(&action).center());
        QTRY_VERIFY(!Menu().isVisible());
    }

    QStringList Written() const { return Listing(Output()); }

    void ShowCatalogue(const QString& search = QString())
    {
        QTest::mouseClick(form->Controls().checkSelectAll, Qt::LeftButton);
        if (!search.isEmpty())
            QTest::keyClicks(form->Controls().textSearch, search);
    }

    void Pick(const QList<int>& rows)
    {
        ClickRow(List(), rows.first());
        for (int row : rows.mid(1))
            ClickRow(List(), row, Qt::ControlModifier);
    }

private slots:
    void init()
    {
        StartFixture();
        encoding = &sndfile;
        WriteBanks();
        form = OpenMainForm();
        fakes->messageBoxes.boxes.clear();
    }

    void cleanup()
    {
        form.reset();
        EndFixture();
    }

    void itemsAsTheListStands()
    {
        ClickRow(form->Controls().listPcm, 0);
        QTest::keyClick(List(), Qt::Key_Menu);
        QTRY_VERIFY(Menu().isVisible());
        QStringList items;
        for (const QAction* action : Menu().actions()) {
            const QString keys = action->shortcut().toString();
            items.append(action->isSeparator() ? "-"
                                               : action->text() + (keys.isEmpty() ? "" : "\t" + keys)
                                 + (action->isEnabled() ? "" : " (off)"));
        }
        // Nothing current or selected yet: only the folder can be opened.
        // Every item has its access letter; "Play" shows the key that plays.
        QCOMPARE(items,
                 QStringList({"&Play\tSpace (off)", "&Copy Name (off)", "-", "&Export Instruments\u2026 (off)",
                              "Export as &Sampler Instrument\u2026 (off)", "&Open WAV Folder"}));
        QCOMPARE(Menu().actions().last(), form->Menus().openWavFolder);
        QTest::keyClick(&Menu(), Qt::Key_Escape);
        QTRY_VERIFY(!Menu().isVisible());

        // A right click moves the current line without previewing it, as
        // it selects the line.
        RightClick(2);
        QCOMPARE(List()->currentRow(), 2);
        QCOMPARE(SelectedRows(List()), QList<int>{2});
        QVERIFY(fakes->audio.played.isEmpty());
        QCOMPARE(InstrumentLabels(*form), QStringList({"PCM file : ", "Sequence : "}));
        QVERIFY(form->InstrumentsMenu().Play().isEnabled());
        QVERIFY(form->InstrumentsMenu().ExportInstruments().isEnabled());
        QVERIFY(form->InstrumentsMenu().ExportSampler().isEnabled());
        QTest::keyClick(&Menu(), Qt::Key_Escape);
        QTRY_VERIFY(!Menu().isVisible());
        // Shift+F10 opens it too.
        QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(Menu().isVisible());
    }

    void playCopyAndOpenTheFolder()
    {
        form->Controls().checkAutoPlay->setChecked(false);
        ClickRow(form->Controls().listPcm, 1);
        RightClick(1);
        Choose(form->InstrumentsMenu().Play());
        // "Play" plays as Space does, "Auto Play" or not.
        QCOMPARE(fakes->audio.played.size(), 1);
        QVERIFY(fakes->audio.played[0].endsWith("1_1.wav"));
        QCOMPARE(InstrumentLabels(*form), QStringList({"B.pcm", "1"}));

        RightClick(2);
        Choose(form->InstrumentsMenu().CopyName());
        QCOMPARE(fakes->clipboard.texts, QStringList{"Pad"});

        RightClick(0);
        Choose(*form->Menus().openWavFolder);
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(Output()).absolutePath())});
    }

    // After a search the picked lines are exactly what is written; of two
    // picked instruments of one name the later stays, as in a bank export.
    void exportsThePickedLinesAfterASearch_data()
    {
        QTest::addColumn<bool>("prefixes");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("with both prefixes")
            << true << QStringList({"A.pcm_07_Grand Piano.wav", "B.pcm_01_Grand Piano.wav", "B.pcm_05_Pad.wav"});
        QTest::newRow("without prefixes") << false << QStringList({"Grand Piano.wav", "Pad.wav"});
    }
    void exportsThePickedLinesAfterASearch()
    {
        QFETCH(bool, prefixes);
        QFETCH(QStringList, files);
        if (!prefixes) {
            Click(form->Controls().checkSeq);
            Click(form->Controls().checkRam);
        }
        ShowCatalogue("a");
        QCOMPARE(Lines(List()), QStringList({"Grand Piano", "Bass", "Grand Piano", "Pad"}));
        Pick({0, 2, 3});
        fakes->audio.played.clear();
        RightClick(3);
        Choose(form->InstrumentsMenu().ExportInstruments());

        QCOMPARE(Written(), files);
        if (!prefixes)
            QCOMPARE(Contents(QDir(Output()).filePath("Grand Piano.wav")), ExpectedWave(Data(3), 32000));
        // The count is of the files on the disk, the progress of the samples.
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{QStringLiteral("information: Finished, %1 wave files were extracted").arg(files.size())});
        QCOMPARE(form->Exports().ProgressTotal(), 3);
        QVERIFY(form->isEnabled());
        // The window is reset as after every export, the search kept.
        QCOMPARE(form->windowTitle(), Title());
        QCOMPARE(Lines(List()), QStringList({"Grand Piano", "Bass", "Grand Piano", "Pad"}));
    }

    void exportsFromTheBanksOwnLines()
    {
        form->Menus().formatFlac->trigger();
        ClickRow(form->Controls().listPcm, 0);
        Pick({0, 2});
        RightClick(2);
        Choose(form->InstrumentsMenu().ExportInstruments());
        QCOMPARE(Written(), QStringList({"A.pcm_03_Bass.flac", "A.pcm_07_Grand Piano.flac"}));
        const DecodedSound bass = DecodeWithLibsndfile(QDir(Output()).filePath("A.pcm_03_Bass.flac"));
        QCOMPARE(bass.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        QCOMPARE(bass.rate, 8000);
        QVERIFY(bass.bigEndianSamples == Data(2));
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"information: Finished, 2 wave files were extracted"});
    }

    // Two selected banks are refused as a preview is, in every view.
    void twoBanksAreRefused()
    {
        ClickRow(form->Controls().listPcm, 0);
        ClickRow(form->Controls().listPcm, 1, Qt::ControlModifier);
        QCOMPARE(List()->count(), 6);
        Pick({1, 4});
        // The clicks were refused as previews.
        fakes->messageBoxes.boxes.clear();
        RightClick(4);
        Choose(form->InstrumentsMenu().ExportInstruments());
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"error: Select one PCM at a time"});
        QVERIFY(!QFileInfo::exists(Output()));

        ShowCatalogue();
        Pick({1, 4});
        fakes->messageBoxes.boxes.clear();
        RightClick(4);
        Choose(form->InstrumentsMenu().ExportInstruments());
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"error: Select one PCM at a time"});
        QVERIFY(!QFileInfo::exists(Output()));
    }

    // A file the format cannot hold is named in the run's failure box; the
    // other picked lines are still written.
    void failuresAreReportedAsForBanks()
    {
        BankBuilder().Add("Silent", 0, 0, Data(6)).Add("Loud", 1, 44100, Data(7)).Write(programFolder->path(), "C.pcm");
        form->RunStartUp();
        form->Menus().formatAiff->trigger();
        ClickRow(form->Controls().listPcm, 2);
        Pick({0, 1});
        RightClick(1);
        Choose(form->InstrumentsMenu().ExportInstruments());
        QCOMPARE(Written(), QStringList({"C.pcm_01_Loud.aif"}));
        const QString silent = QDir::toNativeSeparators(QDir(Output()).filePath("C.pcm_00_Silent.aif"));
        const QStringList boxes = Boxes(fakes->messageBoxes);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0], QString("information: Finished, 1 wave files were extracted"));
        QVERIFY2(boxes[1].startsWith("error: Some wave files were left out; all the others were written:"),
                 qPrintable(boxes[1]));
        QVERIFY2(boxes[1].contains("C.pcm: skipped " + silent + ": AIFF cannot hold a sample rate of 0 Hz"),
                 qPrintable(boxes[1]));
    }

    // "Export as Sampler Instrument…" makes one instrument of the picked
    // lines of each bank, whatever their names: in SFZ unless SF2 is the
    // format chosen.
    void exportsTheLinesAsOneSamplerInstrument_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("bankFolder");
        QTest::newRow("WAV chosen") << "" << QStringList{"A.pcm"}
                                    << QStringList{"Bass.wav", "Strings.sfz", "Strings.wav"};
        QTest::newRow("SFZ chosen") << "MFormatSfz" << QStringList{"A.pcm"}
                                    << QStringList{"Bass.wav", "Strings.sfz", "Strings.wav"};
        QTest::newRow("SF2 chosen") << "MFormatSf2" << QStringList{"A.pcm.sf2"} << QStringList{};
    }

    void exportsTheLinesAsOneSamplerInstrument()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, files);
        QFETCH(QStringList, bankFolder);
        if (!format.isEmpty())
            form->findChild<QAction*>(format)->trigger();
        ClickRow(form->Controls().listPcm, 0);
        Pick({1, 2});
        RightClick(2);
        Choose(form->InstrumentsMenu().ExportSampler());
        QCOMPARE(Written(), files);
        if (!bankFolder.isEmpty()) {
            QCOMPARE(Listing(QDir(Output()).filePath("A.pcm")), bankFolder);
            QCOMPARE(SfzProblems(QDir(Output()).filePath("A.pcm")), QStringList());
        } else {
            FluidPlayer player;
            QVERIFY(player.Load(QDir(Output()).filePath("A.pcm.sf2")) >= 0);
            QCOMPARE(player.PresetNames(), QStringList{"Strings"});
        }
        const int written = bankFolder.isEmpty() ? 1 : 3;
        QCOMPARE(Boxes(fakes->messageBoxes),
                 QStringList{QStringLiteral("information: Finished, %1 wave files were extracted").arg(written)});
    }

    // The File menu's SFZ and SF2 make the instruments of whole banks.
    void convertsBanksIntoInstruments()
    {
        form->Menus().formatSfz->trigger();
        QTest::mouseClick(form->Controls().buttonConvertAllWave, Qt::LeftButton);
        QCOMPARE(Written(), (QStringList{"A.pcm", "B.pcm"}));
        QCOMPARE(Listing(QDir(Output()).filePath("B.pcm")),
                 (QStringList{"Bell.sfz", "Bell.wav", "Grand Piano.sfz", "Grand Piano.wav", "Pad.sfz", "Pad.wav"}));
        QCOMPARE(SfzProblems(QDir(Output()).filePath("A.pcm")), QStringList());
        QCOMPARE(SfzProblems(QDir(Output()).filePath("B.pcm")), QStringList());
        form->Menus().formatSf2->trigger();
        QTest::mouseClick(form->Controls().buttonConvertAllWave, Qt::LeftButton);
        QCOMPARE(Written(), (QStringList{"A.pcm", "A.pcm.sf2", "B.pcm", "B.pcm.sf2"}));
        FluidPlayer player;
        QVERIFY(player.Load(QDir(Output()).filePath("B.pcm.sf2")) >= 0);
        QCOMPARE(player.PresetNames(), (QStringList{"Grand Piano", "Bell", "Pad"}));
    }
};

QTEST_MAIN(TestInstrumentMenu)
#include "test_instrument_menu.moc"
