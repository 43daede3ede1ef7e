/*
 * Tests how entry names are split into a stem and a note, and how entries are then gathered into
 * instruments by stem. The table tests cover the name rules one by one, and the grouping tests
 * build on them with small banks whose expected entries are positions in the name list.
 */
#include "instrument/entry_name_parts.h"
#include "instrument/instrument_grouping.h"

#include <QTest>

class TestInstrumentGrouping : public QObject {
    Q_OBJECT

private slots:
    // Notes count from C-1 as 0, twelve to an octave, so C4 is 60 and F#2 is 12 * 3 + 6 = 42.
    void SplitsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("note");  // -1 for none

        QTest::newRow("note after space") << "Piano C2" << "Piano" << 36;
        QTest::newRow("sharp") << "Piano F#2" << "Piano" << 42;
        QTest::newRow("flat") << "Strings Db3" << "Strings" << 49;
        QTest::newRow("s for sharp") << "Str Gs4" << "Str" << 68;
        // The dash is the sign of the octave here, but a separator in Choir-02 below, where no
        // note letter stands before it.
        QTest::newRow("octave minus one") << "Bass C-1" << "Bass" << 0;
        QTest::newRow("lower-case note after a space") << "pad a4" << "pad" << 69;
        QTest::newRow("note glued to a lower-case word") << "PianoC2" << "Piano" << 36;
        QTest::newRow("note after underscore") << "GTR_E1" << "GTR" << 28;
        QTest::newRow("highest note") << "Lead G9" << "Lead" << 127;
        // A9 would be 129, above the highest note 127, so the name stays whole.
        QTest::newRow("above MIDI is no note") << "Lead A9" << "Lead A9" << -1;
        QTest::newRow("counter after underscore") << "PIANO_3" << "PIANO" << -1;
        QTest::newRow("long counter after space") << "Strings 12" << "Strings" << -1;
        QTest::newRow("counter after dash") << "Choir-02" << "Choir" << -1;
        // A single glued digit is dropped as a counter, while the three digits of TR808 belong to
        // the name.
        QTest::newRow("short counter glued") << "Kick1" << "Kick" << -1;
        QTest::newRow("model number stays") << "TR808" << "TR808" << -1;
        QTest::newRow("plain name") << "Brass Section" << "Brass Section" << -1;
        // Read without regard to case, as4 would be A sharp 4; glued to a word, a note needs its
        // capital. The 4 still goes as a counter.
        QTest::newRow("lower-case letter glued is no note") << "Bas4" << "Bas" << -1;
        QTest::newRow("word ending like a note") << "Dub3" << "Dub" << -1;
        QTest::newRow("only a note") << "C4" << "" << 60;
        QTest::newRow("only a number") << "17" << "" << -1;
        QTest::newRow("trailing separators go") << "Organ - " << "Organ" << -1;
    }

    void SplitsNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QFETCH(int, note);
        const EntryNameParts parts = SplitEntryName(name);
        QCOMPARE(parts.stem, stem);
        QCOMPARE(parts.note.value_or(-1), note);
    }

    void ReadsNoteNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("note");
        QTest::newRow("A4") << "A4" << 69;
        QTest::newRow("C4") << "C4" << 60;
        // The accidental is applied after the octave, so it may cross into the next one: 60 - 1 =
        // 59 here, and 59 + 1 = 60 for B#3.
        QTest::newRow("Cb4 is B3") << "Cb4" << 59;
        QTest::newRow("B#3 is C4") << "B#3" << 60;
        QTest::newRow("below C-1") << "Cb-1" << -1;
        QTest::newRow("not a whole note name") << "xC4" << -1;
        QTest::newRow("no octave") << "F#" << -1;
    }

    void ReadsNoteNames()
    {
        QFETCH(QString, text);
        QFETCH(int, note);
        QCOMPARE(NoteNamed(text).value_or(-1), note);
    }

    void GroupsABank()
    {
        const QStringList names = {"Piano C2", "Piano F#2", "Kick1", "piano C3", "Strings",
                                   "Kick2",    "Strings 2", "C5",    "TR808"};
        // Groups come in the order of their first entry and ignore case, keeping the first
        // spelling, so piano C3 joins Piano. C5 has an empty stem and takes the bank's name.
        const auto groups = GroupInstruments(names, "RAM1");
        QCOMPARE(groups.size(), 5);
        QCOMPARE(groups[0].name, "Piano");
        QCOMPARE(groups[0].entries, (QList<EntryIndex>{0, 1, 3}));
        QCOMPARE(groups[0].nameNotes, (QList<std::optional<int>>{36, 42, 48}));
        QCOMPARE(groups[1].name, "Kick");
        QCOMPARE(groups[1].entries, (QList<EntryIndex>{2, 5}));
        QCOMPARE(groups[2].name, "Strings");
        QCOMPARE(groups[2].entries, (QList<EntryIndex>{4, 6}));
        QCOMPARE(groups[3].name, "RAM1");
        QCOMPARE(groups[3].entries, (QList<EntryIndex>{7}));
        QCOMPARE(groups[4].name, "TR808");
    }

    void GroupsOnlyThePickedEntries()
    {
        const QStringList names = {"Piano C2", "Bass 1", "Piano C3", "Bass 2"};
        // Position 9 lies beyond the four names and is passed over. Entries 0 and 3 share a stem
        // with picked ones but are not drawn in.
        const auto groups = GroupInstruments(names, "RAM1", QList<EntryIndex>{1, 2, 9});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].entries, (QList<EntryIndex>{1}));
        QCOMPARE(groups[1].entries, (QList<EntryIndex>{2}));
    }

    void MakesOneInstrumentOfAnyNames()
    {
        const QStringList names = {"Flute A4", "Oboe 2", "Horn"};
        // The picks come back in bank order, so the name is taken from entry 0 although 2 was
        // picked first. The notes run parallel to the entries, with an empty one for Horn.
        const InstrumentGroup group = OneInstrument(names, {2, 0}, "RAM1");
        QCOMPARE(group.name, "Flute");
        QCOMPARE(group.entries, (QList<EntryIndex>{0, 2}));
        QCOMPARE(group.nameNotes, (QList<std::optional<int>>{69, std::nullopt}));
    }
};

QTEST_APPLESS_MAIN(TestInstrumentGrouping)
#include "test_instrument_grouping.moc"
