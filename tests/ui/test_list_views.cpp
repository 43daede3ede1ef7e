/*
 * Drives the main window with simulated clicks and keys and checks which instruments its list
 * shows, along with the count, the bank size and the view state behind the lines. A typical test
 * writes small banks into a temporary folder, opens the form so that start-up scans them, then
 * acts on the controls and compares. Banks must therefore be on disk before the form opens, unless
 * the test is about a later change. The fixture supplies folders and fake system services, renewed
 * around each test, and warnings are read from the fake message boxes instead of the screen.
 */
#include "bank_builder.h"
#include "ui/main_form.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QObject has to stay the first base class, because moc requires that of a class with several
// bases.
class TestListViews : public QObject, public WindowFixture {
    Q_OBJECT

private:
    // Catalogue: 1 Piano 1, 2 Strings, 3 Organ, 4 piano 3, 5 Bass 1.
    static void TwoBanks(const QString& folder)
    {
        // "Piano 1" and "piano 3" differ in the case of their first letter; the case-sensitive
        // search rows depend on it.
        Bank(folder, "a1.pcm", {"Piano 1", "Strings"});
        Bank(folder, "b2.pcm", {"Organ", "piano 3", "Bass 1"});
    }

    // A bank of three instruments that ends inside its second directory entry.
    static void DamagedBank(const QString& folder, const QString& name)
    {
        BankBuilder damaged;
        damaged.Add("Broken 1").Add("Broken 2").Add("Broken 3");
        // The file stops 34 bytes after the directory start: the first 24-byte entry is whole and
        // the second is cut after 10 bytes. That is why the tests expect "Broken 1" and nothing
        // more from this bank.
        damaged.Write(folder, name, damaged.DirectoryStart() + 24 + 10);
    }

    static QString SizeText(const QString& path)
    {
        // The size is taken from the file at the moment of the call, so call this after the last
        // write to the bank. arg() puts no thousands separators in: 1234 bytes gives "Size : 1234
        // bytes".
        return QStringLiteral("Size : %1 bytes").arg(QFileInfo(path).size());
    }

private slots:
    // Qt Test calls this before every test function, and again before every data row, so no row
    // sees the folders or boxes of another.
    void init() { StartFixture(); }

    void cleanup() { EndFixture(); }

    void clickingTheSelectedBankAgainListsItAfresh()
    {
        TwoBanks(programFolder->path());
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        // QCOMPARE is a macro, so the commas of a braced list would split its arguments; hence the
        // extra parentheses. One-element lists do without them.
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));
        // The bank changes on disk; the same click reads it again.
        Bank(programFolder->path(), "a1.pcm", {"Piano 1", "Strings", "Choir"});
        // Row 0 is already selected, so the selection does not change here. The listing has to
        // come from the click itself, and from the file rather than from what was read before.
        ClickRow(c.listPcm, 0);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings", "Choir"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("3 Instruments"));
        // A click on another bank lists that one.
        ClickRow(c.listPcm, 1);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "piano 3", "Bass 1"}));
    }

    void selectedBanksAreListedInListOrder()
    {
        TwoBanks(programFolder->path());
        const QString b2 = programFolder->filePath("b2.pcm");
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();

        ClickRow(c.listPcm, 1);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "piano 3", "Bass 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("3 Instruments"));
        // With one bank selected, the size shown is that bank's own.
        QCOMPARE(c.labelPcmSize->text(), SizeText(b2));

        // Picked second, listed first: the banks go in list order, and the
        // size shown is the last one listed.
        ClickRow(c.listPcm, 0, Qt::ControlModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings", "Organ", "piano 3", "Bass 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("5 Instruments"));
        QCOMPARE(c.labelPcmSize->text(), SizeText(b2));
        // The two banks together make up the whole catalogue, so the five lines alone cannot tell
        // a per-bank listing from the catalogue. The kind and the missing filter settle which one
        // is shown.
        QCOMPARE(form->State().view.CurrentKind(), InstrumentView::Kind::PerBank);
        QVERIFY(!form->State().view.FilterActive());

        // Ctrl+click on a selected row takes it out of the selection. Only a1.pcm is left, so the
        // count drops from 5 to 2 and the size changes to that of a1.pcm.
        ClickRow(c.listPcm, 1, Qt::ControlModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("2 Instruments"));
        QCOMPARE(c.labelPcmSize->text(), SizeText(programFolder->filePath("a1.pcm")));
        // Listing intact banks, alone or together, must not open a box.
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    void keyboardSelectionListsTheBanks()
    {
        TwoBanks(programFolder->path());
        // The banks hold 2, 3 and 1 instruments, so the count tells which of them are listed.
        Bank(programFolder->path(), "c3.pcm", {"Choir"});
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        // The click made row 0 the current row; the arrow keys below start from there.
        c.listPcm->setFocus();
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));

        // A plain arrow key moves the current row and replaces the selection, so b2.pcm alone is
        // listed.
        QTest::keyClick(c.listPcm, Qt::Key_Down);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "piano 3", "Bass 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("3 Instruments"));

        // Shift extends the selection from row 1 to row 2: 3 + 1 = 4 instruments, with the size of
        // c3.pcm, the last one listed.
        QTest::keyClick(c.listPcm, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "piano 3", "Bass 1", "Choir"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("4 Instruments"));
        QCOMPARE(c.labelPcmSize->text(), SizeText(programFolder->filePath("c3.pcm")));

        // Without Shift the range collapses to the new current row, from row 2 back to row 1.
        QTest::keyClick(c.listPcm, Qt::Key_Up);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Organ", "piano 3", "Bass 1"}));

        // Ctrl+Space adds the bank under the cursor without losing the others.
        QTest::keyClick(c.listPcm, Qt::Key_Up, Qt::ControlModifier);
        // Ctrl+Up moved only the current row, from 1 to 0, and left row 1 selected. a1.pcm joins
        // last but is listed first, as with the mouse.
        QTest::keyClick(c.listPcm, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings", "Organ", "piano 3", "Bass 1"}));
    }

    void selectAllShowsTheCatalogue()
    {
        TwoBanks(programFolder->path());
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);

        Click(c.checkSelectAll);
        QVERIFY(c.checkSelectAll->isChecked());
        QVERIFY(!c.listPcm->isEnabled());
        QVERIFY(c.textSearch->isEnabled());
        // The expected lines come from the form's own catalogue, so this checks that list and
        // catalogue agree in content and order.
        QCOMPARE(Lines(c.listInstruments), CatalogueNames(*form));
        // The fixed number, 2 + 3, keeps the comparison above from passing on two empty lists.
        QCOMPARE(c.listInstruments->count(), 5);
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("5 Instruments"));
        QCOMPARE(form->State().view.CurrentKind(), InstrumentView::Kind::Catalogue);
        // The bank list is out of use meanwhile: a selection made in it by
        // other means leaves the catalogue on screen.
        c.listPcm->item(1)->setSelected(true);
        // A disabled list still accepts a selection made in code, so the form itself has to ignore
        // the change while "Select All" is checked.
        QCOMPARE(c.listInstruments->count(), 5);
        QCOMPARE(form->State().view.CurrentKind(), InstrumentView::Kind::Catalogue);

        // Back to the banks selected in the list.
        Click(c.checkSelectAll);
        QVERIFY(c.listPcm->isEnabled());
        QVERIFY(!c.textSearch->isEnabled());
        // The selection made meanwhile counts now: row 0 was clicked at the start and row 1 was
        // selected in code, so both banks are listed.
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings", "Organ", "piano 3", "Bass 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("5 Instruments"));
    }

    void selectAllWithAnEmptyCatalogue()
    {
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        // The label already reads "0 Instruments" in an empty folder. Another text is planted
        // first, so that the zero below can only come from the click.
        c.labelNoInstruments->setText(QStringLiteral("7 Instruments"));
        Click(c.checkSelectAll);
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("0 Instruments"));
        QCOMPARE(c.listInstruments->count(), 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("filtered");
        // Catalogue numbers, counted from 1, in the order of the lines. The map is empty both
        // without a filter and when nothing matches, so "filtered" is needed to tell the two
        // apart.
        QTest::addColumn<QList<int>>("filterMap");

        const QStringList all{"Piano 1", "Strings", "Organ", "piano 3", "Bass 1"};
        // Case counts: "pia" passes over "Piano 1" and finds only instrument 4.
        QTest::newRow("exact case") << "pia" << QStringList{"piano 3"} << true << QList<int>{4};
        QTest::newRow("word") << "Piano" << QStringList{"Piano 1"} << true << QList<int>{1};
        QTest::newRow("inner space") << "ano 1" << QStringList{"Piano 1"} << true << QList<int>{1};
        QTest::newRow("leading space") << " 1" << QStringList{"Piano 1", "Bass 1"} << true << QList<int>{1, 5};
        // The trailing space is part of the search. Trimmed, the text would find "Piano 1".
        QTest::newRow("trailing space") << "Piano 1 " << QStringList{} << true << QList<int>{};
        QTest::newRow("anywhere") << "n" << QStringList{"Piano 1", "Strings", "Organ", "piano 3"} << true
                                  << QList<int>{1, 2, 3, 4};
        QTest::newRow("no match") << "xyz" << QStringList{} << true << QList<int>{};
        // No name holds three spaces in a row, yet everything is shown: text made of spaces alone
        // counts as no search.
        QTest::newRow("spaces only") << "   " << all << false << QList<int>{};
        QTest::newRow("blank") << "" << all << false << QList<int>{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(bool, filtered);
        QFETCH(QList<int>, filterMap);

        TwoBanks(programFolder->path());
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        // The search box is enabled only while "Select All" is checked, so this has to come before
        // the typing.
        Click(c.checkSelectAll);
        // The keys arrive one at a time, so the box passes through shorter texts, such as "P" and
        // "Pi" before "Piano". The outcome must depend on the final text alone.
        QTest::keyClicks(c.textSearch, text);

        QCOMPARE(c.textSearch->text(), text);
        QCOMPARE(Lines(c.listInstruments), lines);
        const InstrumentView& view = form->State().view;
        QCOMPARE(view.FilterActive(), filtered);
        QCOMPARE(view.FilterMap(), filterMap);
        // Each line leads to the catalogue instrument it shows.
        for (int line = 0; line < c.listInstruments->count(); ++line) {
            const auto resolved = view.ResolveLine(line, form->State().catalogue);
            QVERIFY(resolved);
            QCOMPARE(form->State().catalogue.Name(resolved->catalogueIndex), lines[line]);
        }
        // A search leaves the count label alone.
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("5 Instruments"));

        // Clearing the box brings the whole catalogue back.
        QTest::keyClicks(c.textSearch, QStringLiteral("x"));
        // The "x" typed just before makes sure there is something to clear. In the blank row the
        // box would otherwise be empty already, and clearing it would signal no change.
        c.textSearch->clear();
        QCOMPARE(Lines(c.listInstruments), CatalogueNames(*form));
        QVERIFY(!view.FilterActive());
        QVERIFY(view.FilterMap().isEmpty());
    }

    void reCheckingSelectAllAppliesTheSearchText()
    {
        TwoBanks(programFolder->path());
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        const InstrumentView& view = form->State().view;
        ClickRow(c.listPcm, 0);
        Click(c.checkSelectAll);
        QTest::keyClicks(c.textSearch, QStringLiteral("Piano"));
        QCOMPARE(Lines(c.listInstruments), QStringList{"Piano 1"});

        // Unchecking drops the filter but keeps the text in the box, and the listing returns to
        // the bank selected before.
        Click(c.checkSelectAll);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));
        QVERIFY(!view.FilterActive());
        QCOMPARE(c.textSearch->text(), QStringLiteral("Piano"));

        // Text put in the disabled box waits for "Select All".
        c.textSearch->setText(QStringLiteral("Bass"));
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Strings"}));

        Click(c.checkSelectAll);
        // Checking the box applies the text it finds, "Bass", and not the "Piano" used last time.
        QCOMPARE(Lines(c.listInstruments), QStringList{"Bass 1"});
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("5 Instruments"));
        QVERIFY(view.FilterActive());
        QCOMPARE(view.FilterMap(), QList<int>{5});
        const auto resolved = view.ResolveLine(0, form->State().catalogue);
        QVERIFY(resolved);
        // The bank and its entry are counted from 0, the catalogue from 1. "Bass 1" is the third
        // entry of the second bank, so it has indexes 1 and 2 and catalogue number 2 + 3 = 5.
        QCOMPARE(resolved->pcmIndex, 1);
        QCOMPARE(resolved->entryIndex, 2);
        QCOMPARE(resolved->catalogueIndex, 5);
    }

    void listFollowsARescan_data()
    {
        QTest::addColumn<bool>("throughPcmPath");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("countLabel");
        QTest::addColumn<QList<int>>("filterMap");

        const QStringList all{"Piano 1", "Strings", "Organ", "piano 3", "Bass 1", "Piano 9"};
        // Two ways to rescan times three states of the list give six rows, and both ways must lead
        // to the same result.
        for (bool pcmPath : {false, true}) {
            const char* via = pcmPath ? "PCM Path: " : "start-up: ";
            // A rescan rebuilds the bank list and loses its selection, so a per-bank listing ends
            // up empty.
            QTest::addRow("%sbanks", via) << pcmPath << false << "" << QStringList{} << "0 Instruments" << QList<int>{};
            QTest::addRow("%scatalogue", via) << pcmPath << true << "" << all << "6 Instruments" << QList<int>{};
            // The added "Piano 9" becomes instrument 6 and has to turn up in the repeated search.
            // The label still counts the catalogue, not the two matches.
            QTest::addRow("%ssearch", via) << pcmPath << true << "Piano" << QStringList{"Piano 1", "Piano 9"}
                                           << "6 Instruments" << QList<int>{1, 6};
        }
    }
    void listFollowsARescan()
    {
        QFETCH(bool, throughPcmPath);
        QFETCH(bool, selectAll);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, countLabel);
        QFETCH(QList<int>, filterMap);

        TwoBanks(programFolder->path());
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 1);
        const QString sizeShown = c.labelPcmSize->text();
        QCOMPARE(sizeShown, SizeText(programFolder->filePath("b2.pcm")));
        if (selectAll) {
            Click(c.checkSelectAll);
            QTest::keyClicks(c.textSearch, text);
        }

        // The banks come back with one more, listed last.
        if (throughPcmPath) {
            // The other folder needs its own copies of both banks, so that the expected lines are
            // the same either way.
            TwoBanks(otherFolder->path());
            Bank(otherFolder->path(), "c3.pcm", {"Piano 9"});
            fakes->folderBrowse.answer = otherFolder->path();
            form->ChoosePcmFolder();
        } else {
            Bank(programFolder->path(), "c3.pcm", {"Piano 9"});
            form->RunStartUp();
        }

        QCOMPARE(c.listPcm->count(), 3);
        QVERIFY(c.listPcm->selectedItems().isEmpty());
        QCOMPARE(Lines(c.listInstruments), lines);
        QCOMPARE(c.labelNoInstruments->text(), countLabel);
        const InstrumentView& view = form->State().view;
        // An empty map can stand for "no filter" here because no row of this table searches
        // without a match.
        QCOMPARE(view.FilterActive(), !filterMap.isEmpty());
        QCOMPARE(view.FilterMap(), filterMap);
        // The view must know as many lines as the list shows, or a click could resolve to the
        // wrong instrument.
        QCOMPARE(view.LineCount(), c.listInstruments->count());
        QCOMPARE(c.checkSelectAll->isChecked(), selectAll);
        QCOMPARE(c.textSearch->text(), text);
        // The scan clearing the bank list is not a click on it.
        QCOMPARE(c.labelPcmSize->text(), sizeShown);
    }

    // The start-up warning names a damaged bank; no listing of it names it
    // again, however often it is clicked, until a scan finds something new.
    // What keeps one of its instruments from playing is the preview's to tell.
    void damageTheScanToldIsNotToldAgain()
    {
        Bank(programFolder->path(), "a1.pcm", {"Piano 1"});
        DamagedBank(programFolder->path(), "b2.pcm");
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        // This one box is the start-up warning. The later checks that the size is still 1 mean
        // that no listing added another.
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QVERIFY(fakes->messageBoxes.boxes[0].text.contains(QStringLiteral("b2.pcm: the bank is damaged")));

        ClickRow(c.listPcm, 1);
        QCOMPARE(Lines(c.listInstruments), QStringList{"Broken 1"});
        ClickRow(c.listPcm, 0);
        // Shift+click selects the range from row 0 to row 1, so the damaged bank is read again,
        // now together with an intact one.
        ClickRow(c.listPcm, 1, Qt::ShiftModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Broken 1"}));
        ClickRow(c.listPcm, 0);
        ClickRow(c.listPcm, 1);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        // The reset after an export rescans the same banks and tells nothing new.
        form->RunStartUp();
        ClickRow(c.listPcm, 1);
        QCOMPARE(Lines(c.listInstruments), QStringList{"Broken 1"});
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);

        // The box now comes from previewing the instrument, not from listing its bank, so the
        // earlier warning does not silence it.
        ClickRow(c.listInstruments, 0);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        QVERIFY2(fakes->messageBoxes.boxes[1].text.startsWith(
                     QStringLiteral("Some instruments of b2.pcm cannot be previewed:")),
                 qPrintable(fakes->messageBoxes.boxes[1].text));
    }

    // Damage the scan did not see, a bank damaged since, is reported when a
    // listing meets it, once for as long as the listing holds the bank.
    void damageSinceTheScanIsReportedOnce()
    {
        Bank(programFolder->path(), "a1.pcm", {"Piano 1"});
        Bank(programFolder->path(), "b2.pcm", {"Broken 1", "Broken 2", "Broken 3"});
        Bank(programFolder->path(), "c3.pcm", {"Choir", "Bells"});
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        // The scan met only intact banks, so no damage has been told yet when b2.pcm is replaced
        // below.
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
        QVERIFY(QFile::remove(programFolder->filePath("b2.pcm")));
        DamagedBank(programFolder->path(), "b2.pcm");

        ClickRow(c.listPcm, 0);
        ClickRow(c.listPcm, 1, Qt::ShiftModifier);
        // The entry read before the damage is listed, as in the catalogue.
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Broken 1"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("2 Instruments"));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        const FakeMessageBoxes::Box box = fakes->messageBoxes.boxes[0];
        QCOMPARE(box.owner.data(), form.get());
        QCOMPARE(box.icon, MessageIcon::Warning);
        QVERIFY2(box.text.contains(QStringLiteral("b2.pcm: the bank is damaged")), qPrintable(box.text));
        // The intact bank is part of the same listing but must not be named in the warning.
        QVERIFY2(!box.text.contains(QStringLiteral("a1.pcm")), qPrintable(box.text));

        // Growing the selection over the same bank does not report it again.
        c.listPcm->setFocus();
        // The selection grows from rows 0 and 1 to rows 0 to 2, giving 1 + 1 + 2 = 4 lines. b2.pcm
        // stays in the listing throughout, so the box count stays at 1.
        QTest::keyClick(c.listPcm, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Piano 1", "Broken 1", "Choir", "Bells"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("4 Instruments"));
        QCOMPARE(c.labelPcmSize->text(), SizeText(programFolder->filePath("c3.pcm")));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);

        // Coming back to it after a listing without it does.
        ClickRow(c.listPcm, 2);
        // The click on row 2 listed c3.pcm alone, which ended the stretch in which b2.pcm had been
        // reported. Listing it again therefore opens the second box.
        ClickRow(c.listPcm, 1);
        QCOMPARE(Lines(c.listInstruments), QStringList{"Broken 1"});
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("1 Instruments"));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        QVERIFY(fakes->messageBoxes.boxes[1].text.contains(QStringLiteral("b2.pcm")));
    }
};

// Supplies main(), which runs the private slots as tests. The .moc include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestListViews)
#include "test_list_views.moc"
