#include "preview/bank_choice.h"

#include <QTest>

class TestBankChoice : public QObject {
    Q_OBJECT

private slots:
    // The one rule of every action on one bank: two selected banks are
    // refused whatever the view, and one or none leave the action to go on
    // (with none the lines lead to no bank, and the action does nothing).
    void refusesTwoBanksOrMore_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QList<int>{} << false;
        QTest::newRow("one") << QList<int>{3} << false;
        QTest::newRow("two, in any order") << QList<int>{2, 0} << true;
        QTest::newRow("three") << QList<int>{0, 1, 2} << true;
    }
    void refusesTwoBanksOrMore()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, refused);
        const std::optional<QString> refusal = OneBankRefusal(selected);
        QCOMPARE(refusal.has_value(), refused);
        if (refused)
            QCOMPARE(*refusal, QStringLiteral("Select one PCM at a time"));
    }
};

QTEST_GUILESS_MAIN(TestBankChoice)
#include "test_bank_choice.moc"
