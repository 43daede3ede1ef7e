/*
 * Runs the built command-line tool as a separate process and checks its exit code, both output
 * streams and the files it leaves. For exports the yardstick is ExtractPcmToWave, called in the
 * test itself on the same banks, so that two folders can be compared byte by byte. Results go to
 * standard output, progress and failures to standard error; the exit code is 0 for success, 1 when
 * something could not be read or written and 2 for a wrong command line. Each row starts from a
 * new folder holding a and b.
 */
#include "bank_builder.h"
#include "export/extraction.h"
#include "sound_decoding.h"
#include "wave/wave_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

namespace {

struct CommandRun {
    // Stays -1 unless the process ended normally. No test expects that value, so a crash or a
    // timeout fails the exit code check.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built command in `folder` and waits for it to end.
CommandRun RunCommand(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    // Relative bank paths and the default output folder "wav" resolve against this folder, so a
    // run stays inside the test's own.
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VELTRANE_EXTRACT_PATH), arguments);
    CommandRun run;
    // A failed start, a run of over 60 seconds and a crash all end here; killing and waiting again
    // leaves no process behind that could still write into the folder.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("the command did not end normally: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every file in `folder` by name, hidden ones included, with its bytes.
QMap<QString, QByteArray> FolderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    const QDir dir(folder);
    // Subfolders are taken in too and get "<unreadable>" as content, so a stray one shows up in a
    // comparison. A missing folder gives an empty map. QMap keeps the names sorted, which the key
    // lists compared further down depend on.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        contents.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return contents;
}

// Lists what differs between two folders, so a failure shows the file.
QString Difference(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected)
{
    QStringList lines;
    // The first pass finds files missing or different, the second those only in the actual folder;
    // together they cover each way in which the two maps can be unequal.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            lines << QStringLiteral("missing ") + it.key();
        else if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("other bytes in ") + it.key();
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            lines << QStringLiteral("unexpected ") + it.key();
    return lines.join(QStringLiteral("; "));
}

QStringList Lines(const QString& text)
{
    // Dropping empty parts removes the one after the last newline, so the size of the list is the
    // number of printed lines; blank lines are not counted.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Two banks whose entries share names, so that without prefixes the
// second bank's files replace the first one's, and whose names need cleaning.
BankBuilder FirstBank()
{
    BankBuilder builder;
    builder.Add("Piano 1", 7, 44100, SineSamples(700));
    // Three samples and one odd byte, 7 bytes in all: a length of 3.5 samples.
    builder.Add("A/B:C", 0, 22050, BigEndianSamples({0x1234, -1, 5}) + QByteArray(1, 'x'));
    builder.Add("Strings", 255, 32000, {});
    return builder;
}

BankBuilder SecondBank()
{
    BankBuilder builder;
    // The same name and sequence as in the first bank, so a sequence prefix alone does not keep
    // the two files apart; the bank name does.
    builder.Add("Piano 1", 7, 11025, SineSamples(333, 220, 11025));
    builder.Add("  Organ  ", 12, 48000, BigEndianSamples({-32768, 32767}));
    return builder;
}

}  // namespace

class TestBatchCommand : public QObject {
    Q_OBJECT

private:
    // Held in an optional so that init() can replace it; the old folder is removed along with the
    // object that owned it.
    std::optional<QTemporaryDir> root;

    QString Path(const QString& relative) const { return root->filePath(relative); }

    // What the window's export writes for these banks (folder, bank text
    // pairs) into `output`: the number of files written.
    static int ReferenceExport(const QList<std::pair<QString, QString>>& banks, const QString& output,
                               bool includeSequence, bool includeBankName)
    {
        InitWaveHeader();
        int written = 0;
        // filesWritten counts writes, so a file replaced by a later bank is counted twice: the two
        // banks give 5 even where 4 files remain.
        for (const auto& [folder, bankText] : banks)
            written +=
                ExtractPcmToWave(folder, bankText, output, NameChoices{includeSequence, includeBankName}).filesWritten;
        return written;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the files of
    // another.
    void init()
    {
        root.emplace();
        QVERIFY(root->isValid());
        QVERIFY(QDir().mkpath(Path("a")));
        QVERIFY(QDir().mkpath(Path("b")));
    }

    void exportMatchesTheWindowsExport_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");  // relative to the working folder
        QTest::addColumn<bool>("includeSequence");
        QTest::addColumn<bool>("includeBankName");
        QTest::addColumn<int>("files");  // distinct files left in the folder

        QTest::newRow("defaults: both prefixes, folder wav") << QStringList{} << "wav" << true << true << 5;
        QTest::newRow("no sequence") << QStringList{"--no-sequence", "--output", "out"} << "out" << false << true << 5;
        // Without the bank name both Piano 1 entries of sequence 7 become the same file, so 5
        // writes leave 4 files.
        QTest::newRow("no bank name") << QStringList{"--no-bank-name", "--output=out"} << "out" << true << false << 4;
        // The parent folder deep does not exist yet, so the command has to make both levels.
        QTest::newRow("both off") << QStringList{"--no-bank-name", "--output", "deep/out", "--no-sequence"}
                                  << "deep/out" << false << false << 4;
    }
    void exportMatchesTheWindowsExport()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(bool, includeSequence);
        QFETCH(bool, includeBankName);
        QFETCH(int, files);

        FirstBank().Write(Path("a"), "RAM1.PCM");
        const QString second = SecondBank().Write(Path("b"), "ram2.pcm");
        // One bank relative to the working folder, one by its whole path.
        const CommandRun run = RunCommand(options + QStringList{"a/RAM1.PCM", second}, root->path());
        QCOMPARE(run.exitCode, 0);

        const int written = ReferenceExport({{Path("a"), "RAM1.PCM"}, {Path("b"), "ram2.pcm"}}, Path("expected"),
                                            includeSequence, includeBankName);
        QCOMPARE(written, 5);
        const auto actual = FolderContents(Path(output));
        const auto expected = FolderContents(Path("expected"));
        // Guards the comparison below: two missing folders would both read as empty maps and be
        // equal.
        QCOMPARE(expected.size(), files);
        QVERIFY2(actual == expected, qPrintable(Difference(actual, expected)));

        const QString folder = QFileInfo(Path(output)).absoluteFilePath();
        // The summary counts the files on the disk, each bank's line its writes.
        QCOMPARE(run.out, QStringLiteral("%1 wave files were extracted to %2\n").arg(files).arg(folder));
        // Each bank is named as it was typed, and the counts are writes: 3 + 2 = 5 even when the
        // summary says 4.
        QCOMPARE(Lines(run.err),
                 (QStringList{"[1/2] a/RAM1.PCM: 3 wave files", QStringLiteral("[2/2] %1: 2 wave files").arg(second)}));
    }

    void exportGoesOnAfterAFailedBank_data()
    {
        QTest::addColumn<QString>("badBank");       // file name in folder a
        QTest::addColumn<qint64>("keepBytes");      // -1: the whole bank; -2: no file at all
        QTest::addColumn<QString>("expectedLine");  // the bad bank's progress line, start and part of the rest
        QTest::addColumn<QString>("expectedDetail");

        // The second sample has 7 bytes of data and 3 are kept, so the first is written and the
        // second fails: one file, then the failure.
        const qint64 cutInSecondData = FirstBank().DataStart(1) + 3;
        QTest::newRow("damaged bank") << "bad.pcm" << cutInSecondData
                                      << "[2/3] a/bad.pcm: 1 wave files, then failed: a/bad.pcm: the bank is damaged"
                                      << QString();
        QTest::newRow("missing bank") << "gone.pcm" << qint64(-2)
                                      << "[2/3] a/gone.pcm: 0 wave files, then failed: a/gone.pcm: cannot be opened"
                                      << QString();
        // The bank's own name fits the folder, but not once it leads the entry names.
        QTest::newRow("name too long") << QString(246, QLatin1Char('n')) + ".pcm" << qint64(-1)
                                       << "[2/3] a/" + QString(246, QLatin1Char('n')) + ".pcm: 0 wave files, 3 skipped"
                                       << "the name is too long for the file system";
    }
    void exportGoesOnAfterAFailedBank()
    {
        QFETCH(QString, badBank);
        QFETCH(qint64, keepBytes);
        QFETCH(QString, expectedLine);
        QFETCH(QString, expectedDetail);

        SecondBank().Write(Path("a"), "one.pcm");
        if (keepBytes != -2)
            FirstBank().Write(Path("a"), badBank, keepBytes);
        SecondBank().Add("Bass", 3, 8000, SineSamples(10)).Write(Path("a"), "three.pcm");

        const CommandRun run = RunCommand({"a/one.pcm", "a/" + badBank, "a/three.pcm"}, root->path());
        QCOMPARE(run.exitCode, 1);

        // The window's export of the same banks leaves exactly the same files,
        // the ones written before the failure included.
        const int written = ReferenceExport({{Path("a"), "one.pcm"}, {Path("a"), badBank}, {Path("a"), "three.pcm"}},
                                            Path("expected"), true, true);
        const auto actual = FolderContents(Path("wav"));
        const auto expected = FolderContents(Path("expected"));
        QVERIFY2(actual == expected, qPrintable(Difference(actual, expected)));
        // Two empty folders would also compare equal, so one file of the last bank is looked for
        // by name; it shows that the run went on past the failure.
        QVERIFY(expected.contains("three.pcm_03_Bass.wav"));

        // Writes can stand for files here because both prefixes are on and no name repeats; for
        // the damaged bank that is 2 + 1 + 3 = 6.
        QCOMPARE(run.out, QStringLiteral("%1 wave files were extracted to %2\n").arg(written).arg(Path("wav")));
        const QStringList lines = Lines(run.err);
        // value() gives an empty string for a line that is not there, so short output fails the
        // comparison instead of reading past the end. constLast() below needs at least one line,
        // which this check ensures.
        QCOMPARE(lines.value(0), QStringLiteral("[1/3] a/one.pcm: 2 wave files"));
        QVERIFY2(lines.value(1).startsWith(expectedLine), qPrintable(lines.value(1)));
        QCOMPARE(lines.constLast(), QStringLiteral("[3/3] a/three.pcm: 3 wave files"));
        // Only the row with the long name has a detail. Its 246 + 4 = 250 characters fit the usual
        // limit of 255 bytes, but "_07_Piano 1.wav" adds 15 and makes 265. The other two entries
        // end up too long as well, so all three are skipped one by one.
        if (!expectedDetail.isEmpty()) {
            // Each skipped entry is named with its file and the reason.
            QCOMPARE(lines.size(), 2 + 3 + 1);
            for (int k = 2; k < 5; ++k) {
                QVERIFY2(lines[k].startsWith(QStringLiteral("  skipped ") + Path("wav/")), qPrintable(lines[k]));
                QVERIFY2(lines[k].contains(expectedDetail), qPrintable(lines[k]));
            }
        } else {
            QCOMPARE(lines.size(), 3);
        }
    }

    void exportReportsAnOutputFolderItCannotMake()
    {
        FirstBank().Write(Path("a"), "RAM1.PCM");
        QFile blocker(Path("wav"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const CommandRun run = RunCommand({"a/RAM1.PCM"}, root->path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("the output folder cannot be created"), qPrintable(run.err));
        // The file in the way has to stay a file, and the summary is still printed, with a count
        // of 0.
        QVERIFY(QFileInfo(Path("wav")).isFile());
        QCOMPARE(run.out, QStringLiteral("0 wave files were extracted to %1\n").arg(Path("wav")));
    }

    void listShowsCleanedNamesRatesAndLengths()
    {
        BankBuilder first;
        first.Add("A/B:C", 7, 44100, SineSamples(100));
        // The length of 7 carries the bytes past the NUL; the three control bytes are dropped and
        // the name becomes XYZW. The entry's 5 data bytes are listed as 5 / 2 = 2.5 samples.
        first.Add(QByteArray("X\x01Y\x1f"
                             "Z\0W",
                             7),
                  0, 22050, BigEndianSamples({1, 2}) + QByteArray(1, 'x'));
        first.Add("  \"Quoted\"  ", 255, 32000, {});
        first.Add("Caf\xe9", 12, 48000, BigEndianSamples({3}));
        first.Write(Path("a"), "RAM1.PCM");
        SecondBank().Write(Path("b"), "ram2.pcm");

        const CommandRun run = RunCommand({"--list", "a/RAM1.PCM", Path("b/ram2.pcm")}, root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // The bank column holds the file name without its folder, even for a bank given by its
        // whole path, while the messages of an export keep the path as typed. Positions start
        // again at 0 in each bank.
        const QStringList expected{
            "bank\tposition\tsequence\tname\trate\tsamples",
            "RAM1.PCM\t0\t7\tA_B_C\t44100\t100",
            "RAM1.PCM\t1\t0\tXYZW\t22050\t2.5",
            "RAM1.PCM\t2\t255\t_Quoted_\t32000\t0",
            QStringLiteral("RAM1.PCM\t3\t12\tCaf\u00e9\t48000\t1"),
            "ram2.pcm\t0\t7\tPiano 1\t11025\t333",
            "ram2.pcm\t1\t12\tOrgan\t48000\t2",
        };
        QCOMPARE(run.out, expected.join('\n') + '\n');
        // Listing writes nothing.
        QVERIFY(!QFileInfo::exists(Path("wav")));
    }

    void listNamesADamagedBankAndGoesOn_data()
    {
        QTest::addColumn<qint64>("keepBytes");  // -2: no file at all
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("failure");

        // The cut at DataStart(1) + 1 keeps the second record's header and one of its 7 data
        // bytes. Its rate and length stay blank all the same: a record whose data is cut off is
        // not listed in part.
        const BankBuilder bank = FirstBank();
        // The directory is whole, so every entry is listed; the records past the cut are not known.
        QTest::newRow("records cut off") << bank.DataStart(1) + 1
                                         << QStringList{"bad.pcm\t0\t7\tPiano 1\t44100\t700",
                                                        "bad.pcm\t1\t0\tA_B_C\t\t", "bad.pcm\t2\t255\tStrings\t\t"}
                                         << "a/bad.pcm: the bank is damaged";
        // 34 bytes of the directory hold entry 1 and 10 bytes of entry 2. The records lie beyond
        // the cut, so even the first entry has no rate or length.
        QTest::newRow("directory cut off")
            << bank.DirectoryStart() + 24 + 10 << QStringList{"bad.pcm\t0\t7\tPiano 1\t\t"}
            << "a/bad.pcm: the bank is damaged";
        QTest::newRow("missing") << qint64(-2) << QStringList{} << "a/bad.pcm: cannot be opened";
    }
    void listNamesADamagedBankAndGoesOn()
    {
        QFETCH(qint64, keepBytes);
        QFETCH(QStringList, lines);
        QFETCH(QString, failure);

        if (keepBytes != -2)
            FirstBank().Write(Path("a"), "bad.pcm", keepBytes);
        SecondBank().Write(Path("a"), "good.pcm");

        const CommandRun run = RunCommand({"--list", "a/bad.pcm", "a/good.pcm"}, root->path());
        QCOMPARE(run.exitCode, 1);
        // The header line comes once, before the first bank, and stays even when that bank gives
        // no lines.
        const QStringList expected = QStringList{"bank\tposition\tsequence\tname\trate\tsamples"} + lines
            + QStringList{"good.pcm\t0\t7\tPiano 1\t11025\t333", "good.pcm\t1\t12\tOrgan\t48000\t2"};
        QCOMPARE(run.out, expected.join('\n') + '\n');
        QCOMPARE(Lines(run.err).size(), 1);
        QVERIFY2(run.err.startsWith(failure), qPrintable(run.err));
    }

    // A bank of a tone (with an odd last byte), a tone at rate 0, a
    // constant and a sample too short for any pitch.
    static BankBuilder PitchedBank()
    {
        BankBuilder builder;
        // 16000 samples at 32000 Hz are half a second of 261.63 Hz, which is C4; the odd byte
        // makes the listed length 16000.5.
        builder.Add("Tone", 1, 32000, SineSamples(16000, 261.63, 32000) + QByteArray(1, 'x'));
        builder.Add("No Rate", 2, 0, SineSamples(16000));
        // 8000 equal bytes are 4000 equal samples, a level that never moves and so has no period.
        builder.Add("Flat", 3, 22050, QByteArray(8000, '\x10'));
        builder.Add("Click", 4, 44100, BigEndianSamples({9000, -9000}));
        return builder;
    }

    void listTellsThePitch()
    {
        PitchedBank().Write(Path("a"), "tones.pcm");
        const CommandRun run = RunCommand({"--list", "--pitch", "a/tones.pcm"}, root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // A sample without a pitch says none in the added last column. That is no failure, so the
        // exit code stays 0 and standard error empty.
        const QStringList expected{
            "bank\tposition\tsequence\tname\trate\tsamples\tpitch",
            "tones.pcm\t0\t1\tTone\t32000\t16000.5\tC4 0 cents",
            "tones.pcm\t1\t2\tNo Rate\t0\t16000\tnone",
            "tones.pcm\t2\t3\tFlat\t22050\t4000\tnone",
            "tones.pcm\t3\t4\tClick\t44100\t2\tnone",
        };
        QCOMPARE(run.out, expected.join('\n') + '\n');
    }

    // The JSON listing holds what the lines hold, a damaged bank told in
    // its own object with the instruments read before the damage.
    void listAsJson_data()
    {
        QTest::addColumn<bool>("pitch");
        QTest::newRow("without the pitch") << false;
        QTest::newRow("with the pitch") << true;
    }
    void listAsJson()
    {
        QFETCH(bool, pitch);
        PitchedBank().Write(Path("a"), "tones.pcm");
        const BankBuilder damaged = FirstBank();
        damaged.Write(Path("a"), "bad.pcm", damaged.DataStart(1) + 1);
        QStringList arguments{"--list", "--json", "a/tones.pcm", "a/bad.pcm", "a/gone.pcm"};
        if (pitch)
            arguments.insert(1, "--pitch");
        const CommandRun run = RunCommand(arguments, root->path());
        QCOMPARE(run.exitCode, 1);
        // One line each for the damaged and the missing bank; the JSON on standard output has to
        // stay whole and parseable beside them.
        QCOMPARE(Lines(run.err).size(), 2);

        QJsonParseError parsing;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &parsing);
        QCOMPARE(parsing.error, QJsonParseError::NoError);
        QVERIFY(document.isArray());
        const QJsonArray banks = document.array();
        QCOMPARE(banks.size(), 3);

        // Builds the object expected for one instrument. The pitch key is there only under
        // --pitch, so without that option a listing that adds the key fails the comparison, even
        // with a null value.
        const auto instrument = [&](int position, const QString& name, int sequence, QJsonValue rate,
                                    QJsonValue samples, QJsonValue pitchValue) {
            QJsonObject object{
                {"position", position}, {"name", name}, {"sequence", sequence}, {"rate", rate}, {"samples", samples}};
            if (pitch)
                object.insert("pitch", pitchValue);
            return object;
        };
        const QJsonObject tones = banks[0].toObject();
        // QJsonObject gives its keys sorted. A bank read without trouble has no error key.
        QCOMPARE(tones.keys(), (QStringList{"bank", "instruments", "size"}));
        QCOMPARE(tones["bank"].toString(), QStringLiteral("tones.pcm"));
        QCOMPARE(tones["size"].toDouble(), double(QFileInfo(Path("a/tones.pcm")).size()));
        const QJsonArray toneList = tones["instruments"].toArray();
        QCOMPARE(toneList.size(), 4);
        QJsonObject first = toneList[0].toObject();
        // The pitch is taken out and checked with tolerances, as its cents and confidence are
        // measured values; a null goes back in its place so that the rest can be compared exactly.
        if (pitch) {
            const QJsonObject key = first.take("pitch").toObject();
            QCOMPARE(key.keys(), (QStringList{"cents", "confidence", "name", "note"}));
            QCOMPARE(key["note"].toInt(), 60);
            QCOMPARE(key["name"].toString(), QStringLiteral("C4"));
            QVERIFY(std::abs(key["cents"].toDouble()) <= 1);
            QVERIFY(key["confidence"].toDouble() > 0.8 && key["confidence"].toDouble() <= 1);
            first.insert("pitch", QJsonValue::Null);
        }
        QCOMPARE(first, instrument(0, "Tone", 1, 32000, 16000.5, QJsonValue::Null));
        QCOMPARE(toneList[2].toObject(), instrument(2, "Flat", 3, 22050, 4000, QJsonValue::Null));

        const QJsonObject bad = banks[1].toObject();
        QCOMPARE(bad["bank"].toString(), QStringLiteral("bad.pcm"));
        // The text begins with the reason itself, not with the path, as the bank key already names
        // the file.
        QVERIFY2(bad["error"].toString().startsWith("the bank is damaged"), qPrintable(bad["error"].toString()));
        // toArray() gives a copy, and so does toObject() for its element, so the changed piano has
        // to be put back before the comparison.
        QJsonArray badList = bad["instruments"].toArray();
        if (pitch) {
            QJsonObject piano = badList[0].toObject();
            QCOMPARE(piano.take("pitch").toObject()["name"].toString(), QStringLiteral("A4"));
            piano.insert("pitch", QJsonValue::Null);
            badList[0] = piano;
        }
        // The cut lies in the data of the second sample. The first keeps its rate and length, the
        // other two have null for both, and no instrument of the directory is left out.
        QCOMPARE(badList,
                 (QJsonArray{instrument(0, "Piano 1", 7, 44100, 700, QJsonValue::Null),
                             instrument(1, "A_B_C", 0, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null),
                             instrument(2, "Strings", 255, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null)}));

        const QJsonObject gone = banks[2].toObject();
        QCOMPARE(gone["bank"].toString(), QStringLiteral("gone.pcm"));
        // Nothing of the bank could be read, so the size is null and not 0, while the list is
        // there and empty.
        QVERIFY(gone["size"].isNull());
        QVERIFY(gone["instruments"].toArray().isEmpty());
        QVERIFY(gone["error"].toString().contains("cannot be opened"));
    }

    // Each format writes the files of the window's export under its own
    // extension, holding exactly the bank's samples.
    void formatsWriteTheirFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("majorFormat");  // libsndfile's; 0 for our own WAV
        QTest::newRow("flac") << "flac" << ".flac" << int(SF_FORMAT_FLAC);
        QTest::newRow("aiff in capitals") << "AIFF" << ".aif" << int(SF_FORMAT_AIFF);
        QTest::newRow("wav") << "wav" << ".wav" << 0;
    }
    void formatsWriteTheirFiles()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(int, majorFormat);
        FirstBank().Write(Path("a"), "RAM1.PCM");
        const CommandRun run = RunCommand({"--format", format, "--no-sequence", "a/RAM1.PCM"}, root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Lines(run.err), QStringList{"[1/1] a/RAM1.PCM: 3 wave files"});
        ReferenceExport({{Path("a"), "RAM1.PCM"}}, Path("expected"), false, true);
        const auto actual = FolderContents(Path("wav"));
        QCOMPARE(actual.keys(),
                 (QStringList{"RAM1.PCM_A_B_C" + extension, "RAM1.PCM_Piano 1" + extension,
                              "RAM1.PCM_Strings" + extension}));
        // Our own WAV has to match the reference byte by byte. The names were compared just above
        // and both maps are in name order, so the values line up.
        if (majorFormat == 0) {
            QVERIFY(actual.values() == FolderContents(Path("expected")).values());
            return;
        }
        const DecodedSound piano = DecodeWithLibsndfile(Path("wav/RAM1.PCM_Piano 1" + extension));
        QCOMPARE(piano.format, majorFormat | SF_FORMAT_PCM_16);
        QCOMPARE(piano.rate, 44100);
        QVERIFY(piano.bigEndianSamples == SineSamples(700));
        // The entry's 7 bytes come back as three samples; the odd last byte makes no sample.
        const DecodedSound odd = DecodeWithLibsndfile(Path("wav/RAM1.PCM_A_B_C" + extension));
        QCOMPARE(odd.rate, 22050);
        QVERIFY(odd.bigEndianSamples == BigEndianSamples({0x1234, -1, 5}));
    }

    // --only picks by name and by position in every bank given; of two
    // picked instruments of one name the later stays, as in a whole export.
    void onlyExportsThePickedInstruments()
    {
        FirstBank().Write(Path("a"), "RAM1.PCM");
        SecondBank().Write(Path("b"), "ram2.pcm");
        // Piano 1 is in both banks. Position 2 is the third entry, Strings in the first bank; the
        // second bank has only positions 0 and 1, so nothing matches there, which is no error as
        // long as one bank has it.
        const CommandRun run = RunCommand({"--no-sequence", "--no-bank-name", "--only", "Piano 1", "--only", "2",
                                           "--format", "aiff", "a/RAM1.PCM", "b/ram2.pcm"},
                                          root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Lines(run.err), (QStringList{"[1/2] a/RAM1.PCM: 2 wave files", "[2/2] b/ram2.pcm: 1 wave files"}));
        // 2 + 1 = 3 writes leave 2 files: without prefixes the second Piano 1 replaces the first.
        QCOMPARE(run.out, QStringLiteral("2 wave files were extracted to %1\n").arg(Path("wav")));
        QCOMPARE(FolderContents(Path("wav")).keys(), (QStringList{"Piano 1.aif", "Strings.aif"}));
        const DecodedSound piano = DecodeWithLibsndfile(Path("wav/Piano 1.aif"));
        QCOMPARE(piano.rate, 11025);
        QVERIFY(piano.bigEndianSamples == SineSamples(333, 220, 11025));
    }

    void wrongCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");

        QTest::newRow("unknown option") << QStringList{"--bogus", "RAM1.PCM"} << "Unknown option 'bogus'";
        QTest::newRow("no bank") << QStringList{} << "no BANK given";
        QTest::newRow("list without bank") << QStringList{"--list"} << "no BANK given";
        QTest::newRow("output without value")
            << QStringList{"RAM1.PCM", "--output"} << "Missing value after '--output'";
        // The word after --output starts with dashes, so it is refused as a folder instead of
        // being swallowed.
        QTest::newRow("output followed by an option")
            << QStringList{"--output", "--no-sequence", "RAM1.PCM"} << "--output needs a folder";
        QTest::newRow("empty output") << QStringList{"--output=", "RAM1.PCM"} << "--output needs a folder";
        QTest::newRow("output twice") << QStringList{"--output", "x", "--output", "y", "RAM1.PCM"}
                                      << "--output is given more than once";
        QTest::newRow("list with naming options")
            << QStringList{"--list", "--no-sequence", "RAM1.PCM"} << "--list writes no files";
        QTest::newRow("list with a format")
            << QStringList{"--list", "--format", "flac", "RAM1.PCM"} << "--list writes no files";
        QTest::newRow("unknown format") << QStringList{"--format", "mp3", "RAM1.PCM"}
                                        << "--format takes wav, flac, aiff, sfz or sf2, not \"mp3\"";
        QTest::newRow("format twice") << QStringList{"--format=flac", "--format", "aiff", "RAM1.PCM"}
                                      << "--format is given more than once";
        QTest::newRow("only without value") << QStringList{"RAM1.PCM", "--only"} << "Missing value after '--only'";
        QTest::newRow("empty only") << QStringList{"--only=", "RAM1.PCM"} << "--only needs an instrument's name";
        // One match is not enough: Piano 1 is found, but each --only has to match something, and
        // the one that does not is named.
        QTest::newRow("only that picks nothing") << QStringList{"--only", "Piano 1", "--only", "Strngs", "RAM1.PCM"}
                                                 << "--only \"Strngs\" matches no instrument of the banks given";
        // The bank has three entries at positions 0 to 2, so 3 is the first position past the end.
        QTest::newRow("only past the last position")
            << QStringList{"--only", "3", "RAM1.PCM"} << "--only \"3\" matches no instrument";
        QTest::newRow("pitch without list")
            << QStringList{"--pitch", "RAM1.PCM"} << "--pitch and --json go with --list";
        QTest::newRow("json without list")
            << QStringList{"--json", "--output", "x", "RAM1.PCM"} << "--pitch and --json go with --list";
        QTest::newRow("value for a switch")
            << QStringList{"--list=yes", "RAM1.PCM"} << "Unexpected value after '--list'";
    }
    void wrongCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);

        // A whole bank lies where most rows name it, so a run is refused for its command line and
        // not for a missing bank.
        FirstBank().Write(root->path(), "RAM1.PCM");
        const CommandRun run = RunCommand(arguments, root->path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        const QStringList lines = Lines(run.err);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("veltrane-extract: ") + reason), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("Try 'veltrane-extract --help' for more information."));
        // Nothing was written beside the bank.
        QStringList left = QDir(root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        // a and b come from init(). A wav folder here would mean that output was begun before the
        // arguments were checked.
        QCOMPARE(left, (QStringList{"RAM1.PCM", "a", "b"}));
    }

    void helpExplainsEverything()
    {
        FirstBank().Write(root->path(), "RAM1.PCM");
        const CommandRun run = RunCommand({"--help", "RAM1.PCM"}, root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // Fragments are looked for instead of the whole text, so the wording between them may
        // change freely; QVERIFY2 prints the one that is missing.
        for (const char* part : {"Usage: veltrane-extract [--no-sequence] [--no-bank-name] [--output DIR]",
                                 "[--format wav|flac|aiff|sfz|sf2]\n",
                                 "[--only NAME-OR-POSITION]... BANK...",
                                 "sfz and sf2 make instruments of each bank",
                                 "veltrane-extract --list [--json] [--pitch] BANK...",
                                 "--pitch",
                                 "--json",
                                 "\"confidence\"",
                                 "--help | --version",
                                 "--no-sequence",
                                 "--no-bank-name",
                                 "--output DIR",
                                 "--format FORMAT",
                                 "--only NAME-OR-POSITION",
                                 "matches no instrument",
                                 "\"wav\" in the current folder",
                                 "--list",
                                 "bank<TAB>position<TAB>sequence<TAB>name<TAB>rate<TAB>samples",
                                 "wave files were extracted to DIR",
                                 "Exit status:",
                                 "  0  ",
                                 "  1  ",
                                 "  2  "})
            QVERIFY2(run.out.contains(QString::fromUtf8(part)), part);
        // Help alone: the bank named with it is not exported.
        QVERIFY(!QFileInfo::exists(Path("wav")));
        QCOMPARE(RunCommand({"-h"}, root->path()).out, run.out);
    }

    void versionWritesNothing()
    {
        FirstBank().Write(root->path(), "RAM1.PCM");
        const CommandRun run = RunCommand({"--version", "RAM1.PCM"}, root->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // Only the start is compared, which leaves the version number open, so raising it does not
        // break the test.
        QVERIFY2(run.out.startsWith(QStringLiteral("veltrane-extract (Veltrane) ")), qPrintable(run.out));
        QVERIFY(!QFileInfo::exists(Path("wav")));
        QCOMPARE(RunCommand({"-v"}, root->path()).out, run.out);
    }
};

QTEST_GUILESS_MAIN(TestBatchCommand)
#include "test_batch_command.moc"
