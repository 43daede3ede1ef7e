#include "sampler/sample_chunk.h"

#include <QTest>
#include <QtEndian>

class TestSampleChunk : public QObject {
    Q_OBJECT

private slots:
    // Samplers read the root as a MIDI note and a fraction of a semitone
    // above it, so a flat root is told from the note below.
    void TellsTheRootAsANoteAndAFractionAbove_data()
    {
        QTest::addColumn<int>("note");
        QTest::addColumn<double>("cents");
        QTest::addColumn<int>("unityNote");
        QTest::addColumn<double>("fraction");
        QTest::newRow("in tune") << 60 << 0.0 << 60 << 0.0;
        QTest::newRow("sharp") << 60 << 25.0 << 60 << 0.25;
        QTest::newRow("flat") << 60 << -30.0 << 59 << 0.70;
        QTest::newRow("whole cents") << 69 << 12.4 << 69 << 0.12;
        QTest::newRow("flat below the lowest note") << 0 << -10.0 << 0 << 0.0;
    }

    void TellsTheRootAsANoteAndAFractionAbove()
    {
        QFETCH(int, note);
        QFETCH(double, cents);
        QFETCH(int, unityNote);
        QFETCH(double, fraction);
        const QByteArray chunk = SampleChunk(32000, SampleRoot{note, cents});
        QCOMPARE(chunk.size(), SampleChunkSize);
        QVERIFY(chunk.startsWith("smpl"));
        const auto field = [&](int k) { return qFromLittleEndian<std::uint32_t>(chunk.constData() + 4 + 4 * k); };
        QCOMPARE(field(0), std::uint32_t(SampleChunkSize - 8));
        QCOMPARE(field(3), std::uint32_t(31250));  // nanoseconds a point at 32 kHz
        QCOMPARE(int(field(4)), unityNote);
        QVERIFY(std::abs(field(5) / 4294967296.0 - fraction) < 1e-6);
        QCOMPARE(field(8), std::uint32_t(0));  // no loop
    }
};

QTEST_APPLESS_MAIN(TestSampleChunk)
#include "test_sample_chunk.moc"
