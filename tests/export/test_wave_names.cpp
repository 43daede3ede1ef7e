/*
 * Checks how the export names its wave files: the output folder, the sequence number's text, the
 * assembled file name, and the reason a file system would refuse that name. The tests are
 * data-driven: a slot ending in _data fills a table, and Qt Test runs the slot of the same base
 * name once per row. QFETCH finds columns by name and type, so both slots of a pair must change
 * together.
 */
#include "export/wave_names.h"

#include <QTemporaryDir>
#include <QTest>

class TestWaveNames : public QObject {
    Q_OBJECT

private slots:
    void outputFolder() { QCOMPARE(OutputFolder("/opt/veltrane"), QStringLiteral("/opt/veltrane/wav")); }

    void sequenceText_data()
    {
        // The number is padded to at least two digits and never cut: 7 gives "07", while 100 keeps
        // its three.
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("7") << 7 << "07";
        QTest::newRow("9") << 9 << "09";
        QTest::newRow("10") << 10 << "10";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "100";
        QTest::newRow("255") << 255 << "255";
    }
    void sequenceText()
    {
        QFETCH(int, sequence);
        QFETCH(QString, text);
        QCOMPARE(SequenceText(sequence), text);
    }

    void waveFileName_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<bool>("includeSequence");
        QTest::addColumn<bool>("includeBankName");
        QTest::addColumn<QString>("fileName");
        // The parts stand in a fixed order, bank name, sequence, entry name, each prefix followed
        // by an underscore; a prefix switched off takes its underscore with it.
        QTest::newRow("both prefixes") << "Strings" << 7 << true << true << "RAM1.PCM_07_Strings.wav";
        QTest::newRow("sequence only") << "Strings" << 7 << true << false << "07_Strings.wav";
        QTest::newRow("bank name only") << "Strings" << 7 << false << true << "RAM1.PCM_Strings.wav";
        QTest::newRow("neither") << "Piano 1" << 12 << false << false << "Piano 1.wav";
        QTest::newRow("three-digit sequence") << "Pad" << 255 << true << true << "RAM1.PCM_255_Pad.wav";
        QTest::newRow("empty name alone") << "" << 3 << false << false << ".wav";
        // An empty entry name still leaves the underscore of the prefix before it.
        QTest::newRow("empty name, both prefixes") << "" << 3 << true << true << "RAM1.PCM_03_.wav";
        QTest::newRow("characters kept as cleaned") << "a\\b*?" << 1 << false << false << "a\\b*?.wav";
    }
    void waveFileName()
    {
        QFETCH(QString, entryName);
        QFETCH(int, sequence);
        QFETCH(bool, includeSequence);
        QFETCH(bool, includeBankName);
        QFETCH(QString, fileName);
        // The braces fill NameChoices by position, sequence first and bank name second; swapping
        // them would still compile.
        QCOMPARE(WaveFileName(entryName, sequence, "RAM1.PCM", NameChoices{includeSequence, includeBankName}),
                 fileName);
    }

    void fileNameRefusal_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("refusal");  // empty when the name is taken
        QTest::newRow("ordinary") << "Piano 1.wav" << "";
        QTest::newRow("250 bytes") << QString(246, 'a') + ".wav" << "";
        // 251 letters and the four bytes of ".wav" make exactly 255, the last length taken; the
        // next row's 252 make 256.
        QTest::newRow("the file system's longest") << QString(251, 'a') + ".wav" << "";
        QTest::newRow("one byte more") << QString(252, 'a') + ".wav"
                                       << "the name is too long for the file system (256 bytes, at most 255)";
        QTest::newRow("300 characters") << QString(296, 'a') + ".wav"
                                        << "the name is too long for the file system (300 bytes, at most 255)";
        // Counted in the bytes the file system stores: e-acute takes two.
        QTest::newRow("counted in bytes") << QString(126, QChar(0xE9)) + ".wav"
                                          << "the name is too long for the file system (256 bytes, at most 255)";
    }
    void fileNameRefusal()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        // No refusal becomes an empty string here, which is what the rows with "" compare against.
        QCOMPARE(FileNameRefusal(folder.path(), fileName).value_or(QString()), refusal);
    }
};

QTEST_GUILESS_MAIN(TestWaveNames)
#include "test_wave_names.moc"
