#include "bank_builder.h"
#include "child_process.h"
#include "export/wave_names.h"
#include "ui/main_form.h"
#include "wave_expectations.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs in the child: the real main window over `programFolder`, "Convert
// All to WAV" clicked, and what the window told the user and how it was
// left, as JSON. The test process itself has no application object, so the
// child starts its own with nothing inherited half set up.
QString ExportInWindow(const QString& programFolder, const QString& tempFolder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_write_faults";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    FakeShell fakes;
    fakes.functions.tempFolder = tempFolder + u'/';
    MainForm form(fakes.shell(), programFolder);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return QStringLiteral("the main window was not exposed");
    QTest::mouseClick(form.Controls().buttonConvertAllWave, Qt::LeftButton);

    const QJsonArray boxes = QJsonArray::fromStringList(Boxes(fakes.messageBoxes));
    const QJsonObject report{{"boxes", boxes}, {"enabled", form.isEnabled()}, {"title", form.windowTitle()}};
    return QString::fromUtf8(QJsonDocument(report).toJson());
}

QStringList Texts(const QJsonValue& array)
{
    QStringList texts;
    for (const QJsonValue& value : array.toArray())
        texts.append(value.toString());
    return texts;
}

}  // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT

private slots:
    // The disk fills while the second sample of big.pcm is written, in its
    // first chunk or after a whole chunk went out, over an earlier file of
    // the same name or where none was.
    void fullDiskDuringExport_data()
    {
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("inside the first chunk, over an earlier file") << 200000 << 64 * 1024 << true;
        QTest::newRow("after a whole chunk, over an earlier file") << 1600000 << 1200000 << true;
        QTest::newRow("inside the first chunk, a new file") << 200000 << 64 * 1024 << false;
    }
    void fullDiskDuringExport()
    {
        QFETCH(int, dataBytes);
        QFETCH(int, limit);
        QFETCH(bool, earlier);
        QTemporaryDir program;
        QTemporaryDir temp;
        const QByteArray a01 = SineSamples(200);
        const QByteArray small = SineSamples(1000, 440, 22050);
        const QByteArray z01 = SineSamples(300, 440, 8000);
        BankBuilder().Add("A01", 0, 44100, a01).Write(program.path(), "a.pcm");
        BankBuilder()
            .Add("Small", 0, 22050, small)
            .Add("Long", 1, 44100, SineSamples(dataBytes / 2))
            .Add("After", 2, 44100, SineSamples(10))
            .Write(program.path(), "big.pcm");
        BankBuilder().Add("Z01", 0, 8000, z01).Write(program.path(), "z.pcm");
        const QString output = OutputFolder(program.path());
        const QString longFile = QDir(output).filePath("big.pcm_01_Long.wav");
        const QByteArray before = ExpectedWave(BigEndianSamples({7, 8, 9}), 8000);
        QVERIFY(QDir().mkpath(output));
        if (earlier)
            Put(longFile, before);

        const auto report =
            RunInChild({.fileSizeLimit = rlim_t(limit)}, [&] { return ExportInWindow(program.path(), temp.path()); });
        QVERIFY(report);
        const QJsonObject result = QJsonDocument::fromJson(report->toUtf8()).object();
        QVERIFY2(!result.isEmpty(), qPrintable(*report));

        // The earlier file as it was, no temporary file, and every other
        // sample before and after the failure written whole.
        QStringList expected{"a.pcm_00_A01.wav", "big.pcm_00_Small.wav", "z.pcm_00_Z01.wav"};
        if (earlier)
            expected.insert(2, "big.pcm_01_Long.wav");
        QCOMPARE(Listing(output), expected);
        if (earlier)
            QCOMPARE(Contents(longFile), before);
        QCOMPARE(Contents(QDir(output).filePath("a.pcm_00_A01.wav")), ExpectedWave(a01, 44100));
        QCOMPARE(Contents(QDir(output).filePath("big.pcm_00_Small.wav")), ExpectedWave(small, 22050));
        QCOMPARE(Contents(QDir(output).filePath("z.pcm_00_Z01.wav")), ExpectedWave(z01, 8000));

        // The user is told which file, and why; the window goes on.
        QCOMPARE(Texts(result.value("boxes")),
                 (QStringList{"information: Finished, 3 wave files were extracted",
                              "error: Some wave files could not be extracted; every file written is kept:\nbig.pcm: "
                                  + QDir::toNativeSeparators(longFile)
                                  + ": cannot be written: the file is larger than the disk or the system allows"}));
        QVERIFY(result.value("enabled").toBool());
        QCOMPARE(result.value("title").toString(), Title());
    }
};

// No application object in the test process: each child makes its own.
QTEST_APPLESS_MAIN(TestWriteFaults)
#include "test_write_faults.moc"
