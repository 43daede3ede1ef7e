/*
 * Checks how a view turns a choice of banks, a "select all" switch and a search text into list
 * lines, labels and a way back from a line to its bank and entry. Five small banks are written to
 * a temporary folder and scanned once; the cases then share that scan without changing it. Each
 * case builds its own view, drives it through a run of calls, and compares the returned updates
 * and the state the view keeps. Bank rows and entries count from 0 but catalogue indexes from 1,
 * and many expected values rest on that difference.
 */
#include "bank_builder.h"
#include "catalogue/folder_scan.h"
#include "catalogue/instrument_view.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// The banks every case reads, in list order:
//   0 a.pcm: Piano 1, Piano 2, Organ       catalogue 1..3
//   1 b.pcm: Strings, Bass1                catalogue 4..5
//   2 c.pcm: Lead, then cut inside entry 2 catalogue 6
//   3 d.pcm: zero-length
//   4 e.pcm: E.Piano 10, grand piano       catalogue 7..8

// Bank and entry of each line, in order.
using Instruments = QList<QPair<int, int>>;

class TestInstrumentView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    FolderScan scan;
    QHash<QString, QString> sizes;

    static BankBuilder Bank(const QByteArrayList& names)
    {
        BankBuilder builder;
        for (const QByteArray& name : names)
            builder.Add(name, 0, 44100, BigEndianSamples({1, 2}));
        return builder;
    }

    // Writes one bank and notes its size. A keep of 0 or more cuts the file short, yet the noted
    // size stays that of the uncut bank, so a damaged bank such as c.pcm is expected to show its
    // full size.
    void WriteBank(const QString& name, const BankBuilder& builder, qint64 keep = -1)
    {
        builder.Write(folder.path(), name, keep);
        sizes[name] = QString::number(builder.Bytes().size());
    }

    // Rows are indexes into the scanned file list and pass through unchecked, which lets a case
    // hand over rows outside it. Until initTestCase has filled the scan, that list is empty.
    BankSelection Selection(const QList<int>& rows) const { return BankSelection{folder.path(), scan.pcmFiles, rows}; }

    // Every line resolves to the catalogue slot the view claims for it.
    static void VerifyCatalogueLines(const InstrumentView& view, const QStringList& lines, const Catalogue& catalogue)
    {
        QCOMPARE(view.LineCount(), lines.size());
        for (int j = 0; j < lines.size(); ++j) {
            const auto resolved = view.ResolveLine(j, catalogue);
            QVERIFY(resolved);
            const int index = view.FilterActive() ? view.FilterMap()[j] : j + 1;
            QCOMPARE(resolved->catalogueIndex, index);
            QCOMPARE(catalogue.Name(index), lines[j]);
            QCOMPARE(resolved->pcmIndex, catalogue.Record(index).pcmIndex);
            QCOMPARE(resolved->entryIndex, catalogue.Record(index).entryIndex);
        }
        // The line just past the last must resolve to nothing; under a filter this shows that the
        // limit is the number of matches and not the size of the catalogue.
        QVERIFY(!view.ResolveLine(int(lines.size()), catalogue));
    }

    // In catalogue order, so the name at position j has index j + 1. Pad is absent because its
    // bank is cut before the end of its entry.
    QStringList AllNames() const
    {
        return {"Piano 1", "Piano 2", "Organ", "Strings", "Bass1", "Lead", "E.Piano 10", "grand piano"};
    }

private slots:
    void initTestCase()
    {
        WriteBank("a.pcm", Bank({"Piano 1", "Piano 2", "Organ"}));
        WriteBank("b.pcm", Bank({"Strings", "Bass1"}));
        // Keeps 70 bytes, enough for Lead's entry but not for all of Pad's.
        WriteBank("c.pcm", Bank({"Lead", "Pad"}), 36 + 24 + 10);
        WriteBank("d.pcm", BankBuilder(), 0);
        WriteBank("e.pcm", Bank({"E.Piano 10", "grand piano"}));
        scan = ScanPcmFolder(folder.path());
        // The cases name banks by row, so another order here would shift their expectations; it is
        // pinned before the first of them runs. The count below is 3 + 2 + 1 + 0 + 2.
        QCOMPARE(scan.pcmFiles, (QStringList{"a.pcm", "b.pcm", "c.pcm", "d.pcm", "e.pcm"}));
        QCOMPARE(scan.catalogue.Count(), 8);
    }

    void showSelectedBanks_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("countLabel");
        QTest::addColumn<QString>("sizeOf");  // bank whose size is shown; empty: the size held before
        QTest::addColumn<QStringList>("unreadable");
        QTest::newRow("one bank") << QList<int>{1} << QStringList{"Strings", "Bass1"} << "2 Instruments" << "b.pcm"
                                  << QStringList{};
        // The count adds up the banks, 3 + 2, while the size is that of the last bank shown and
        // not a sum.
        QTest::newRow("two banks: summed count, second size")
            << QList<int>{0, 1} << QStringList{"Piano 1", "Piano 2", "Organ", "Strings", "Bass1"} << "5 Instruments"
            << "b.pcm" << QStringList{};
        // Picked as 4 then 0 but shown as 0 then 4: list order decides both the lines and which
        // bank is last, so the size is e.pcm's.
        QTest::newRow("listed first line to last")
            << QList<int>{4, 0} << QStringList{"Piano 1", "Piano 2", "Organ", "E.Piano 10", "grand piano"}
            << "5 Instruments" << "e.pcm" << QStringList{};
        QTest::newRow("nothing selected keeps the size")
            << QList<int>{} << QStringList{} << "0 Instruments" << "" << QStringList{};
        // The per-bank view lists what the catalogue holds of a damaged bank.
        QTest::newRow("damaged bank listed to the damage, reported once")
            << QList<int>{0, 2, 1, 2} << QStringList{"Piano 1", "Piano 2", "Organ", "Strings", "Bass1", "Lead"}
            << "6 Instruments" << "c.pcm" << QStringList{"c.pcm"};
        // A bank with no bytes is reported but yields neither lines nor a size, so the earlier
        // size stays.
        QTest::newRow("zero-length bank keeps the size")
            << QList<int>{3} << QStringList{} << "0 Instruments" << "" << QStringList{"d.pcm"};
        QTest::newRow("damaged last bank still gives its size")
            << QList<int>{0, 2} << QStringList{"Piano 1", "Piano 2", "Organ", "Lead"} << "4 Instruments" << "c.pcm"
            << QStringList{"c.pcm"};
        QTest::newRow("rows beyond the list ignored")
            << QList<int>{-1, 1, 5} << QStringList{"Strings", "Bass1"} << "2 Instruments" << "b.pcm" << QStringList{};
    }
    void showSelectedBanks()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, lines);
        QFETCH(QString, countLabel);
        QFETCH(QString, sizeOf);
        QFETCH(QStringList, unreadable);
        // 999 is put in as the size held beforehand, so finding it afterwards proves that no bank
        // replaced it.
        const QString size = sizeOf.isEmpty() ? QStringLiteral("999") : sizes.value(sizeOf);
        QVERIFY(!size.isEmpty());

        InstrumentView view;
        QString lastBankSize = QStringLiteral("999");
        const ViewUpdate update = view.ShowSelectedBanks(Selection(rows), lastBankSize);
        QCOMPARE(update.lines, lines);
        // The labels are optional: a value means the label is to be set, none means it stays as it
        // is. The expected text is wrapped so that both sides have the same type.
        QCOMPARE(update.countLabel, std::optional<QString>(countLabel));
        QCOMPARE(update.sizeLabel, std::optional<QString>("Size : " + size + " bytes"));
        // The size is both read and written through this argument; it is how one call hands the
        // last size to the next.
        QCOMPARE(lastBankSize, size);
        QStringList failed;
        for (const Error& error : update.unreadable)
            failed.append(error.where);
        QCOMPARE(failed, unreadable);
        QCOMPARE(view.CurrentKind(), InstrumentView::Kind::PerBank);
        QVERIFY(!view.FilterActive());
        QCOMPARE(view.LineCount(), lines.size());
    }

    void bankGoneSinceTheListing()
    {
        InstrumentView view;
        QString lastBankSize;
        // Row 1 names a bank that was never written, as if its file went away between listing and
        // selection. The view opens banks when it shows them, so the loss comes out here as an
        // error.
        const ViewUpdate update =
            view.ShowSelectedBanks(BankSelection{folder.path(), {"a.pcm", "gone.pcm"}, {1}}, lastBankSize);
        QVERIFY(update.lines.isEmpty());
        QCOMPARE(update.unreadable.size(), 1);
        QCOMPARE(update.unreadable[0].text(),
                 QStringLiteral("gone.pcm: cannot be opened: it was removed or renamed since the folder was listed"));
    }

    // The view remembers the bank each per-bank line came from: a line is
    // the entry at its place in that bank, the damaged and empty banks
    // between taking no lines.
    void perBankResolution_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<Instruments>("instruments");
        QTest::newRow("one bank") << QList<int>{4} << Instruments{{4, 0}, {4, 1}};
        QTest::newRow("three banks, one empty, in list order")
            << QList<int>{4, 3, 1} << Instruments{{1, 0}, {1, 1}, {4, 0}, {4, 1}};
        QTest::newRow("a damaged bank's lines before the damage")
            << QList<int>{2, 0} << Instruments{{0, 0}, {0, 1}, {0, 2}, {2, 0}};
        QTest::newRow("no bank") << QList<int>{} << Instruments{};
    }
    void perBankResolution()
    {
        QFETCH(QList<int>, rows);
        QFETCH(Instruments, instruments);
        InstrumentView view;
        QString lastBankSize;
        view.ShowSelectedBanks(Selection(rows), lastBankSize);
        for (int j = 0; j < instruments.size(); ++j) {
            const auto resolved = view.ResolveLine(j, scan.catalogue);
            QVERIFY(resolved);
            QCOMPARE(resolved->pcmIndex, instruments[j].first);
            QCOMPARE(resolved->entryIndex, instruments[j].second);
            // Catalogue indexes start at 1, so 0 marks a line that came from a bank and not from
            // the catalogue.
            QCOMPARE(resolved->catalogueIndex, 0);
        }
        QVERIFY(!view.ResolveLine(int(instruments.size()), scan.catalogue));
        QVERIFY(!view.ResolveLine(-1, scan.catalogue));
        // Leaving the per-bank view forgets its banks.
        view.ApplySearch(QStringLiteral("no such name"), scan.catalogue);
        QVERIFY(!view.ResolveLine(0, scan.catalogue));
    }

    void catalogueView()
    {
        InstrumentView view;
        QString lastBankSize = QStringLiteral("999");
        const ViewUpdate update = view.ToggleSelectAll(true, QString(), scan.catalogue, Selection({0}), lastBankSize);
        QCOMPARE(update.lines, AllNames());
        QCOMPARE(update.countLabel, std::optional<QString>("8 Instruments"));
        // The whole catalogue has no single bank to give a size, so the label and the held size
        // are left alone.
        QVERIFY(!update.sizeLabel);
        QCOMPARE(lastBankSize, QStringLiteral("999"));
        QCOMPARE(view.CurrentKind(), InstrumentView::Kind::Catalogue);
        QVERIFY(!view.FilterActive());
        VerifyCatalogueLines(view, update.lines, scan.catalogue);
        const auto grand = view.ResolveLine(7, scan.catalogue);
        QVERIFY(grand);
        QCOMPARE(grand->pcmIndex, 4);
        QCOMPARE(grand->entryIndex, 1);
        QCOMPARE(grand->catalogueIndex, 8);

        // Unchecking goes back to the selected banks.
        const ViewUpdate back = view.ToggleSelectAll(false, QString(), scan.catalogue, Selection({0}), lastBankSize);
        QCOMPARE(back.lines, (QStringList{"Piano 1", "Piano 2", "Organ"}));
        QCOMPARE(back.sizeLabel, std::optional<QString>("Size : " + sizes["a.pcm"] + " bytes"));
        QCOMPARE(view.CurrentKind(), InstrumentView::Kind::PerBank);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("filterActive");
        QTest::addColumn<QList<int>>("filterMap");
        QTest::newRow("exact case: pia misses Piano 1") << "pia" << QStringList{"grand piano"} << true << QList<int>{8};
        QTest::newRow("Piano anywhere") << "Piano" << QStringList{"Piano 1", "Piano 2", "E.Piano 10"} << true
                                        << QList<int>{1, 2, 7};
        QTest::newRow("inner space counts")
            << "ano 1" << QStringList{"Piano 1", "E.Piano 10"} << true << QList<int>{1, 7};
        // Without the leading space Bass1 would match as well.
        QTest::newRow("leading space kept") << " 1" << QStringList{"Piano 1", "E.Piano 10"} << true << QList<int>{1, 7};
        // A search without a hit is still a filter, with an empty map; blank text, below, turns
        // filtering off and brings all names back.
        QTest::newRow("nothing found") << "Violin" << QStringList{} << true << QList<int>{};
        QTest::newRow("damaged bank's entry is searchable") << "Lead" << QStringList{"Lead"} << true << QList<int>{6};
        QTest::newRow("spaces only is blank") << "   " << AllNames() << false << QList<int>{};
        QTest::newRow("cleared text") << "" << AllNames() << false << QList<int>{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(bool, filterActive);
        QFETCH(QList<int>, filterMap);
        InstrumentView view;
        QString lastBankSize;
        view.ToggleSelectAll(true, QString(), scan.catalogue, Selection({}), lastBankSize);
        // A filter already set must give way to the new text.
        view.ApplySearch(QStringLiteral("Organ"), scan.catalogue);

        const ViewUpdate update = view.ApplySearch(text, scan.catalogue);
        QCOMPARE(update.lines, lines);
        QCOMPARE(view.FilterActive(), filterActive);
        QCOMPARE(view.FilterMap(), filterMap);
        // A search changes the lines alone; the count is of the whole catalogue, which a search
        // leaves as it was, so it is not sent again.
        QVERIFY(!update.countLabel);
        QVERIFY(!update.sizeLabel);
        VerifyCatalogueLines(view, update.lines, scan.catalogue);
    }

    // Re-checking "Select All" with text in the search box shows that
    // search, so no line resolves through a map of an earlier search.
    void recheckAppliesTheSearch()
    {
        InstrumentView view;
        QString lastBankSize;
        view.ToggleSelectAll(true, QString(), scan.catalogue, Selection({1}), lastBankSize);
        view.ApplySearch(QStringLiteral("Piano"), scan.catalogue);
        QCOMPARE(view.FilterMap(), (QList<int>{1, 2, 7}));
        view.ToggleSelectAll(false, QStringLiteral("Piano"), scan.catalogue, Selection({1}), lastBankSize);
        QVERIFY(!view.FilterActive());

        ViewUpdate update =
            view.ToggleSelectAll(true, QStringLiteral("Organ"), scan.catalogue, Selection({1}), lastBankSize);
        QCOMPARE(update.lines, QStringList{"Organ"});
        QCOMPARE(update.countLabel, std::optional<QString>("8 Instruments"));
        QVERIFY(view.FilterActive());
        QCOMPARE(view.FilterMap(), QList<int>{3});
        VerifyCatalogueLines(view, update.lines, scan.catalogue);

        view.ToggleSelectAll(false, QStringLiteral("Organ"), scan.catalogue, Selection({1}), lastBankSize);
        update = view.ToggleSelectAll(true, QStringLiteral("  "), scan.catalogue, Selection({1}), lastBankSize);
        QCOMPARE(update.lines, AllNames());
        QVERIFY(!view.FilterActive());
        QVERIFY(view.FilterMap().isEmpty());
        VerifyCatalogueLines(view, update.lines, scan.catalogue);
    }

    void emptyCatalogue()
    {
        const Catalogue empty;
        InstrumentView view;
        QString lastBankSize;
        ViewUpdate update = view.ToggleSelectAll(true, QString(), empty, BankSelection{}, lastBankSize);
        QVERIFY(update.lines.isEmpty());
        QCOMPARE(update.countLabel, std::optional<QString>("0 Instruments"));
        QVERIFY(!view.ResolveLine(0, empty));
        update = view.ApplySearch(QStringLiteral("Piano"), empty);
        QVERIFY(update.lines.isEmpty());
        QVERIFY(view.FilterActive());
        QVERIFY(!view.ResolveLine(0, empty));
    }

    void rebuildAfterScan_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("kind");
        QTest::newRow("catalogue") << true << "" << AllNames() << int(InstrumentView::Kind::Catalogue);
        QTest::newRow("search re-applied") << true << "Piano" << QStringList{"Piano 1", "Piano 2", "E.Piano 10"}
                                           << int(InstrumentView::Kind::Filtered);
        QTest::newRow("no bank selected any more")
            << false << "Piano" << QStringList{} << int(InstrumentView::Kind::PerBank);
    }
    void rebuildAfterScan()
    {
        QFETCH(bool, selectAll);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(int, kind);
        InstrumentView view;
        QString lastBankSize;
        view.ShowSelectedBanks(Selection({0, 1}), lastBankSize);
        const ViewUpdate update = view.RebuildAfterScan(selectAll, text, scan.catalogue);
        QCOMPARE(update.lines, lines);
        QCOMPARE(int(view.CurrentKind()), kind);
        QCOMPARE(update.countLabel, std::optional<QString>(QString::number(selectAll ? 8 : 0) + " Instruments"));
        QVERIFY(!update.sizeLabel);
        if (selectAll)
            VerifyCatalogueLines(view, update.lines, scan.catalogue);
        else
            QVERIFY(!view.ResolveLine(0, scan.catalogue));
    }

    // A view not yet rebuilt after a rescan never reads past the catalogue.
    void smallerCatalogueResolvesNothing()
    {
        InstrumentView view;
        QString lastBankSize;
        view.ToggleSelectAll(true, QString(), scan.catalogue, Selection({}), lastBankSize);
        Catalogue smaller;
        smaller.Add(0, 0, QStringLiteral("Only"));
        QVERIFY(view.ResolveLine(0, smaller));
        QVERIFY(!view.ResolveLine(1, smaller));
        view.ApplySearch(QStringLiteral("grand"), scan.catalogue);
        // The map still holds 8 from the larger catalogue, so the limit has to be applied to the
        // mapped index and not to the line number.
        QVERIFY(!view.ResolveLine(0, smaller));
    }
};

QTEST_GUILESS_MAIN(TestInstrumentView)
#include "test_instrument_view.moc"
