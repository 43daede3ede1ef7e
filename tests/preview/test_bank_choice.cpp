#include "preview/bank_choice.h"

#include <QTest>

class TestBankChoice : public QObject {
    Q_OBJECT

private slots:
    void choosesTheListedBank_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("bank");
        QTest::addColumn<bool>("several");
        QTest::newRow("current and selected") << 2 << QList<int>{2} << 2 << false;
        // A Ctrl click deselected the current line; the list shows the other one.
        QTest::newRow("current not selected, one other is") << 0 << QList<int>{3} << 3 << false;
        QTest::newRow("nothing selected keeps the current line") << 1 << QList<int>{} << 1 << false;
        QTest::newRow("no line at all") << -1 << QList<int>{} << -1 << false;
        QTest::newRow("selected without a current line") << -1 << QList<int>{4} << 4 << false;
        QTest::newRow("two selected, current among them") << 1 << QList<int>{0, 1} << 1 << true;
        QTest::newRow("two selected, current elsewhere") << 5 << QList<int>{2, 0} << 5 << true;
    }
    void choosesTheListedBank()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(int, bank);
        QFETCH(bool, several);
        const BankChoice choice = ChooseBank(BankListSelection{current, selected});
        QCOMPARE(choice.bank, bank);
        QCOMPARE(choice.severalSelected, several);
    }
};

QTEST_GUILESS_MAIN(TestBankChoice)
#include "test_bank_choice.moc"
