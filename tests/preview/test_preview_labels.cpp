/*
 * Checks the size, rate and duration texts shown for an instrument, in the two forms the program
 * uses. CatalogueWaveLabels takes numbers and rounds the duration to three fixed decimals;
 * PerBankWaveLabels takes texts, cuts the duration to milliseconds and drops trailing zeros. Both
 * leave the number out when the rate is 0.
 */
#include "preview/preview_labels.h"

#include <QTest>

class TestPreviewLabels : public QObject {
    Q_OBJECT

private slots:
    void catalogue_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("duration");
        QTest::newRow("one second") << 44100 << 44100 << "Dutartion : 1.000 sec";
        // 1000 / 22050 is 0.04535, rounded to 0.045.
        QTest::newRow("rounded to three decimals") << 1000 << 22050 << "Dutartion : 0.045 sec";
        QTest::newRow("a half second") << 16000 << 32000 << "Dutartion : 0.500 sec";
        // Dividing by this rate has no meaning, so only the words before the number remain.
        QTest::newRow("rate 0 shows no number") << 1000 << 0 << "Dutartion : ";
    }
    void catalogue()
    {
        QFETCH(int, samples);
        QFETCH(int, rate);
        QFETCH(QString, duration);
        const WaveLabels labels = CatalogueWaveLabels(InstrumentRecord{0, 0, samples, rate});
        QCOMPARE(labels.size, QStringLiteral("Size : %1 samples").arg(samples));
        QCOMPARE(labels.rate, QStringLiteral("Rate : %1 Hz").arg(rate));
        QCOMPARE(labels.duration, duration);
    }

    void perBank_data()
    {
        QTest::addColumn<QString>("samples");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("duration");
        QTest::newRow("one second, shortest form") << "44100" << "44100" << "Dutartion : 1 sec";
        QTest::newRow("one and a half") << "66150" << "44100" << "Dutartion : 1.5 sec";
        QTest::newRow("cut, not rounded") << "1000" << "22050" << "Dutartion : 0.045 sec";
        // 44099 / 44100 is 0.99998: rounding would show 1, cutting gives 0.999. The row above
        // gives 0.045 either way.
        QTest::newRow("cut below a millisecond") << "44099" << "44100" << "Dutartion : 0.999 sec";
        // 1000.5 / 1000 is 1.0005, cut to 1.000 and shown as 1. The sample count may hold a half,
        // so it cannot be read as a whole number.
        QTest::newRow("odd length") << "1000.5" << "1000" << "Dutartion : 1 sec";
        QTest::newRow("long sample") << "2646000" << "44100" << "Dutartion : 60 sec";
        QTest::newRow("rate 0 shows no number") << "10" << "0" << "Dutartion : ";
    }
    void perBank()
    {
        QFETCH(QString, samples);
        QFETCH(QString, rate);
        QFETCH(QString, duration);
        const WaveLabels labels = PerBankWaveLabels(PreviewSlot{samples, rate});
        // Size and rate repeat the given texts unchanged, so 1000.5 keeps its half.
        QCOMPARE(labels.size, "Size : " + samples + " samples");
        QCOMPARE(labels.rate, "Rate : " + rate + " Hz");
        QCOMPARE(labels.duration, duration);
    }
};

QTEST_GUILESS_MAIN(TestPreviewLabels)
#include "test_preview_labels.moc"
