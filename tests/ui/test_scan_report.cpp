/*
 * Checks the report made from a folder scan: empty when nothing went wrong, otherwise naming the
 * banks in trouble and the instruments left out. The tests fill a FolderScan by hand, without
 * reading files, pass it to ScanReport() and turn the paragraphs into one string with Text(), then
 * look for lines and phrases in it.
 */
#include "ui/scan_report.h"

#include <QTest>

#include <climits>

namespace {

// The report as a box with room for every line shows it.
QString Text(const QList<MessageParagraph>& report)
{
    return ShortenMessage(report, INT_MAX).text;
}

}  // namespace

class TestScanReport : public QObject {
    Q_OBJECT

private slots:
    void nothingToReport()
    {
        FolderScan scan;
        // Listed banks and a status message are no trouble by themselves, so they must not lead to
        // a report.
        scan.pcmFiles = QStringList{"a.pcm", "b.pcm"};
        scan.message = QStringLiteral("2 PCM files");
        QVERIFY(ScanReport(scan).isEmpty());
    }

    void report_data()
    {
        QTest::addColumn<QList<Error>>("damaged");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QStringList>("mentioned");

        // An Error holds a file name and a reason; text() joins them with a colon and a space, as
        // the last test's expected line shows.
        const Error cut{"cut.pcm", "the bank is damaged: the file ends inside directory entry 2 of 3"};
        const Error locked{"locked.pcm", "cannot be opened: Permission denied"};
        QTest::newRow("one damaged bank") << QList<Error>{cut} << 0 << QStringList{cut.text()};
        QTest::newRow("two damaged banks, each with its reason")
            << QList<Error>{cut, locked} << 0 << QStringList{cut.text(), locked.text()};
        QTest::newRow("instruments left out") << QList<Error>{} << 190 << QStringList{"190 instruments", "8000"};
        QTest::newRow("both") << QList<Error>{locked} << 5 << QStringList{locked.text(), "5 instruments", "8000"};
    }
    void report()
    {
        QFETCH(QList<Error>, damaged);
        QFETCH(int, leftOut);
        QFETCH(QStringList, mentioned);
        FolderScan scan;
        scan.damaged = damaged;
        scan.leftOut = leftOut;
        const QString text = Text(ScanReport(scan));
        for (const QString& part : mentioned)
            QVERIFY2(text.contains(part), qPrintable(text));
        // Each damaged bank on a line of its own.
        for (const Error& error : damaged)
            QVERIFY2(text.split(u'\n').contains(error.text()), qPrintable(text));
        // Checked both ways: a phrase must be missing when its field is empty, so the row with
        // only 190 left out may not say "could not be read".
        QCOMPARE(text.contains(QStringLiteral("left out")), leftOut > 0);
        QCOMPARE(text.contains(QStringLiteral("could not be read")), !damaged.isEmpty());
    }

    // Banks cut short have a paragraph of their own: their instruments are
    // listed whole, unlike those of a damaged bank.
    void cutShortBanks()
    {
        FolderScan scan;
        const Error locked{"locked.pcm", "cannot be opened: Permission denied"};
        const Error cut{"RAM2.PCM",
                        "the file is 120000 bytes long but its header says 524296; the samples past "
                        "byte 120000 cannot be read"};
        scan.damaged = {locked};
        scan.cutShort = {cut};
        // A blank line parts the paragraphs; the damaged banks come first, those cut short second.
        const QStringList paragraphs = Text(ScanReport(scan)).split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY2(paragraphs[0].split(u'\n').contains(locked.text()), qPrintable(paragraphs[0]));
        const QStringList lines = paragraphs[1].split(u'\n');
        // One heading and one line for the single bank; a reason broken over two lines would fail
        // here.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(QStringLiteral("shorter than their headers say")), qPrintable(lines[0]));
        QCOMPARE(lines[1],
                 QStringLiteral("RAM2.PCM: the file is 120000 bytes long but its header says 524296; the "
                                "samples past byte 120000 cannot be read"));
    }
};

// Runs with a QCoreApplication only, so the report must be built without widgets or fonts.
QTEST_GUILESS_MAIN(TestScanReport)
#include "test_scan_report.moc"
