/*
 * Checks how mouse and key gestures on the instrument list become previews, stops, menus and
 * drags. One test attaches the input router to a bare list widget and records the signals it
 * emits. The others open the real main form over two small banks written to a temporary program
 * folder, then read the results from the fake audio player, the fake message boxes and the form's
 * own controls. The banks must be on disk before a test opens the form, and expected counts are
 * mostly taken relative to values saved just before the key press, because the clicks that set up
 * a test may play sounds themselves.
 */
#include "bank_builder.h"
#include "ui/instrument_list_input.h"
#include "ui/instrument_preview.h"
#include "ui/main_form.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QObject has to be the first base, because moc requires it when a class inherits from more than
// one.
class TestInstrumentListInput : public QObject, public WindowFixture {
    Q_OBJECT

private:
    // Only file names are kept, since the folder differs from run to run. A name such as "1_1.wav"
    // joins the bank's row and the instrument's row within that bank, both counted from 0.
    QStringList Played() const
    {
        QStringList names;
        for (const QString& path : fakes->audio.played)
            names.append(QFileInfo(path).fileName());
        return names;
    }

    // Bank A's instruments, or the whole catalogue with "Select All", with
    // the keyboard's focus on the instrument list.
    static void ShowView(MainForm& form, bool catalogue)
    {
        const MainControls& c = form.Controls();
        ClickRow(c.listPcm, 0);
        if (catalogue)
            QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        // Bank A alone gives 3 lines; with bank B's 2 the catalogue has 5. Changing the banks in
        // init() means changing these numbers and the rows used by the tests.
        QCOMPARE(c.listInstruments->count(), catalogue ? 5 : 3);
        c.listInstruments->setFocus();
        // Focus can arrive only after the event loop has run, so this waits instead of checking
        // once.
        QTRY_VERIFY(c.listInstruments->hasFocus());
    }

private slots:
    void init()
    {
        // Comes first because the banks below are written into the fixture's program folder.
        StartFixture();
        BankBuilder a;
        a.Add("Grand Piano", 0, 44100, SineSamples(4410));
        a.Add("Strings", 1, 22050, SineSamples(2205));
        a.Add("Choir", 2, 32000, SineSamples(3200));
        a.Write(programFolder->path(), QStringLiteral("A.pcm"));
        BankBuilder b;
        b.Add("Low Bass", 0, 8000, SineSamples(800, 110, 8000));
        b.Add("Bell", 1, 32000, SineSamples(3200, 880, 32000));
        b.Write(programFolder->path(), QStringLiteral("B.pcm"));
    }

    void cleanup() { EndFixture(); }

    // The router alone on a bare list, its first line selected: each
    // gesture tells one thing, a press on a selected line waits to be a
    // click or a drag, and the program's own changes to the list tell
    // nothing.
    void eachGestureTellsOneThing_data()
    {
        QTest::addColumn<QString>("gesture");
        // Holds a line number for the mouse gestures and the program's move, but a Qt key code for
        // the "key" rows.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("click on another line") << "click" << 1 << QStringList{"preview"};
        QTest::newRow("click on the selected line") << "click" << 0 << QStringList{"preview"};
        QTest::newRow("drag from the selected line") << "drag" << 0 << QStringList{"drag"};
        QTest::newRow("press on another line and move") << "drag" << 1 << QStringList{"preview"};
        QTest::newRow("right click") << "right click" << 1 << QStringList{"menu at"};
        QTest::newRow("arrow") << "key" << int(Qt::Key_Down) << QStringList{"preview"};
        QTest::newRow("space") << "key" << int(Qt::Key_Space) << QStringList{"play"};
        QTest::newRow("escape") << "key" << int(Qt::Key_Escape) << QStringList{"stop"};
        QTest::newRow("menu key") << "key" << int(Qt::Key_Menu) << QStringList{"menu by key"};
        // An empty list means silence is expected although the current line moves from 0 to 2.
        QTest::newRow("the program moves the line") << "program" << 2 << QStringList{};
    }
    void eachGestureTellsOneThing()
    {
        QFETCH(QString, gesture);
        QFETCH(int, row);
        QFETCH(QStringList, told);
        QListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.addItems({"Grand Piano", "Strings", "Choir"});
        list.setCurrentRow(0);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Attached after the first line is made current, so the list's setup cannot count as a
        // gesture.
        const InstrumentListInput input(list);
        QStringList heard;
        connect(&input, &InstrumentListInput::PreviewRequested, [&] { heard.append("preview"); });
        connect(&input, &InstrumentListInput::PlayRequested, [&] { heard.append("play"); });
        connect(&input, &InstrumentListInput::StopRequested, [&] { heard.append("stop"); });
        connect(&input, &InstrumentListInput::MenuRequestedAt, [&] { heard.append("menu at"); });
        connect(&input, &InstrumentListInput::MenuRequestedByKey, [&] { heard.append("menu by key"); });
        connect(&input, &InstrumentListInput::DragRequested, [&] { heard.append("drag"); });

        QWidget* inside = list.viewport();
        // For a key, row is a key code and names no item, so no position is looked up.
        const QPoint place = gesture == "key" ? QPoint() : list.visualItemRect(list.item(row)).center();
        if (gesture == "click") {
            QTest::mouseClick(inside, Qt::LeftButton, {}, place);
        } else if (gesture == "drag") {
            QTest::mousePress(inside, Qt::LeftButton, {}, place);
            // 50 pixels is well past Qt's usual drag distance of 10, so the move cannot pass for
            // an unsteady click.
            QTest::mouseMove(inside, place + QPoint(0, 50));
            QTest::mouseRelease(inside, Qt::LeftButton, {}, place + QPoint(0, 50));
        } else if (gesture == "right click") {
            QTest::mouseClick(inside, Qt::RightButton, {}, place);
            // QTest's click on a widget delivers just the press and the release, so the context
            // menu event a platform would add is sent by hand.
            QContextMenuEvent request(QContextMenuEvent::Mouse, place, inside->mapToGlobal(place));
            QCoreApplication::sendEvent(inside, &request);
            // The right click did move the current line from 0 to 1, yet the comparison below
            // allows no "preview" beside "menu at".
            QCOMPARE(list.currentRow(), row);
        } else if (gesture == "key") {
            QTest::keyClick(&list, Qt::Key(row));
        } else {
            list.setCurrentRow(row);
        }
        // Compares the whole record, so a repeated or additional signal fails as surely as a
        // missing one.
        QCOMPARE(heard, told);
    }

    void toolTipTellsTheKeys()
    {
        auto form = OpenMainForm();
        const QString tip = form->Controls().listInstruments->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("Space")) && tip.contains(QStringLiteral("Esc"))
                     && tip.contains(QStringLiteral("drag")),
                 qPrintable(tip));
    }

    // Space plays the current line again, "Auto Play" or not, and the
    // selection and the lines stay as they were.
    void spacePlaysAgain_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<bool>("autoPlay");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("bank");
        QTest::newRow("per bank, auto play on") << false << true << 1 << "0_1.wav" << "A.pcm";
        QTest::newRow("per bank, auto play off") << false << false << 2 << "0_2.wav" << "A.pcm";
        QTest::newRow("catalogue, auto play off") << true << false << 4 << "1_1.wav" << "B.pcm";
    }
    void spacePlaysAgain()
    {
        QFETCH(bool, catalogue);
        QFETCH(bool, autoPlay);
        QFETCH(int, line);
        QFETCH(QString, file);
        QFETCH(QString, bank);
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        if (!autoPlay)
            QTest::mouseClick(c.checkAutoPlay, Qt::LeftButton);
        // Also proves that the box starts checked, as the rows with auto play on never click it.
        QCOMPARE(c.checkAutoPlay->isChecked(), autoPlay);
        ShowView(*form, catalogue);
        QListWidget* list = c.listInstruments;
        // The current line is not selected, so the list's own Space would
        // select it.
        ClickRow(list, 0);
        ClickRow(list, line, Qt::ControlModifier);
        ClickRow(list, line, Qt::ControlModifier);
        QCOMPARE(list->currentRow(), line);
        const QList<int> selected = SelectedRows(list);
        QCOMPARE(selected, QList<int>{0});
        const QStringList lines = Lines(list);
        // Saved after the clicks, which play sounds of their own when auto play is on; mid() below
        // then leaves just what Space played.
        const int playedBefore = int(fakes->audio.played.size());
        const int stopsBefore = fakes->audio.stops;
        const int extractions = form->Preview().Extractions();

        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(Played().mid(playedBefore), QStringList{file});
        // It is a preview like any other: the earlier sound stops first.
        QCOMPARE(fakes->audio.stops, stopsBefore + 1);
        QCOMPARE(c.labelPcmFile->text(), bank);
        QCOMPARE(SelectedRows(list), selected);
        QCOMPARE(Lines(list), lines);
        QCOMPARE(list->currentRow(), line);

        QTest::keyClick(list, Qt::Key_Space);
        // The same file is played a second time, so an unchanged current line does not suppress
        // the replay.
        QCOMPARE(Played().mid(playedBefore), (QStringList{file, file}));
        QCOMPARE(SelectedRows(list), selected);
        QCOMPARE(c.checkAutoPlay->isChecked(), autoPlay);
        // Both presses found the cache file the click had made.
        QCOMPARE(form->Preview().Extractions(), extractions);
    }

    // A held key's repeats play nothing more; with Ctrl the key keeps its
    // list meaning of toggling the current line's selection.
    void repeatsAndCtrlSpace()
    {
        auto form = OpenMainForm();
        ShowView(*form, false);
        QListWidget* list = form->Controls().listInstruments;
        ClickRow(list, 1);
        QCOMPARE(fakes->audio.played.size(), 1);
        // The last argument marks the event as an auto-repeat, which QTest::keyClick does not do.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QVERIFY(QCoreApplication::sendEvent(list, &repeat));
        // The one sound is still the click's own preview.
        QCOMPARE(fakes->audio.played.size(), 1);
        QCOMPARE(SelectedRows(list), QList<int>{1});

        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(SelectedRows(list), QList<int>{});
    }

    // Escape stops the sound and nothing else: no preview, no selection
    // change, the window stays.
    void escapeStops()
    {
        auto form = OpenMainForm();
        ShowView(*form, false);
        QListWidget* list = form->Controls().listInstruments;
        ClickRow(list, 0);
        ClickRow(list, 2, Qt::ShiftModifier);
        const QList<int> selected = SelectedRows(list);
        const QStringList played = fakes->audio.played;
        const int stops = fakes->audio.stops;

        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(fakes->audio.stops, stops + 1);
        QCOMPARE(fakes->audio.played, played);
        QCOMPARE(SelectedRows(list), selected);
        QCOMPARE(list->count(), 3);
        QVERIFY(form->isVisible());
        QVERIFY(list->hasFocus());
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // Space runs the whole preview: in an empty list it does nothing, with
    // two banks selected it refuses as a click does.
    void spaceIsThePreview()
    {
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        c.listInstruments->setFocus();
        QTRY_VERIFY(c.listInstruments->hasFocus());
        QTest::keyClick(c.listInstruments, Qt::Key_Space);
        QVERIFY(fakes->audio.played.isEmpty());
        // With no bank chosen there is no current line, and Space does not even stop a sound.
        QCOMPARE(fakes->audio.stops, 0);
        QCOMPARE(c.labelSequence->text(), QStringLiteral("Sequence : "));

        ClickRow(c.listPcm, 0);
        ClickRow(c.listPcm, 1, Qt::ShiftModifier);
        QCOMPARE(c.listInstruments->count(), 5);
        c.listInstruments->setCurrentRow(3);
        c.listInstruments->setFocus();
        QTest::keyClick(c.listInstruments, Qt::Key_Space);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QCOMPARE(fakes->messageBoxes.boxes[0].text, QStringLiteral("Select one PCM at a time"));
        QVERIFY(fakes->audio.played.isEmpty());
    }
};

// Supplies a main() with a QApplication; init() and cleanup() run around every data row, not just
// once per test function.
QTEST_MAIN(TestInstrumentListInput)
#include "test_instrument_list_input.moc"
