#include "bank_builder.h"
#include "export/wave_names.h"
#include "formats/sndfile_encoding.h"
#include "stall_watch.h"
#include "ui/bank_list_selection.h"
#include "ui/instrument_drag.h"
#include "ui/instrument_preview.h"
#include "ui/main_form.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <utility>

class TestInstrumentDrag : public QObject, public WindowFixture {
    Q_OBJECT

private:
    const SndfileEncoding sndfile;
    // What the recording drag runner was handed, one list of URLs per drag.
    QList<QList<QUrl>> drags;

    QString DragFolder() const { return PreviewFolder() + QStringLiteral("drag/"); }

    // Bank A (line 0) has two instruments of one name; bank B (line 1)
    // has sequence numbers of one, two and three digits.
    void WriteBanks()
    {
        BankBuilder a;
        a.Add("Grand Piano", 7, 44100, SineSamples(3000));
        a.Add("Strings", 12, 22050, SineSamples(2001, 220, 22050) + QByteArray(1, '\x05'));
        a.Add("Grand Piano", 3, 32000, SineSamples(500, 880, 32000));
        a.Write(programFolder->path(), QStringLiteral("A.pcm"));
        BankBuilder b;
        b.Add("Bell", 0, 32000, SineSamples(1600, 1760, 32000));
        b.Add("Low Bass", 255, 8000, SineSamples(800, 55, 8000));
        b.Write(programFolder->path(), QStringLiteral("B.pcm"));
    }

    std::unique_ptr<MainForm> Open()
    {
        auto form = std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles, &sndfile);
        form->Drag().SetDragRunner([this](std::unique_ptr<QMimeData> mimeData) {
            QVERIFY(mimeData->hasFormat(QStringLiteral("text/uri-list")));
            drags.append(mimeData->urls());
        });
        return Shown(std::move(form));
    }

    // The file name of the sound played last; empty before any.
    QString LastPlayed() const
    {
        return fakes->audio.played.isEmpty() ? QString() : QFileInfo(fakes->audio.played.last()).fileName();
    }

    static QPoint Centre(const QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

    // Bank A's lines, the whole catalogue, or the search result for `search`.
    static void ShowView(MainForm& form, const QString& view, const QString& search = QString())
    {
        const MainControls& c = form.Controls();
        ClickRow(c.listPcm, view == QStringLiteral("per bank") ? 0 : 1);
        if (view != QStringLiteral("per bank"))
            QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        if (!search.isEmpty())
            QTest::keyClicks(c.textSearch, search);
    }

    // The program's selection, which previews nothing.
    static void Select(QListWidget* list, const QList<int>& rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    // Everything a drag must leave as it was.
    struct Screen {
        QList<int> selected;
        int current = -1;
        QStringList labels;
        QStringList lines;

        bool operator==(const Screen&) const = default;
    };

    static Screen Look(const MainForm& form)
    {
        const MainControls& c = form.Controls();
        return {SelectedRows(c.listInstruments),
                c.listInstruments->currentRow(),
                {c.labelWaveSize->text(), c.labelWaveRate->text(), c.labelWaveDutartion->text(), c.labelPcmFile->text(),
                 c.labelSequence->text(), c.labelPcmSize->text(), c.labelNoInstruments->text()},
                Lines(c.listInstruments)};
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("cannot read ") + path.toUtf8();
        return file.readAll();
    }

    static QStringList FileNames(const QList<QUrl>& urls)
    {
        QStringList names;
        for (const QUrl& url : urls)
            names.append(QFileInfo(url.toLocalFile()).fileName());
        return names;
    }

private slots:
    void init()
    {
        StartFixture();
        drags.clear();
        WriteBanks();
    }

    void cleanup() { EndFixture(); }

    // The files are named as the export names them with the boxes as they
    // stand, and hold the bytes the export writes for the same instrument.
    void namesAndBytes_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<bool>("bankName");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("names");
        // The export's names with both boxes checked, one per instrument.
        QTest::addColumn<QStringList>("exported");
        QTest::addColumn<QString>("format");  // the "Format" menu's item

        QTest::newRow("per bank, both prefixes")
            << "per bank" << QString() << true << true << QList<int>{0, 1}
            << QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_12_Strings.wav"}
            << QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_12_Strings.wav"} << "MFormatWav";
        // The export would let the second Grand Piano replace the first; a
        // drag hands over both.
        QTest::newRow("per bank, no prefixes, one name twice")
            << "per bank" << QString() << false << false << QList<int>{0, 1, 2}
            << QStringList{"Grand Piano.wav", "Strings.wav", "Grand Piano (2).wav"}
            << QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_12_Strings.wav", "A.pcm_03_Grand Piano.wav"}
            << "MFormatWav";
        // In the other formats the files are what their export writes too;
        // the preview itself stays WAV.
        QTest::newRow("per bank, no prefixes, one name twice, FLAC")
            << "per bank" << QString() << false << false << QList<int>{0, 1, 2}
            << QStringList{"Grand Piano.flac", "Strings.flac", "Grand Piano (2).flac"}
            << QStringList{"A.pcm_07_Grand Piano.flac", "A.pcm_12_Strings.flac", "A.pcm_03_Grand Piano.flac"}
            << "MFormatFlac";
        QTest::newRow("filtered, both prefixes, AIFF")
            << "filtered" << QStringLiteral("B") << true << true << QList<int>{0, 1}
            << QStringList{"B.pcm_00_Bell.aif", "B.pcm_255_Low Bass.aif"}
            << QStringList{"B.pcm_00_Bell.aif", "B.pcm_255_Low Bass.aif"} << "MFormatAiff";
        QTest::newRow("per bank, sequence only")
            << "per bank" << QString() << true << false << QList<int>{2} << QStringList{"03_Grand Piano.wav"}
            << QStringList{"A.pcm_03_Grand Piano.wav"} << "MFormatWav";
        QTest::newRow("catalogue, bank name only, two banks")
            << "catalogue" << QString() << false << true << QList<int>{1, 3, 4}
            << QStringList{"A.pcm_Strings.wav", "B.pcm_Bell.wav", "B.pcm_Low Bass.wav"}
            << QStringList{"A.pcm_12_Strings.wav", "B.pcm_00_Bell.wav", "B.pcm_255_Low Bass.wav"} << "MFormatWav";
        QTest::newRow("filtered, both prefixes")
            << "filtered" << QStringLiteral("B") << true << true << QList<int>{0, 1}
            << QStringList{"B.pcm_00_Bell.wav", "B.pcm_255_Low Bass.wav"}
            << QStringList{"B.pcm_00_Bell.wav", "B.pcm_255_Low Bass.wav"} << "MFormatWav";
    }
    void namesAndBytes()
    {
        QFETCH(QString, view);
        QFETCH(QString, search);
        QFETCH(bool, sequence);
        QFETCH(bool, bankName);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, names);
        QFETCH(QStringList, exported);
        QFETCH(QString, format);
        auto form = Open();
        const MainControls& c = form->Controls();
        form->findChild<QAction*>(format)->trigger();
        ShowView(*form, view, search);
        // One preview first, so there are labels and statistics to keep.
        ClickRow(c.listInstruments, 0);
        const int extractions = form->Preview().Extractions();
        const int statisticsBank = form->Preview().Info().pcmIndex;
        c.checkSeq->setChecked(sequence);
        c.checkRam->setChecked(bankName);
        Select(c.listInstruments, rows);
        QCOMPARE(SelectedRowsOf(*c.listInstruments), rows);
        const Screen before = Look(*form);
        const QStringList audio = fakes->audio.played;

        QList<Error> failures;
        const std::unique_ptr<QMimeData> mimeData = form->Drag().MimeDataFor(rows, failures);
        QVERIFY(failures.isEmpty());
        QVERIFY(mimeData->hasUrls());
        const QList<QUrl> urls = mimeData->urls();
        QCOMPARE(FileNames(urls), names);
        QList<QByteArray> bytes;
        for (const QUrl& url : urls) {
            QVERIFY(url.isLocalFile());
            QCOMPARE(QFileInfo(url.toLocalFile()).absolutePath() + u'/', DragFolder());
            bytes.append(Read(url.toLocalFile()));
        }
        QVERIFY(Look(*form) == before);
        QCOMPARE(fakes->audio.played, audio);
        for (const QString& cached : QDir(PreviewFolder()).entryList(QDir::Files))
            QVERIFY2(cached.endsWith(".wav"), qPrintable(cached));
        QCOMPARE(form->Preview().Extractions(), extractions);
        QCOMPARE(form->Preview().Info().pcmIndex, statisticsBank);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());

        c.checkSeq->setChecked(true);
        c.checkRam->setChecked(true);
        QTest::mouseClick(c.buttonConvertAllWave, Qt::LeftButton);
        QTRY_COMPARE(fakes->messageBoxes.boxes.size(), 1);
        const QDir output(OutputFolder(programFolder->path()));
        for (int i = 0; i < exported.size(); ++i)
            QVERIFY2(bytes[i] == Read(output.filePath(exported[i])), qPrintable(exported[i]));
        // The export's reset empties the cache, and the dragged files with it.
        QVERIFY(QDir(DragFolder()).entryList(QDir::Files).isEmpty());
    }

    // The gesture: a press on a selected line and a move hand over every
    // selected line; the list, the labels and the sound stay as they were.
    void dragFromASelectedLine()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, QStringLiteral("per bank"));
        QListWidget* list = c.listInstruments;
        ClickRow(list, 0);
        ClickRow(list, 2, Qt::ControlModifier);
        QCOMPARE(SelectedRows(list), (QList<int>{0, 2}));
        QCOMPARE(list->currentRow(), 2);
        const Screen before = Look(*form);
        const int stops = fakes->audio.stops;
        const QStringList played = fakes->audio.played;

        // Pressed on line 0, which is selected but not current.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
        QVERIFY(Look(*form) == before);
        QTest::mouseMove(list->viewport(), Centre(list, 0) + QPoint(0, 4));
        QVERIFY(drags.isEmpty());
        QTest::mouseMove(list->viewport(), Centre(list, 0) + QPoint(40, 60));
        QCOMPARE(drags.size(), 1);
        QCOMPARE(FileNames(drags[0]), (QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_03_Grand Piano.wav"}));
        QTest::mouseMove(list->viewport(), Centre(list, 1));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
        QCoreApplication::processEvents();
        QCOMPARE(drags.size(), 1);
        QVERIFY(Look(*form) == before);
        QCOMPARE(fakes->audio.stops, stops);
        QCOMPARE(fakes->audio.played, played);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // A drag whose bank must be converted first makes its files off the
    // window's thread under a busy cursor, the window answering meanwhile;
    // it is handed over only if the button was held all the while, and a
    // rescan or closing the window meanwhile leaves nothing of it. A click
    // on another line waits for the files, then previews.
    void dragWhileItsBankConverts_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("the button held") << "held";
        QTest::newRow("the button let go") << "let go";
        QTest::newRow("let go and pressed again") << "pressed again";
        QTest::newRow("a click on another line") << "click";
        QTest::newRow("a rescan") << "rescan";
        QTest::newRow("the window closed") << "close";
    }
    void dragWhileItsBankConverts()
    {
        QFETCH(QString, meanwhile);
        auto form = Open();
        const MainControls& c = form->Controls();
        QListWidget* list = c.listInstruments;
        ShowView(*form, QStringLiteral("per bank"));
        // Selected by the program, so nothing is previewed or converted yet.
        Select(list, {0, 1});
        Stall stall;
        roomyFiles->Clear();
        roomyFiles->Before(FileOperation::Write, 1, [&stall] { stall.Hold(); });
        const QPoint start = Centre(list, 0);
        const StallWatch watch(stall, [&] {
            if (meanwhile == QStringLiteral("let go")) {
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(40, 60));
            } else if (meanwhile == QStringLiteral("pressed again")) {
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(40, 60));
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 2));
            } else if (meanwhile == QStringLiteral("close")) {
                // Closing waits for the drag's thread, which must not stand still then.
                stall.Release();
                QVERIFY(form->close());
            } else if (meanwhile == QStringLiteral("click")) {
                QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(40, 60));
                ClickRow(list, 2);
            } else if (meanwhile == QStringLiteral("rescan")) {
                // The scan waits for the drag's thread, which must not stand still then.
                stall.Release();
                fakes->folderBrowse.answer = programFolder->path();
                form->ChoosePcmFolder();
            }
        });
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(list->viewport(), start + QPoint(40, 60));
        QVERIFY(watch.Ran());
        QCOMPARE(watch.Cursor(), std::optional(Qt::BusyCursor));
        QVERIFY(watch.TicksWhileStalled() > 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        if (meanwhile == QStringLiteral("held")) {
            QCOMPARE(drags.size(), 1);
            QCOMPARE(FileNames(drags[0]), (QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_12_Strings.wav"}));
            for (const QUrl& url : drags[0])
                QVERIFY(Read(url.toLocalFile()).startsWith("RIFF"));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start + QPoint(40, 60));
        }
        if (meanwhile == QStringLiteral("pressed again"))
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 2));
        if (meanwhile != QStringLiteral("held"))
            QVERIFY(drags.isEmpty());
        if (meanwhile == QStringLiteral("rescan") || meanwhile == QStringLiteral("close"))
            QVERIFY(QDir(DragFolder()).entryList(QDir::Files).isEmpty());
        if (meanwhile == QStringLiteral("click")) {
            QTRY_COMPARE(c.labelSequence->text(), QStringLiteral("2"));
            QCOMPARE(list->currentRow(), 2);
            QCOMPARE(LastPlayed(), QStringLiteral("0_2.wav"));
        }
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // A drag gesture while a preview's conversion runs does nothing, so the
    // cache is not changed under the preview, which then shows its line.
    void noDragWhileAPreviewConverts()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        QListWidget* list = c.listInstruments;
        ShowView(*form, QStringLiteral("per bank"));
        list->setCurrentRow(0);
        Select(list, {0, 1});
        Stall stall;
        roomyFiles->Clear();
        roomyFiles->Before(FileOperation::Write, 1, [&stall] { stall.Hold(); });
        const StallWatch watch(stall, [&] {
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
            QTest::mouseMove(list->viewport(), Centre(list, 1) + QPoint(40, 60));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 1) + QPoint(40, 60));
        });
        c.buttonPlay->click();
        QVERIFY(watch.Ran());
        QVERIFY(drags.isEmpty());
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
        QCOMPARE(c.labelSequence->text(), QStringLiteral("0"));
        QCOMPARE(LastPlayed(), QStringLiteral("0_0.wav"));
    }

    // A bank a drag converted is the cache's: in the catalogue view its
    // statistics are recorded, so a preview of its lines converts nothing.
    void aDraggedBankServesThePreview()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, QStringLiteral("catalogue"));
        QCOMPARE(Lines(c.listInstruments).value(3), QStringLiteral("Bell"));
        QList<Error> failures;
        const std::unique_ptr<QMimeData> mimeData = form->Drag().MimeDataFor({3, 4}, failures);
        QVERIFY(failures.isEmpty());
        QCOMPARE(FileNames(mimeData->urls()), (QStringList{"B.pcm_00_Bell.wav", "B.pcm_255_Low Bass.wav"}));
        const int extractions = form->Preview().Extractions();
        ClickRow(c.listInstruments, 4);
        QCOMPARE(form->Preview().Extractions(), extractions);
        QCOMPARE(c.labelWaveRate->text(), QStringLiteral("Rate : 8000 Hz"));
        QCOMPARE(LastPlayed(), QStringLiteral("1_1.wav"));
    }

    // Without a drag the held press is the click it always was; a press on
    // a line that is not selected keeps drawing a selection.
    void otherPressesKeepTheirMeaning()
    {
        auto form = Open();
        const MainControls& c = form->Controls();
        ShowView(*form, QStringLiteral("per bank"));
        QListWidget* list = c.listInstruments;
        ClickRow(list, 0);
        ClickRow(list, 2, Qt::ShiftModifier);
        QCOMPARE(SelectedRows(list), (QList<int>{0, 1, 2}));
        const qsizetype played = fakes->audio.played.size();

        ClickRow(list, 1);
        QCOMPARE(SelectedRows(list), QList<int>{1});
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(c.labelSequence->text(), QStringLiteral("1"));
        QCOMPARE(fakes->audio.played.size(), played + 1);
        QCOMPARE(QFileInfo(fakes->audio.played.last()).fileName(), QStringLiteral("0_1.wav"));

        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
        QTest::mouseMove(list->viewport(), Centre(list, 2));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 2));
        QVERIFY(drags.isEmpty());
        QCOMPARE(SelectedRows(list), (QList<int>{0, 1, 2}));
    }

    // What cannot be made is named in one box after the drag, and the rest
    // is handed over; with two banks selected a drag is refused in every
    // view, as the preview refuses it.
    void failures()
    {
        BankBuilder c;
        c.Add("Whole", 0, 44100, SineSamples(500));
        c.Add("Cut", 1, 44100, SineSamples(700));
        c.Write(programFolder->path(), QStringLiteral("C.pcm"), c.DataStart(1) + 100);
        auto form = Open();
        // The start-up warning names the bank cut short; the drag tells its own.
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        fakes->messageBoxes.boxes.clear();
        const MainControls& controls = form->Controls();
        QListWidget* list = controls.listInstruments;
        ClickRow(controls.listPcm, 2);
        QCOMPARE(list->count(), 2);
        Select(list, {0, 1});

        QList<Error> failures;
        const auto mimeData = form->Drag().MimeDataFor({0, 1}, failures);
        QCOMPARE(FileNames(mimeData->urls()), QStringList{"C.pcm_00_Whole.wav"});
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].text().contains(QStringLiteral("C.pcm")), qPrintable(failures[0].text()));
        QVERIFY(!QFileInfo::exists(DragFolder() + "C.pcm_01_Cut.wav"));

        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 1));
        QTest::mouseMove(list->viewport(), Centre(list, 1) + QPoint(0, 50));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 1) + QPoint(0, 50));
        QCOMPARE(drags.size(), 1);
        QCOMPARE(FileNames(drags[0]), QStringList{"C.pcm_00_Whole.wav"});
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes[0].icon, MessageIcon::Warning);
        QVERIFY(fakes->messageBoxes.boxes[0].text.contains(QStringLiteral("C.pcm")));

        ClickRow(controls.listPcm, 0);
        ClickRow(controls.listPcm, 1, Qt::ShiftModifier);
        QCOMPARE(list->count(), 5);
        Select(list, {0, 4});
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 4));
        QTest::mouseMove(list->viewport(), Centre(list, 4) - QPoint(0, 50));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 4) - QPoint(0, 50));
        QCOMPARE(drags.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        QCOMPARE(fakes->messageBoxes.boxes[1].text, QStringLiteral("Select one PCM at a time"));
        QCOMPARE(fakes->messageBoxes.boxes[1].icon, MessageIcon::Error);
        QCOMPARE(SelectedRows(list), (QList<int>{0, 4}));

        // The selection means the same in the catalogue view, as for the preview.
        QTest::mouseClick(controls.checkSelectAll, Qt::LeftButton);
        QCOMPARE(list->count(), 7);
        Select(list, {0});
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
        QTest::mouseMove(list->viewport(), Centre(list, 0) + QPoint(0, 50));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Centre(list, 0) + QPoint(0, 50));
        QCOMPARE(drags.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 3);
        QCOMPARE(fakes->messageBoxes.boxes[2].text, QStringLiteral("Select one PCM at a time"));
    }

    // The dragged files go wherever the cache is emptied: at start-up,
    // after "PCM Path" and at shut-down. Other subfolders stay.
    void emptiedWithTheCache()
    {
        const auto fill = [this] {
            QVERIFY(QDir().mkpath(DragFolder()));
            QVERIFY(QDir().mkpath(PreviewFolder() + "sub"));
            for (const QString& path : {DragFolder() + "Old.wav", PreviewFolder() + "sub/kept.wav"}) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        };
        const auto verifyEmptied = [this] {
            QVERIFY(QDir(DragFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
            QVERIFY(QFileInfo::exists(PreviewFolder() + "sub/kept.wav"));
        };
        fill();
        auto form = Open();
        verifyEmptied();

        ShowView(*form, QStringLiteral("per bank"));
        QList<Error> failures;
        const auto mimeData = form->Drag().MimeDataFor({1}, failures);
        QVERIFY(QFileInfo(DragFolder() + "A.pcm_12_Strings.wav").isFile());
        fakes->folderBrowse.answer = programFolder->path();
        form->ChoosePcmFolder();
        verifyEmptied();

        fill();
        QVERIFY(form->close());
        verifyEmptied();
    }

    // A drag hands over loose files, so with a sampler format chosen they
    // are the WAV files of the same lines.
    void handsOverWaveFilesWhileASamplerFormatIsChosen_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("SFZ") << "MFormatSfz";
        QTest::newRow("SF2") << "MFormatSf2";
    }
    void handsOverWaveFilesWhileASamplerFormatIsChosen()
    {
        QFETCH(QString, format);
        auto form = Open();
        const MainControls& c = form->Controls();
        form->findChild<QAction*>(format)->trigger();
        ClickRow(c.listPcm, 0);
        Select(c.listInstruments, {0, 1});
        QList<Error> failures;
        const std::unique_ptr<QMimeData> mimeData = form->Drag().MimeDataFor({0, 1}, failures);
        QVERIFY(failures.isEmpty());
        QCOMPARE(FileNames(mimeData->urls()), (QStringList{"A.pcm_07_Grand Piano.wav", "A.pcm_12_Strings.wav"}));
        for (const QUrl& url : mimeData->urls())
            QVERIFY(Read(url.toLocalFile()).startsWith("RIFF"));
    }
};

QTEST_MAIN(TestInstrumentDrag)
#include "test_instrument_drag.moc"
