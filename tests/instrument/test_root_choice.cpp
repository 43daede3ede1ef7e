/*
 * Tests the choice of a sample's root from a measured pitch and a note found in its name, either
 * of which may be absent. A sure pitch wins, an unsure one gives way to the name, and whichever is
 * present serves when the other is not.
 */
#include "instrument/root_choice.h"

#include <QTest>

// QFETCH and addColumn need these types known to the meta-type system, and the declarations must
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<Pitch>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestRootChoice : public QObject {
    Q_OBJECT

private slots:
    void ChoosesTheRoot_data()
    {
        QTest::addColumn<std::optional<Pitch>>("measured");
        QTest::addColumn<std::optional<int>>("nameNote");
        QTest::addColumn<int>("note");  // -1 for no root
        QTest::addColumn<double>("cents");

        const auto pitch = [](int note, double cents, double confidence) {
            return std::optional<Pitch>(Pitch{note, cents, confidence});
        };
        QTest::newRow("sure pitch, no note in the name") << pitch(57, 12, 0.9) << std::optional<int>() << 57 << 12.0;
        QTest::newRow("sure pitch beats the name") << pitch(57, 12, 0.9) << std::optional<int>(45) << 57 << 12.0;
        // The two are 52 - 40 = 12 semitones apart, an octave. The cents belong to the rejected
        // pitch, so they fall to 0.
        QTest::newRow("unsure pitch, the name settles it") << pitch(52, 30, 0.2) << std::optional<int>(40) << 40 << 0.0;
        QTest::newRow("unsure pitch agreeing with the name keeps its cents")
            << pitch(40, -8, 0.2) << std::optional<int>(40) << 40 << -8.0;
        QTest::newRow("unsure pitch, nothing in the name") << pitch(52, 30, 0.2) << std::optional<int>() << 52 << 30.0;
        QTest::newRow("no pitch, a note in the name") << std::optional<Pitch>() << std::optional<int>(60) << 60 << 0.0;
        QTest::newRow("neither") << std::optional<Pitch>() << std::optional<int>() << -1 << 0.0;
    }

    void ChoosesTheRoot()
    {
        QFETCH(std::optional<Pitch>, measured);
        QFETCH(std::optional<int>, nameNote);
        QFETCH(int, note);
        QFETCH(double, cents);
        const auto root = ChooseRoot(measured, nameNote);
        // A missing root becomes -1, and its cents are then not compared.
        QCOMPARE(root ? root->note : -1, note);
        if (root)
            QCOMPARE(root->cents, cents);
    }
};

QTEST_APPLESS_MAIN(TestRootChoice)
#include "test_root_choice.moc"
