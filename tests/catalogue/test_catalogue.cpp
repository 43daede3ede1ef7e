/*
 * Checks how the catalogue hands out slots: instruments are numbered from 1 in the order they are
 * added, up to a fixed capacity, and 0 means none, both as a slot and as a search result. Each
 * test builds its own catalogue, so the tests share no state.
 */
#include "catalogue/catalogue.h"

#include <QTest>

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void slotsStartAtOne()
    {
        Catalogue catalogue;
        QCOMPARE(catalogue.Count(), 0);
        QVERIFY(catalogue.Add(3, 7, QStringLiteral("Piano")));
        QVERIFY(catalogue.Add(4, 0, QStringLiteral("Organ")));
        QCOMPARE(catalogue.Count(), 2);
        QCOMPARE(catalogue.Name(1), QStringLiteral("Piano"));
        QCOMPARE(catalogue.Record(1).pcmIndex, 3);
        QCOMPARE(catalogue.Record(1).entryIndex, 7);
        QCOMPARE(catalogue.Record(1).sampleCount, 0);
        QCOMPARE(catalogue.Record(1).rate, 0);
        QCOMPARE(catalogue.Name(2), QStringLiteral("Organ"));
        // Slot 0 is never an instrument.
        QCOMPARE(catalogue.Name(0), QString());
        QCOMPARE(catalogue.Record(0).pcmIndex, 0);
    }

    void clearForgetsStatistics()
    {
        Catalogue catalogue;
        catalogue.Add(0, 0, QStringLiteral("Bass"));
        // Record() gives access to the stored record itself, so these figures stay in slot 1. Lead
        // takes the same slot after Clear() and must not inherit them.
        catalogue.Record(1).sampleCount = 1000;
        catalogue.Record(1).rate = 22050;
        catalogue.Clear();
        QCOMPARE(catalogue.Count(), 0);
        catalogue.Add(1, 2, QStringLiteral("Lead"));
        QCOMPARE(catalogue.Record(1).sampleCount, 0);
        QCOMPARE(catalogue.Record(1).rate, 0);
        QCOMPARE(catalogue.Name(1), QStringLiteral("Lead"));
    }

    void fullCatalogueRefuses()
    {
        Catalogue catalogue;
        for (int k = 0; k < CatalogueCapacity; ++k)
            QVERIFY(catalogue.Add(k / 1000, k % 1000, QString::number(k)));
        QCOMPARE(catalogue.Count(), CatalogueCapacity);
        // The refused add must leave the count and the last slot as they were. Names run from 0
        // but slots from 1, so slot 8000 holds "7999".
        QVERIFY(!catalogue.Add(9, 0, QStringLiteral("one too many")));
        QCOMPARE(catalogue.Count(), CatalogueCapacity);
        QCOMPARE(catalogue.Name(CatalogueCapacity), QStringLiteral("7999"));
    }

    void firstIndexOfBank_data()
    {
        QTest::addColumn<int>("pcmIndex");
        QTest::addColumn<int>("index");
        QTest::newRow("first bank") << 0 << 1;
        // Bank 0 takes slots 1 and 2, bank 2 takes slots 3 and 4. Bank 1 has no instrument, so the
        // search gives 0 and not the next bank's slot.
        QTest::newRow("bank after a bank without entries") << 2 << 3;
        QTest::newRow("bank without entries") << 1 << 0;
        QTest::newRow("bank beyond the list") << 5 << 0;
    }
    void firstIndexOfBank()
    {
        QFETCH(int, pcmIndex);
        QFETCH(int, index);
        Catalogue catalogue;
        catalogue.Add(0, 0, QStringLiteral("A"));
        catalogue.Add(0, 1, QStringLiteral("B"));
        catalogue.Add(2, 0, QStringLiteral("C"));
        catalogue.Add(2, 1, QStringLiteral("D"));
        QCOMPARE(catalogue.FirstIndexOfBank(pcmIndex), index);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
