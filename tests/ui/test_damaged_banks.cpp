#include "bank_builder.h"
#include "export/wave_names.h"
#include "ui/export_commands.h"
#include "ui/main_form.h"
#include "wave_expectations.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

// Something damaged, or something that only looks like a bank, put as
// x.pcm between the two good banks a.pcm and z.pcm.
enum class Damage {
    CutInHeader,
    CutInDirectory,
    CutInRecordHeader,
    CutInSampleData,
    DirectoryLengthHighBit,
    RecordLengthBeyondWave,
    RecordLengthAllOnes,
    RecordLengthBelowHeader,
    LongerThanItsHeader,
    EmptyFile,
    FolderNamedLikeABank,
    PipeNamedLikeABank,
    UnreadableBank,
    LinkToABank,
    LinkLoop,
};
Q_DECLARE_METATYPE(Damage)

namespace {

// The wave labels of an instrument that has no statistics to show.
const QString Bare = QStringLiteral("Size :  | Rate :  | Dutartion : ");

using Samples = QList<BankBuilder::Sample>;

BankBuilder::Sample SampleOf(const QByteArray& name, int sequence, int rate, const QByteArray& data)
{
    return BankBuilder::Sample{name, sequence, rate, data, std::nullopt};
}

BankBuilder Bank(const Samples& samples)
{
    BankBuilder bank;
    for (const BankBuilder::Sample& sample : samples)
        bank.Add(sample);
    return bank;
}

Samples ASamples()
{
    return {SampleOf("A01", 0, 16000, SineSamples(8000, 440, 16000)),
            SampleOf("A02", 1, 22050, SineSamples(2205, 440, 22050))};
}

Samples ZSamples()
{
    return {SampleOf("Z01", 5, 44100, SineSamples(4410)), SampleOf("Z02", 6, 8000, SineSamples(800, 440, 8000))};
}

BankBuilder GoodA()
{
    return Bank(ASamples());
}
BankBuilder GoodZ()
{
    return Bank(ZSamples());
}

Samples XSamples(Damage damage)
{
    // The record below its header's size holds no data, so the next record
    // follows its header at once.
    const QByteArray second = damage == Damage::RecordLengthBelowHeader ? QByteArray() : SineSamples(60, 440, 32000);
    return {SampleOf("X01", 0, 22050, SineSamples(100, 440, 22050)), SampleOf("X02", 1, 32000, second),
            SampleOf("X03", 2, 11025, SineSamples(40, 440, 11025))};
}

// The bank behind x.pcm, and how many of its bytes the file keeps (all when
// negative). Its records start at 108, 350 and 512, its data at 150, 392
// and 554, and it ends at 634.
std::pair<BankBuilder, qint64> XBank(Damage damage)
{
    BankBuilder x = Bank(XSamples(damage));
    switch (damage) {
    case Damage::CutInHeader:
        return {x, 20};
    case Damage::CutInDirectory:
        return {x, x.DirectoryStart() + 24 + 10};
    case Damage::CutInRecordHeader:
        return {x, x.RecordStart(1) + 10};
    case Damage::CutInSampleData:
        return {x, x.DataStart(1) + 50};
    case Damage::DirectoryLengthHighBit:
        x.RawDirectoryLengthField(0x8048);
        break;
    case Damage::RecordLengthBeyondWave:
        x.RecordLength(1, 2147483646u);
        break;
    case Damage::RecordLengthAllOnes:
        x.RecordLength(1, 4294967295u);
        break;
    case Damage::RecordLengthBelowHeader:
        x.RecordLength(1, 20);
        break;
    case Damage::LongerThanItsHeader:
        x.SizeField(634 - 8 - 100);
        break;
    case Damage::EmptyFile:
        return {x, 0};
    default:
        break;
    }
    return {x, -1};
}

QString SizeLabel(const BankBuilder& bank)
{
    return QStringLiteral("Size : %1 bytes").arg(bank.Bytes().size());
}

QString Ends(qint64 byte, const QString& region)
{
    return QStringLiteral("x.pcm: the bank is damaged: the file ends at byte %1, inside %2").arg(byte).arg(region);
}

// What the preview tells of x.pcm's second instrument, which it cannot make
// ready for `reason`: "x.pcm: " and the bank's reason.
QString Unprepared(const QString& reason)
{
    return QStringLiteral("x.pcm: \"X02\" (instrument 2) cannot be prepared: ") + reason.mid(7);
}

// The start-up warning of a bank whose header or directory is damaged.
QString DamagedScan(const QString& reason)
{
    return QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:\n")
        + reason;
}

// The start-up warning of a bank whose directory is whole in a file that ends
// at `size`, before the end its header gives.
QString CutShortScan(qint64 size)
{
    return QStringLiteral("These PCM files are shorter than their headers say; all their instruments are listed, but "
                          "those past the end of the file cannot be previewed or exported:\n"
                          "x.pcm: the file is %1 bytes long but its header says 634; the samples past byte %1 cannot "
                          "be read")
        .arg(size);
}

std::uint32_t LittleEndian32(const QByteArray& bytes, int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return value;
}

// The exported file of every sample of `bank`, both prefixes on, as the
// WAV format says it must read.
void AddExpectedWaves(QMap<QString, QByteArray>& waves, const QString& bankText, const Samples& samples)
{
    for (const BankBuilder::Sample& sample : samples)
        waves.insert(WaveFileName(QString::fromLatin1(sample.name), sample.sequence, bankText, NameChoices{true, true}),
                     ExpectedWave(sample.data, sample.rate));
}

}  // namespace

class TestDamagedBanks : public QObject, public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> form;

    QString Program() const { return programFolder->path(); }
    QString X() const { return QDir(Program()).filePath(QStringLiteral("x.pcm")); }

    void Arrange(Damage damage)
    {
        GoodA().Write(Program(), QStringLiteral("a.pcm"));
        GoodZ().Write(Program(), QStringLiteral("z.pcm"));
        const auto [x, keep] = XBank(damage);
        switch (damage) {
        case Damage::FolderNamedLikeABank:
            // A bank inside it stays out too: the scan does not descend.
            QVERIFY(QDir().mkpath(X()));
            x.Write(X(), QStringLiteral("inner.pcm"));
            break;
        case Damage::PipeNamedLikeABank:
            // Opening it for reading would wait for a writer that never comes.
            QCOMPARE(::mkfifo(QFile::encodeName(X()).constData(), 0644), 0);
            break;
        case Damage::UnreadableBank:
            x.Write(Program(), QStringLiteral("x.pcm"));
            QVERIFY(QFile::setPermissions(X(), {}));
            break;
        case Damage::LinkToABank: {
            const QString target = x.Write(otherFolder->path(), QStringLiteral("bank.bin"));
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(X()).constData()), 0);
            break;
        }
        case Damage::LinkLoop: {
            const QString other = QDir(Program()).filePath(QStringLiteral("y.lnk"));
            QCOMPARE(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(X()).constData()), 0);
            QCOMPARE(::symlink(QFile::encodeName(X()).constData(), QFile::encodeName(other).constData()), 0);
            break;
        }
        default:
            x.Write(Program(), QStringLiteral("x.pcm"), keep);
            break;
        }
    }

    void Open()
    {
        form = std::make_unique<MainForm>(fakes->shell(), Program(), nullptr, *roomyFiles);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Previews line `line` of the instrument list and says what it showed.
    QString Preview(int line)
    {
        ClickRow(form->Controls().listInstruments, line);
        return WaveLabels(*form).join(QStringLiteral(" | "));
    }

    // The last preview played a whole cache file of `samples` samples.
    void VerifyPlayed(int plays, int samples)
    {
        QCOMPARE(fakes->audio.played.size(), plays);
        QCOMPARE(QFileInfo(fakes->audio.played.last()).size(), 44 + 2 * samples);
    }

    void VerifyScan(const QStringList& banks, const QStringList& scanBoxes)
    {
        const MainControls& c = form->Controls();
        QCOMPARE(Lines(c.listPcm), banks);
        QCOMPARE(c.labelMsg->text(), QStringLiteral("%1 PCM files").arg(banks.size()));
        QCOMPARE(Boxes(fakes->messageBoxes), scanBoxes);
        fakes->messageBoxes.boxes.clear();
    }

    // Each bank clicked in turn, and an instrument of the last one previewed.
    // The start-up warning named the damage already, so no box repeats it.
    void VerifyBanksOneByOne(const QStringList& banks, const QStringList& bankLines, const QString& bankSize)
    {
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"A01", "A02"}));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("2 Instruments"));
        QCOMPARE(c.labelPcmSize->text(), SizeLabel(GoodA()));
        const int x = int(banks.indexOf(QStringLiteral("x.pcm")));
        if (x >= 0) {
            ClickRow(c.listPcm, x);
            QCOMPARE(Lines(c.listInstruments), bankLines);
            QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("%1 Instruments").arg(bankLines.size()));
            QCOMPARE(c.labelPcmSize->text(), bankSize);
            QCOMPARE(Boxes(fakes->messageBoxes), QStringList{});
        }
        ClickRow(c.listPcm, int(banks.size()) - 1);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"Z01", "Z02"}));
        QCOMPARE(c.labelPcmSize->text(), SizeLabel(GoodZ()));
        QCOMPARE(Preview(0), QStringLiteral("Size : 4410 samples | Rate : 44100 Hz | Dutartion : 0.1 sec"));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"z.pcm", "0"}));
        VerifyPlayed(1, 4410);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // "Select All": every instrument listed, each of x.pcm's previewed, and
    // one of each good bank.
    void VerifyCatalogue(const QStringList& catalogued, const QStringList& previews, const QString& previewReason)
    {
        const MainControls& c = form->Controls();
        QTest::mouseClick(c.checkSelectAll, Qt::LeftButton);
        const QStringList catalogue = QStringList{"A01", "A02"} + catalogued + QStringList{"Z01", "Z02"};
        QCOMPARE(Lines(c.listInstruments), catalogue);
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("%1 Instruments").arg(catalogue.size()));
        QCOMPARE(Preview(0), QStringLiteral("Size : 8000 samples | Rate : 16000 Hz | Dutartion : 0.500 sec"));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"a.pcm", "0"}));
        VerifyPlayed(2, 8000);

        QCOMPARE(previews.size(), catalogued.size());
        // Every click on an instrument that cannot be previewed says why,
        // the same instrument's second click too.
        const QString told =
            QStringLiteral("warning: Some instruments of x.pcm cannot be previewed:\n") + previewReason;
        QStringList boxes;
        for (int k = 0; k < previews.size(); ++k) {
            const qsizetype plays = fakes->audio.played.size();
            QCOMPARE(Preview(2 + k), previews[k]);
            QCOMPARE(InstrumentLabels(*form), (QStringList{"x.pcm", QString::number(k)}));
            // Only an instrument with statistics has a file to play.
            QCOMPARE(fakes->audio.played.size(), plays + (previews[k] == Bare ? 0 : 1));
            if (previews[k] == Bare && !previewReason.isEmpty())
                boxes.append(told);
            if (previews[k] == Bare) {
                QCOMPARE(Preview(2 + k), previews[k]);
                if (!previewReason.isEmpty())
                    boxes.append(told);
            }
        }
        QCOMPARE(Boxes(fakes->messageBoxes), boxes);
        fakes->messageBoxes.boxes.clear();

        const int plays = int(fakes->audio.played.size());
        QCOMPARE(Preview(int(catalogue.size()) - 1),
                 QStringLiteral("Size : 800 samples | Rate : 8000 Hz | Dutartion : 0.100 sec"));
        QCOMPARE(InstrumentLabels(*form), (QStringList{"z.pcm", "1"}));
        VerifyPlayed(plays + 1, 800);
        QVERIFY(fakes->messageBoxes.boxes.isEmpty());
    }

    // "Convert All to WAV": only whole files, each as the format says, and
    // the count and the report.
    void VerifyExport(Damage damage, const QStringList& exported, int begun, const QString& exportReason)
    {
        QTest::mouseClick(form->Controls().buttonConvertAllWave, Qt::LeftButton);
        const QString output = OutputFolder(Program());
        QStringList expected =
            QStringList{"a.pcm_00_A01.wav", "a.pcm_01_A02.wav", "z.pcm_05_Z01.wav", "z.pcm_06_Z02.wav"} + exported;
        expected.sort();
        QCOMPARE(Listing(output), expected);
        QMap<QString, QByteArray> waves;
        AddExpectedWaves(waves, QStringLiteral("a.pcm"), ASamples());
        AddExpectedWaves(waves, QStringLiteral("x.pcm"), XSamples(damage));
        AddExpectedWaves(waves, QStringLiteral("z.pcm"), ZSamples());
        for (const QString& name : expected) {
            const QByteArray bytes = Contents(QDir(output).filePath(name));
            // No file ends before the length its header gives.
            QVERIFY2(bytes.size() >= 44 && bytes.size() == 44 + qint64(LittleEndian32(bytes, 40)), qPrintable(name));
            QVERIFY2(bytes == waves.value(name), qPrintable(name));
        }
        // The count is of the files written; the bar counts the samples begun.
        QCOMPARE(form->Exports().ProgressDone(), 4 + begun);
        QStringList boxes{QStringLiteral("information: Finished, %1 wave files were extracted").arg(expected.size())};
        if (!exportReason.isEmpty())
            boxes.append(QStringLiteral("error: Some wave files could not be extracted; every file written is "
                                        "kept:\n")
                         + exportReason);
        // The export ends with the start-up sequence, whose scan does not
        // repeat the warning the user has seen.
        QCOMPARE(Boxes(fakes->messageBoxes), boxes);
    }

private slots:
    void init() { StartFixture(); }

    void cleanup()
    {
        form.reset();
        EndFixture();
    }

    void damagedBankAmongGoodOnes_data()
    {
        QTest::addColumn<Damage>("damage");
        // What the lists show: whether x.pcm is a line of the bank list, the
        // scan's warning about it, its instruments in the
        // catalogue, and clicked on its own, its instrument lines, the
        // damage its listing meets (which the scan's warning alone tells)
        // and the size label.
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("scanWarning");
        QTest::addColumn<QStringList>("catalogued");
        QTest::addColumn<QStringList>("bankLines");
        QTest::addColumn<QString>("bankReason");
        QTest::addColumn<QString>("bankSize");
        // The wave labels of each of its catalogue instruments previewed in
        // turn, and the reason of the one report the previews give.
        QTest::addColumn<QStringList>("previews");
        QTest::addColumn<QString>("previewReason");
        // Its exported files, the samples begun, and the export's report line.
        QTest::addColumn<QStringList>("exported");
        QTest::addColumn<int>("begun");
        QTest::addColumn<QString>("exportReason");

        const QStringList all{"X01", "X02", "X03"};
        const QString x01 = QStringLiteral("Size : 100 samples | Rate : 22050 Hz | Dutartion : 0.005 sec");
        const QString x02 = QStringLiteral("Size : 60 samples | Rate : 32000 Hz | Dutartion : 0.002 sec");
        const QString x03 = QStringLiteral("Size : 40 samples | Rate : 11025 Hz | Dutartion : 0.004 sec");
        const QStringList allFiles{"x.pcm_00_X01.wav", "x.pcm_01_X02.wav", "x.pcm_02_X03.wav"};
        const QString aSize = SizeLabel(GoodA());
        const QString xSize = SizeLabel(XBank(Damage::LinkToABank).first);
        const QString none;

        const QString header = Ends(20, QStringLiteral("the 36-byte header"));
        QTest::newRow("cut in the header")
            << Damage::CutInHeader << true << DamagedScan(header) << QStringList{} << QStringList{} << header << aSize
            << QStringList{} << none << QStringList{} << 0 << header;
        const QString entry = Ends(70, QStringLiteral("directory entry 2 of 3"));
        // Named once: the file ends inside the directory, which says more than
        // that it is shorter than its header says.
        QTest::newRow("cut in the directory")
            << Damage::CutInDirectory << true << DamagedScan(entry) << QStringList{"X01"} << QStringList{"X01"} << entry
            << xSize << QStringList{Bare} << entry << QStringList{} << 0 << entry;
        const QString record = Ends(360, QStringLiteral("the header of sample 2 of 3"));
        QTest::newRow("cut in a record header")
            << Damage::CutInRecordHeader << true << CutShortScan(360) << all << all << none << xSize
            << QStringList{x01, Bare, Bare} << Unprepared(record) << QStringList{"x.pcm_00_X01.wav"} << 2 << record;
        QTest::newRow("cut in the sample data")
            << Damage::CutInSampleData << true << CutShortScan(442) << all << all << none << xSize
            << QStringList{x01, Bare, Bare} << Unprepared(Ends(442, QStringLiteral("its sample data")))
            << QStringList{"x.pcm_00_X01.wav"} << 2
            << Ends(442, QStringLiteral("the sample data meant for x.pcm_01_X02.wav"));
        const QString highBit = QStringLiteral(
            "x.pcm: the bank is damaged: the directory length at byte 34 is 32840, beyond the largest possible 32767");
        QTest::newRow("directory length with the high bit set")
            << Damage::DirectoryLengthHighBit << true << DamagedScan(highBit) << QStringList{} << QStringList{}
            << highBit << aSize << QStringList{} << none << QStringList{} << 0 << highBit;
        const QString beyond = QStringLiteral("x.pcm: the bank is damaged: sample 2 of 3 at byte 354 claims 2147483646 "
                                              "bytes, more than the 2147483645 bytes a sample record can have");
        QTest::newRow("record length 2^31 - 2")
            << Damage::RecordLengthBeyondWave << true << none << all << all << none << xSize
            << QStringList{x01, Bare, Bare} << Unprepared(beyond) << QStringList{"x.pcm_00_X01.wav"} << 2 << beyond;
        const QString allOnes =
            QStringLiteral("x.pcm: the bank is damaged: sample 2 of 3 at byte 354 claims 4294967295 "
                           "bytes, more than the 2147483645 bytes a sample record can have");
        QTest::newRow("record length 2^32 - 1")
            << Damage::RecordLengthAllOnes << true << none << all << all << none << xSize
            << QStringList{x01, Bare, Bare} << Unprepared(allOnes) << QStringList{"x.pcm_00_X01.wav"} << 2 << allOnes;
        QTest::newRow("record length below 34 is an empty sample")
            << Damage::RecordLengthBelowHeader << true << none << all << all << none
            << SizeLabel(XBank(Damage::RecordLengthBelowHeader).first)
            << QStringList{x01, "Size : 0 samples | Rate : 32000 Hz | Dutartion : 0.000 sec", x03} << none << allFiles
            << 3 << none;
        // The size shown is the header's, as for every bank.
        QTest::newRow("file longer than its header says is whole")
            << Damage::LongerThanItsHeader << true << none << all << all << none << QStringLiteral("Size : 534 bytes")
            << QStringList{x01, x02, x03} << none << allFiles << 3 << none;
        const QString empty = Ends(0, QStringLiteral("the 36-byte header"));
        QTest::newRow("zero-length file")
            << Damage::EmptyFile << true << DamagedScan(empty) << QStringList{} << QStringList{} << empty << aSize
            << QStringList{} << none << QStringList{} << 0 << empty;
        QTest::newRow("folder named x.pcm")
            << Damage::FolderNamedLikeABank << false << none << QStringList{} << QStringList{} << none << none
            << QStringList{} << none << QStringList{} << 0 << none;
        QTest::newRow("named pipe named x.pcm")
            << Damage::PipeNamedLikeABank << false << none << QStringList{} << QStringList{} << none << none
            << QStringList{} << none << QStringList{} << 0 << none;
        const QString denied = QStringLiteral("x.pcm: cannot be opened: Permission denied");
        QTest::newRow("bank the user may not read")
            << Damage::UnreadableBank << true << DamagedScan(denied) << QStringList{} << QStringList{} << denied
            << aSize << QStringList{} << none << QStringList{} << 0 << denied;
        QTest::newRow("link to a bank") << Damage::LinkToABank << true << none << all << all << none << xSize
                                        << QStringList{x01, x02, x03} << none << allFiles << 3 << none;
        QTest::newRow("link loop") << Damage::LinkLoop << false << none << QStringList{} << QStringList{} << none
                                   << none << QStringList{} << none << QStringList{} << 0 << none;
    }
    void damagedBankAmongGoodOnes()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, listed);
        QFETCH(QString, scanWarning);
        QFETCH(QStringList, catalogued);
        QFETCH(QStringList, bankLines);
        QFETCH(QString, bankReason);
        QFETCH(QString, bankSize);
        QFETCH(QStringList, previews);
        QFETCH(QString, previewReason);
        QFETCH(QStringList, exported);
        QFETCH(int, begun);
        QFETCH(QString, exportReason);
        if (damage == Damage::UnreadableBank && ::geteuid() == 0)
            QSKIP("The tests run as root, who may read any file, so no bank can be made unreadable here.");

        Arrange(damage);
        Open();
        const QStringList banks = listed ? QStringList{"a.pcm", "x.pcm", "z.pcm"} : QStringList{"a.pcm", "z.pcm"};
        // The scan reads no sample record: it finds a file shorter than its
        // header says from its length, but damage inside a record only the
        // preview and the export meet.
        const QStringList scanBoxes =
            scanWarning.isEmpty() ? QStringList{} : QStringList{QStringLiteral("warning: ") + scanWarning};
        VerifyScan(banks, scanBoxes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(scanWarning.contains(bankReason));
        VerifyBanksOneByOne(banks, bankLines, bankSize);
        if (QTest::currentTestFailed())
            return;
        VerifyCatalogue(catalogued, previews, previewReason);
        if (QTest::currentTestFailed())
            return;
        VerifyExport(damage, exported, begun, exportReason);
        QCOMPARE(Lines(form->Controls().listPcm), banks);
    }
};

QTEST_MAIN(TestDamagedBanks)
#include "test_damaged_banks.moc"
