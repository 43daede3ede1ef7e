/*
 * Tests how samples are spread over the 128 keys from their roots. Each test passes a list of
 * optional roots to MapKeys, where the position in the list is the sample number, and examines the
 * zones and the unmapped samples that come back. One known root makes the instrument tonal; a list
 * with none is laid out as a drum kit.
 */
#include "instrument/key_mapping.h"

#include <QTest>

namespace {

using Roots = QList<std::optional<SampleRoot>>;

// Returns an optional so that it can stand beside std::nullopt in a list of roots.
std::optional<SampleRoot> Root(int note, double cents = 0)
{
    return SampleRoot{note, cents};
}

// The sample each key 0 to 127 plays, -1 for none; -2 where two zones meet.
QList<int> SampleOfEachKey(const KeyMap& map)
{
    // A key claimed a second time becomes -2 and stays so for further zones, so an overlap cannot
    // be hidden by a later one. Zones must lie within 0 to 127 to index this list.
    QList<int> keys(128, -1);
    for (const KeyZone& zone : map.zones) {
        for (int key = zone.lowKey; key <= zone.highKey; ++key)
            keys[key] = keys[key] == -1 ? zone.sample : -2;
    }
    return keys;
}

}  // namespace

class TestKeyMapping : public QObject {
    Q_OBJECT

private slots:
    // Every key sounds exactly one sample, each sample covers its own root,
    // and the boundaries lie halfway, a key in the middle going up.
    void CoversEveryKeyOnce_data()
    {
        QTest::addColumn<Roots>("roots");
        QTest::addColumn<QList<int>>("lowKeys");  // of the zones in key order
        QTest::newRow("one sample") << Roots{Root(60)} << QList<int>{0};
        // The middle of 48 and 60 is key 54, equally far from both, and it goes to the upper
        // sample.
        QTest::newRow("even gaps") << Roots{Root(48), Root(60), Root(72)} << QList<int>{0, 54, 66};
        // The middle is 61.5, so key 61 stays with 60 and key 62 starts the zone of 63.
        QTest::newRow("odd gap") << Roots{Root(60), Root(63)} << QList<int>{0, 62};
        QTest::newRow("neighbours") << Roots{Root(60), Root(61)} << QList<int>{0, 61};
        // Sorted, the roots are 36, 55 and 72, with middles at 45.5 and 63.5, which round up to 46
        // and 64.
        QTest::newRow("bank order is not key order") << Roots{Root(72), Root(36), Root(55)} << QList<int>{0, 46, 64};
        QTest::newRow("extremes") << Roots{Root(0), Root(127)} << QList<int>{0, 64};
    }

    void CoversEveryKeyOnce()
    {
        QFETCH(Roots, roots);
        QFETCH(QList<int>, lowKeys);
        const KeyMap map = MapKeys(roots);
        QVERIFY(!map.drumKit);
        QVERIFY(map.unmapped.isEmpty());
        QList<int> lows;
        for (const KeyZone& zone : map.zones) {
            lows.append(zone.lowKey);
            // The zones are in key order, so the root has to be looked up through the zone's
            // sample number and not its position.
            QCOMPARE(zone.keyCenter, roots[zone.sample]->note);
            QVERIFY(zone.lowKey <= zone.keyCenter && zone.keyCenter <= zone.highKey);
        }
        QCOMPARE(lows, lowKeys);
        const QList<int> keys = SampleOfEachKey(map);
        QVERIFY(!keys.contains(-1));
        QVERIFY(!keys.contains(-2));
    }

    void TunesAgainstTheRootsCents()
    {
        const KeyMap map = MapKeys({Root(60, 23.5), Root(67, -12)});
        // The tuning undoes the root's deviation: a sample 23.5 cents sharp is lowered by as much.
        QCOMPARE(map.zones[0].tune, -23.5);
        QCOMPARE(map.zones[1].tune, 12.0);
    }

    // The first sample in the instrument's order keeps a shared root; the
    // later one plays nothing, and nothing else moves.
    void LeavesALaterSampleOfOneRootOut()
    {
        const KeyMap map = MapKeys({Root(64), Root(60), Root(64, 10)});
        QCOMPARE(map.unmapped, QList<int>{2});
        QCOMPARE(map.zones.size(), 2);
        // Sample 0 has the higher root, 64, and so the second zone, which starts at the middle of
        // 60 and 64.
        QCOMPARE(map.zones[1].sample, 0);
        QCOMPARE(map.zones[1].lowKey, 62);
        QCOMPARE(map.zones[1].highKey, 127);
    }

    void LeavesUnpitchedSamplesOfATonalInstrumentOut()
    {
        const KeyMap map = MapKeys({std::nullopt, Root(60), std::nullopt});
        QVERIFY(!map.drumKit);
        QCOMPARE(map.unmapped, (QList<int>{0, 2}));
        QCOMPARE(map.zones.size(), 1);
        // The one pitched sample takes the whole keyboard, including the keys its neighbours leave
        // free.
        QCOMPARE(map.zones[0].lowKey, 0);
        QCOMPARE(map.zones[0].highKey, 127);
    }

    void LaysADrumKitFromC1()
    {
        const KeyMap map = MapKeys({std::nullopt, std::nullopt, std::nullopt});
        QVERIFY(map.drumKit);
        QCOMPARE(map.zones.size(), 3);
        // Drums get one key each in list order, and that key is also the centre, so they play at
        // their own pitch.
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(map.zones[k].sample, k);
            QCOMPARE(map.zones[k].lowKey, FirstDrumKey + k);
            QCOMPARE(map.zones[k].highKey, FirstDrumKey + k);
            QCOMPARE(map.zones[k].keyCenter, FirstDrumKey + k);
        }
    }

    void LeavesDrumsPastTheLastKeyOut()
    {
        const KeyMap map = MapKeys(Roots(100, std::nullopt));
        // One key per sample leaves room for 128 - FirstDrumKey of them. The rest are unmapped,
        // starting with the sample of that number.
        QCOMPARE(map.zones.size(), 128 - FirstDrumKey);
        QCOMPARE(map.zones.last().highKey, 127);
        QCOMPARE(map.unmapped.size(), 100 - (128 - FirstDrumKey));
        QCOMPARE(map.unmapped.first(), 128 - FirstDrumKey);
    }
};

QTEST_APPLESS_MAIN(TestKeyMapping)
#include "test_key_mapping.moc"
