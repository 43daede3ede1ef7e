/*
 * Drives a real main window through its export commands and checks the files written, the message
 * boxes and what the two windows displayed on the way. Each window test writes banks into a
 * temporary program folder, opens the form, selects rows and clicks a convert button, then reads
 * the results straight after the click, so it relies on the click returning only once the export
 * is over. While a run is on, a handler on the main caption records a Moment per change, and
 * replaceable runners slow or hold the worker thread to make the timing predictable. The report
 * tests near the end call ExportReport directly, without a window.
 */
#include "bank_builder.h"
#include "export/wave_names.h"
#include "faulty_file_system.h"
#include "formats/sndfile_encoding.h"
#include "sound_decoding.h"
#include "ui/export_commands.h"
#include "ui/export_report.h"
#include "ui/main_form.h"
#include "ui/progress_form.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// What the windows showed at one progress notification.
struct Moment {
    QString mainTitle;
    QString progressTitle;
    QString progressLine;  // the line above the bar
    int percent = 0;
    int fillWidth = 0;
    int fullFill = 0;  // the bar's inside
    bool mainEnabled = true;
    bool progressShown = false;
    bool progressEnabled = false;

    // The caption's parts: "RAM2.PCM - 3/40" is bank RAM2.PCM, k 3, N 40.
    QString Bank() const { return mainTitle.section(QStringLiteral(" - "), 0, -2); }
    int K() const { return mainTitle.section(u' ', -1).section(u'/', 0, 0).toInt(); }
    int N() const { return mainTitle.section(u'/', -1).toInt(); }
};

// Tells the window's observer everything, then does `pause` on the worker
// thread after each sample's notification: the test's way to make a run
// long, or to hold it in the middle of a bank.
class PausingObserver final : public ExportObserver {
public:
    // Both arguments are kept as references, so the window's observer and the pause function must
    // outlive this object. PausedRun meets that by creating it as a local of the running lambda,
    // which owns the function.
    PausingObserver(ExportObserver& window, const std::function<void(std::int32_t)>& pause)
        : window(window), pause(pause)
    {
    }

    void BankStarted(const QString& bankText, int number, int count) override
    {
        window.BankStarted(bankText, number, count);
    }
    void SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted) override
    {
        // The window is told before the pause. A run held here has therefore already announced the
        // sample it is held at, which lets a test wait for that very caption.
        window.SampleStarted(bankText, k, n, samplesStarted);
        pause(samplesStarted);
    }
    void BankFinished(const BankExport& bank, int number, int count) override
    {
        window.BankFinished(bank, number, count);
    }

private:
    ExportObserver& window;
    const std::function<void(std::int32_t)>& pause;
};

// The real export run, paused after every sample's notification.
ExportRunner PausedRun(std::function<void(std::int32_t samplesStarted)> pause)
{
    return [pause = std::move(pause)](const QList<ExportBank>& banks, const QString& outputFolder,
                                      const NameChoices& choices, ExportObserver* observer, SampleFormat format) {
        PausingObserver pausing(*observer, pause);
        return RunExport(banks, outputFolder, choices, &pausing, SystemFiles(), format);
    };
}

// Counts the paint events of the widget it watches.
class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    // Passing the event to the base class returns false, so the watched widget still gets its
    // paint event; the filter only looks on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The bar's percentage: rounded to the nearest, halves to even.
int Percent(int done, int total)
{
    // nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38. The result may
    // pass 100, as 40 of 15 gives 267. The total must not be 0.
    return int(std::nearbyint(double(done) / double(total) * 100.0));
}

}  // namespace

// One object serves all the test functions, so its members carry over from one to the next: init()
// resets closeRefused and the semaphore, and Open() empties the moments. QObject has to stay the
// first base class, because moc requires it.
class TestExportCommands : public QObject, public WindowFixture {
    Q_OBJECT

private:
    // Declared before the form, which receives its address, so that it is destroyed after the
    // form.
    const SndfileEncoding sndfile;
    std::unique_ptr<MainForm> form;
    QList<Moment> moments;
    // Whether the progress window refused to close at the first moment of the run. It starts as
    // true, so it means something only in a test that has recorded at least one moment.
    bool closeRefused = true;
    // Released at every moment the windows show.
    QSemaphore shown;

    // Comes from the fixture, so it is valid only between StartFixture() and EndFixture().
    QString Program() const { return programFolder->path(); }
    QString Output() const { return OutputFolder(Program()); }

    // A bank of `count` samples named prefix01, prefix02 ..., sequence numbers
    // from 0, each holding the two samples k and -k.
    static void Samples(const QString& folder, const QString& name, int count, const QByteArray& prefix = "S")
    {
        BankBuilder builder;
        // The name counts from 1 while the sequence number counts from 0: the second sample with
        // prefix P is P02, number 1, holding 2 and -2. Padding only fills up to two digits, so the
        // hundredth sample is named S100.
        for (int k = 0; k < count; ++k) {
            builder.Add(prefix + QByteArray::number(k + 1).rightJustified(2, '0'), k, 22050,
                        BigEndianSamples({std::int16_t(k + 1), std::int16_t(-k - 1)}));
        }
        builder.Write(folder, name);
    }

    // Builds and shows the form, then starts recording. Banks must be written beforehand if the
    // start-up scan is to list them, and a runner can be set only afterwards, because it belongs
    // to the form's export commands. A file system passed in must outlive the form.
    void Open(FileSystem& files = SystemFiles())
    {
        form = std::make_unique<MainForm>(fakes->shell(), Program(), nullptr, files, &sndfile);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Drops whatever the start-up put up, so that box 0 is the first box of the export under
        // test.
        fakes->messageBoxes.boxes.clear();
        moments.clear();
        // The notification sets the progress window first and the main
        // caption last, so a change of the main caption sees both.
        connect(form.get(), &QWidget::windowTitleChanged, this, [this](const QString& title) {
            ProgressForm* progress = form->Exports().Progress();
            // Caption changes outside a run are ignored: before the first export there is no
            // progress window, and between exports it is hidden. Without this check, setting an
            // idle window's title would count as progress.
            if (progress == nullptr || !progress->isVisible())
                return;
            // The full width is the border's width less 4 pixels, the same width the fill reaches
            // at 100 percent, so the two can be compared directly.
            moments.append(Moment{title, progress->windowTitle(), progress->findChild<QLabel*>("LabelProgress")->text(),
                                  progress->Percent(), progress->findChild<QWidget*>("ShapeProgress")->width(),
                                  progress->findChild<QWidget*>("ShapeBorder")->width() - 4, form->isEnabled(),
                                  progress->isVisible(), progress->isEnabled()});
            // Tries to close the progress window from inside the run, once only. Both signs are
            // needed: close() has to report a refusal and the window has to be still visible.
            if (moments.size() == 1)
                closeRefused = !progress->close() && progress->isVisible();
            // Comes last, so a worker waiting on the semaphore goes on only after the moment has
            // been recorded.
            shown.release();
        });
    }

    // Each sample waits until the windows have shown it, so they show every one.
    void ShowEverySample()
    {
        // The wait happens on the worker thread, after the window was told of the sample, and ends
        // when the caption handler releases the semaphore on the window's thread. The limit of
        // 10000 ms makes a sample that is not shown fail the test's comparisons instead of hanging
        // the run.
        form->Exports().UseRunner(PausedRun([this](std::int32_t) { shown.tryAcquire(1, 10000); }));
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (const Moment& moment : moments)
            captions.append(moment.mainTitle);
        return captions;
    }

    // The moments follow the run: within a bank k only grows, a bank's
    // first moment is its first sample, its last is sample `lasts[bank]`,
    // and the progress window names the bank of each.
    void VerifyBanksShown(const QList<std::pair<QString, int>>& banks)
    {
        qsizetype at = 0;
        for (const auto& [bank, last] : banks) {
            QVERIFY2(at < moments.size(), qPrintable(bank));
            // N is taken from the moment itself, so this line fixes the bank and k = 1 but does
            // not check the total.
            QCOMPARE(moments[at].mainTitle, QStringLiteral("%1 - 1/").arg(bank) + QString::number(moments[at].N()));
            int k = 0;
            while (at < moments.size() && moments[at].Bank() == bank) {
                QVERIFY2(moments[at].K() > k, qPrintable(moments[at].mainTitle));
                k = moments[at].K();
                QCOMPARE(moments[at].progressTitle, QStringLiteral("Converting ") + bank);
                QCOMPARE(moments[at].progressLine,
                         QStringLiteral("%1: %2 of %3").arg(bank).arg(moments[at].K()).arg(moments[at].N()));
                ++at;
            }
            QCOMPARE(k, last);
        }
        // Any moment left over belongs to a bank that was not expected or came out of order.
        QCOMPARE(at, moments.size());
    }

    // Lists hidden and system entries too, so a temporary file or a broken link left behind by an
    // export would show up in the comparisons. The order is by name, which the expected lists have
    // to follow.
    QStringList Wavs() const { return QDir(Output()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

    // The global function needs its :: prefix because this member hides it.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        ::ClickRow(form->Controls().listPcm, row, modifiers);
    }

    void Convert(bool all)
    {
        const MainControls& c = form->Controls();
        QTest::mouseClick(all ? c.buttonConvertAllWave : c.buttonConvertSelectedlWave, Qt::LeftButton);
    }

    QList<int> Percents() const
    {
        QList<int> percents;
        for (const Moment& moment : moments)
            percents.append(moment.percent);
        return percents;
    }

    static QString Finished(int count) { return QStringLiteral("Finished, %1 wave files were extracted").arg(count); }

    // The form is usable again, back on its title, and the start-up ran.
    void VerifyReset(const QSignalSpy& scanned)
    {
        QVERIFY(form->isEnabled());
        QCOMPARE(form->windowTitle(), Title());
        QCOMPARE(scanned.count(), 1);
        if (ProgressForm* progress = form->Exports().Progress()) {
            QVERIFY(!progress->isVisible());
            QVERIFY(!progress->isEnabled());
        }
    }

    void VerifyBox(int index, const QString& text, MessageIcon icon)
    {
        // Checked before indexing, so that a missing box is a test failure and not an access past
        // the end of the list.
        QVERIFY(fakes->messageBoxes.boxes.size() > index);
        const FakeMessageBoxes::Box& box = fakes->messageBoxes.boxes[index];
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.owner.data(), form.get());
    }

private slots:
    void init()
    {
        StartFixture();
        closeRefused = true;
        // Earlier tests release the semaphore at each moment without taking anything back. Permits
        // left over would let the next worker run on before the windows had shown its sample.
        shown.acquire(shown.available());
    }

    void cleanup()
    {
        // The form was built on the fixture's shell, so it has to go before the fixture is taken
        // down.
        form.reset();
        EndFixture();
    }

    void nothingSelected()
    {
        Samples(Program(), "a1.pcm", 2);
        Open();
        // Gives the title a wrong value first. Otherwise VerifyReset() would also pass if the
        // refused command left the title untouched.
        form->setWindowTitle(QStringLiteral("something else"));
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(false);

        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        VerifyBox(0, QStringLiteral("Nothing selected"), MessageIcon::Warning);
        // The warning comes before any work: no output folder, no total and no progress window.
        QVERIFY(!QFileInfo::exists(Output()));
        QCOMPARE(form->Exports().ProgressTotal(), 0);
        QCOMPARE(form->Exports().Progress(), nullptr);
        QVERIFY(moments.isEmpty());
        VerifyReset(scanned);
    }

    void exportSelected_data()
    {
        QTest::addColumn<bool>("sequence");
        QTest::addColumn<bool>("bankName");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("both prefixes") << true << true
                                       << QStringList{"a1.pcm_00_P01.wav", "a1.pcm_01_P02.wav", "c3.pcm_00_B01.wav"};
        QTest::newRow("sequence only") << true << false << QStringList{"00_B01.wav", "00_P01.wav", "01_P02.wav"};
        QTest::newRow("bank name only") << false << true
                                        << QStringList{"a1.pcm_P01.wav", "a1.pcm_P02.wav", "c3.pcm_B01.wav"};
        QTest::newRow("no prefix") << false << false << QStringList{"B01.wav", "P01.wav", "P02.wav"};
    }
    void exportSelected()
    {
        QFETCH(bool, sequence);
        QFETCH(bool, bankName);
        QFETCH(QStringList, files);
        Samples(Program(), "a1.pcm", 2, "P");
        Samples(Program(), "b2.pcm", 3, "O");
        Samples(Program(), "c3.pcm", 1, "B");
        Open();
        const MainControls& c = form->Controls();
        // Both boxes start out checked, so a click is needed only for the rows that want a prefix
        // gone.
        if (!sequence)
            QTest::mouseClick(c.checkSeq, Qt::LeftButton);
        if (!bankName)
            QTest::mouseClick(c.checkRam, Qt::LeftButton);
        ClickRow(0);
        // Leaves b2.pcm unselected between the two chosen banks, so none of its O samples may
        // appear among the files.
        ClickRow(2, Qt::ControlModifier);
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(false);

        QCOMPARE(Wavs(), files);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        VerifyBox(0, Finished(3), MessageIcon::Information);
        // The total of a selection goes by banks and not by their samples: two banks give 30 here
        // although they hold only three samples, and one bank of 40 gives 15 in
        // estimatePassedByOneBank.
        QCOMPARE(form->Exports().ProgressTotal(), 30);
        QCOMPARE(form->Exports().ProgressDone(), 3);
        // 1, 2 and 3 of 30 are 3.3, 6.7 and 10 percent. The list is exact without pausing the run,
        // because a bank's first and last sample are both shown and neither bank has any in
        // between.
        QCOMPARE(Percents(), (QList<int>{3, 7, 10}));
        VerifyReset(scanned);
        QCOMPARE(c.checkSeq->isChecked(), sequence);
        QCOMPARE(c.checkRam->isChecked(), bankName);

        // A real WAV file: the header, then the samples least significant byte first.
        const QStringList second = files.filter(QStringLiteral("P02"));
        QCOMPARE(second.size(), 1);
        QFile wav(QDir(Output()).filePath(second[0]));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // A header of 44 bytes, then two samples of 2 bytes. P02 holds 2 and -2, which are 02 00
        // and fe ff with the low byte first.
        QCOMPARE(bytes.size(), 44 + 4);
        QVERIFY(bytes.startsWith("RIFF"));
        QCOMPARE(bytes.mid(44), QByteArray::fromHex("0200feff"));
    }

    // The "Format" menu's choice holds for every export until another is
    // chosen, the window's reset after each export included.
    void formatOfTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("majorFormat");
        QTest::newRow("FLAC") << "MFormatFlac" << ".flac" << int(SF_FORMAT_FLAC);
        QTest::newRow("AIFF") << "MFormatAiff" << ".aif" << int(SF_FORMAT_AIFF);
    }
    void formatOfTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, extension);
        QFETCH(int, majorFormat);
        Samples(Program(), "a.pcm", 2);
        Samples(Program(), "b.pcm", 1, "T");
        Open();
        auto* choice = form->findChild<QAction*>(item);
        // Chosen once, before the first export. The second export below does not touch the menu
        // again, which is what shows that the choice survives the reset.
        choice->trigger();
        Convert(true);
        QCOMPARE(Wavs(),
                 QStringList({"a.pcm_00_S01" + extension, "a.pcm_01_S02" + extension, "b.pcm_00_T01" + extension}));
        VerifyBox(0, Finished(3), MessageIcon::Information);
        const DecodedSound second = DecodeWithLibsndfile(QDir(Output()).filePath("a.pcm_01_S02" + extension));
        QCOMPARE(second.format, majorFormat | SF_FORMAT_PCM_16);
        QCOMPARE(second.rate, 22050);
        QVERIFY(second.bigEndianSamples == BigEndianSamples({2, -2}));

        QVERIFY(choice->isChecked());
        // Empties the output so that the next listing contains only what the second export wrote.
        QDir(Output()).removeRecursively();
        ClickRow(1);
        Convert(false);
        QCOMPARE(Wavs(), QStringList{"b.pcm_00_T01" + extension});
        form->findChild<QAction*>("MFormatWav")->trigger();
        ClickRow(1);
        Convert(false);
        // The folder is not cleared this time, so the earlier file stays next to the new WAV file.
        // Both extensions of the table sort before .wav.
        QCOMPARE(Wavs(), QStringList({"b.pcm_00_T01" + extension, "b.pcm_00_T01.wav"}));
    }

    void exportAllCountsEveryListedBank()
    {
        Samples(Program(), "a.pcm", 10);
        Samples(Program(), "b.pcm", 0);
        Samples(Program(), "c.pcm", 5, "T");
        Open();
        // Selects the empty bank, which must make no difference to converting all: were the
        // selection followed, no file would be written.
        ClickRow(1);
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(true);

        QCOMPARE(Wavs().size(), 15);
        QVERIFY(Wavs().contains(QStringLiteral("a.pcm_09_S10.wav")));
        QVERIFY(Wavs().contains(QStringLiteral("c.pcm_04_T05.wav")));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        VerifyBox(0, Finished(15), MessageIcon::Information);
        // Converting all uses the number of samples found by the scan, 10 + 0 + 5, so here the bar
        // ends at exactly 100 percent.
        QCOMPARE(form->Exports().ProgressTotal(), 15);
        QCOMPARE(form->Exports().ProgressDone(), 15);
        // The empty bank raises no notification.
        VerifyBanksShown({{"a.pcm", 10}, {"c.pcm", 5}});
        QVERIFY(Captions().contains(QStringLiteral("a.pcm - 10/10")));
        QCOMPARE(moments.last().mainTitle, QStringLiteral("c.pcm - 5/5"));
        QCOMPARE(moments.last().percent, 100);
        QCOMPARE(moments.last().fillWidth, moments.last().fullFill);
        VerifyReset(scanned);
    }

    void exportAllWithNoBanksMakesTheFolder()
    {
        Open();
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);
        Convert(true);
        // The folder is made even though there is nothing to put into it.
        QVERIFY(MainForm::DirExists(Output()));
        QVERIFY(Wavs().isEmpty());
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        VerifyBox(0, Finished(0), MessageIcon::Information);
        VerifyReset(scanned);
    }

    void exportAllWithNoBanksReportsABlockedFolder()
    {
        {
            QFile blocker(Output());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("keep");
        }
        Open();
        Convert(true);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        VerifyBox(0, Finished(0), MessageIcon::Information);
        // With no bank listed, the reason stands alone; blockedOutputFolder shows the same reason
        // repeated behind each bank's name.
        VerifyBox(1,
                  QDir::toNativeSeparators(Output())
                      + ": the output folder cannot be created: a file named \"wav\" is in its place",
                  MessageIcon::Error);
        QFile blocker(Output());
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("keep"));
    }

    void estimatePassedByOneBank()
    {
        Samples(Program(), "RAM1.PCM", 3);
        Samples(Program(), "RAM2.PCM", 40);
        Open();
        // Row 1 is RAM2.PCM, the bank whose 40 samples go far past the total of 15 used for one
        // selected bank.
        ClickRow(1);
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(false);

        QCOMPARE(form->Exports().ProgressTotal(), 15);
        QCOMPARE(form->Exports().ProgressDone(), 40);
        QCOMPARE(Wavs().size(), 40);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        VerifyBox(0, Finished(40), MessageIcon::Information);

        VerifyBanksShown({{"RAM2.PCM", 40}});
        QCOMPARE(moments.first().percent, 7);
        // 1 of 15 is 6.7 percent, shown as 7, and the width is computed from that rounded figure
        // with integer division. The last moment reads 267 percent, but its fill stops at the full
        // width.
        QCOMPARE(moments.first().fillWidth, moments.first().fullFill * 7 / 100);
        QCOMPARE(moments.last().percent, 267);
        QCOMPARE(moments.last().fillWidth, moments.last().fullFill);
        // Whichever samples showed in between, each with its own share of 15.
        for (const Moment& moment : moments) {
            QCOMPARE(moment.percent, Percent(moment.K(), 15));
            QCOMPARE(moment.fillWidth, moment.fullFill * std::min(moment.percent, 100) / 100);
            QVERIFY(!moment.mainEnabled);
            QVERIFY(moment.progressShown);
            QVERIFY(moment.progressEnabled);
        }
        QVERIFY(closeRefused);

        // Its own window, placed over the main one.
        ProgressForm* progress = form->Exports().Progress();
        QCOMPARE(progress->parentWidget(), nullptr);
        QVERIFY(QApplication::topLevelWidgets().contains(progress));
        const QRect main = form->frameGeometry();
        // Centred on the main window from side to side, with its top 80 pixels below the main
        // window's top edge. Both widths include the window frames.
        QCOMPARE(progress->pos(),
                 QPoint(main.x() + main.width() / 2 - progress->frameGeometry().width() / 2, main.y() + 80));
        // The caption stays until the next export sets it.
        QCOMPARE(progress->windowTitle(), QStringLiteral("Converting RAM2.PCM"));
        VerifyReset(scanned);
    }

    void percentRoundsHalvesToEven()
    {
        Samples(Program(), "eight.pcm", 8);
        Open();
        // All eight figures are needed, and without the wait only the first and last sample are
        // certain to be shown. Eighths are exact in binary, so the halves below are true ties.
        ShowEverySample();
        Convert(true);
        QCOMPARE(Captions().first(), QStringLiteral("eight.pcm - 1/8"));
        QCOMPARE(Captions().last(), QStringLiteral("eight.pcm - 8/8"));
        // 12.5, 37.5, 62.5 and 87.5 go to the even neighbour.
        QCOMPARE(Percents(), (QList<int>{12, 25, 38, 50, 62, 75, 88, 100}));
    }

    // A run long enough for many looks: the windows show progress inside
    // each long bank at the pace of the timer, not once per sample, and a
    // bank that goes by between two looks still shows its caption and its
    // last count.
    void everyBankShowsAtASteadyPace()
    {
        constexpr int Long = 150;
        Samples(Program(), "a.pcm", Long);
        Samples(Program(), "b.pcm", 1);
        Samples(Program(), "c.pcm", Long);
        Open();
        // 150 samples at no less than 2 ms each keep each long bank running for at least 300 ms,
        // while b.pcm may pass between two looks.
        form->Exports().UseRunner(PausedRun([](std::int32_t) { QThread::msleep(2); }));
        QElapsedTimer clock;
        clock.start();

        Convert(true);

        const qint64 elapsed = clock.elapsed();
        VerifyBanksShown({{"a.pcm", Long}, {"b.pcm", 1}, {"c.pcm", Long}});
        QVERIFY(Captions().contains(QStringLiteral("a.pcm - 150/150")));
        QVERIFY(Captions().contains(QStringLiteral("b.pcm - 1/1")));
        QCOMPARE(Captions().last(), QStringLiteral("c.pcm - 150/150"));
        // At most one look per interval (and the one after the run), each
        // showing the newest sample and the banks' first and last since the
        // look before.
        const qint64 looks = elapsed / ExportCommands::ProgressInterval.count() + 2;
        QVERIFY2(moments.size() <= looks + 2 * 3,
                 qPrintable(QStringLiteral("%1 moments in %2 ms").arg(moments.size()).arg(elapsed)));
        // The long banks show more than their first and last sample.
        for (const QString bank : {"a.pcm", "c.pcm"}) {
            QVERIFY2(std::any_of(moments.begin(), moments.end(),
                                 [&](const Moment& m) { return m.Bank() == bank && m.K() > 1 && m.K() < Long; }),
                     qPrintable(Captions().join(u',')));
        }
        VerifyBox(0, Finished(2 * Long + 1), MessageIcon::Information);
        QCOMPARE(Wavs().size(), 2 * Long + 1);
    }

    // Held in the middle of a bank, as in one long sample, the run leaves
    // the windows live: the progress shows, timers run and paints arrive,
    // while the progress window refuses to close and the main window
    // refuses every command, its menus and its closing.
    void windowsAnswerWhileTheRunIsHeld()
    {
        Samples(Program(), "a.pcm", 3);
        Open();
        QSemaphore goOn;
        // Written on the worker thread and read on the window's thread, hence atomic.
        std::atomic<bool> held = false;
        form->Exports().UseRunner(PausedRun([&](std::int32_t samplesStarted) {
            if (samplesStarted != 2)
                return;
            held = true;
            // Holds the worker after the window was told of sample 2. The time limit lets the run
            // end even if the probe below does not release it.
            goOn.tryAcquire(1, 10000);
        }));
        QSignalSpy started(&form->Exports(), &ExportCommands::ExportStarted);
        bool probed = false;
        // Queued before the click, since Convert() does not return until the run is over; the
        // probe runs from the event loop that keeps the windows live meanwhile. A failed check
        // leaves only this lambda, so probed is set on its last line and tested after the run to
        // show that it got through.
        QTimer::singleShot(0, this, [&] {
            // Let the run go on however the checks end.
            const auto release = qScopeGuard([&] { goOn.release(); });
            QTRY_VERIFY(held);
            QTRY_COMPARE(form->windowTitle(), QStringLiteral("a.pcm - 2/3"));
            ProgressForm* progress = form->Exports().Progress();
            QVERIFY(progress && progress->isVisible());
            QCOMPARE(progress->windowTitle(), QStringLiteral("Converting a.pcm"));

            bool timerRan = false;
            QTimer::singleShot(0, this, [&] { timerRan = true; });
            QTRY_VERIFY(timerRan);
            // Its destruction at the end of the lambda also removes it as an event filter, so
            // nothing has to be uninstalled.
            PaintCounter paints;
            progress->installEventFilter(&paints);
            progress->update();
            QTRY_VERIFY(paints.count > 0);
            QVERIFY(!progress->close());
            QVERIFY(progress->isVisible());

            QVERIFY(!form->isEnabled());
            QTest::mouseClick(form->Controls().buttonConvertAllWave, Qt::LeftButton);
            // The spy was created before the run, so the one count is the run in progress; a
            // second would mean that the click on the disabled window got through.
            QCOMPARE(started.count(), 1);
            QMenuBar* bar = form->menuBar();
            for (QMenu* menu : {form->Menus().file, form->Menus().help}) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
                QCOMPARE(QApplication::activePopupWidget(), nullptr);
            }
            QVERIFY(!form->close());
            QVERIFY(form->isVisible());
            probed = true;
        });

        Convert(true);

        QVERIFY(probed);
        QCOMPARE(started.count(), 1);
        QCOMPARE(Wavs().size(), 3);
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"information: " + Finished(3)});
        QVERIFY(form->isVisible());
        QVERIFY(form->isEnabled());
    }

    void noTotalGivesAnEmptyBar()
    {
        // The bank had no samples when it was scanned and has three now.
        Samples(Program(), "z.pcm", 0);
        Open();
        // Confirms the premise: the scan saw no samples, so the total stays 0 although the export
        // reads the rewritten file and finds three.
        QCOMPARE(form->State().catalogue.Count(), 0);
        Samples(Program(), "z.pcm", 3);
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(true);

        QCOMPARE(form->Exports().ProgressTotal(), 0);
        VerifyBanksShown({{"z.pcm", 3}});
        for (const Moment& moment : moments) {
            // A total of 0 has to give 0 percent and not a division by zero, even while the
            // captions count up to 3.
            QCOMPARE(moment.percent, 0);
            QCOMPARE(moment.fillWidth, 0);
        }
        QCOMPARE(Wavs().size(), 3);
        VerifyBox(0, Finished(3), MessageIcon::Information);
        VerifyReset(scanned);
    }

    void failingBankBetweenGoodOnes_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Convert All to WAV") << true;
        QTest::newRow("Conv. Selected to WAV") << false;
    }
    void failingBankBetweenGoodOnes()
    {
        QFETCH(bool, all);
        Samples(Program(), "a.pcm", 2, "A");
        BankBuilder damaged;
        damaged.Add("D01", 0, 22050, BigEndianSamples({1, 2})).Add("D02", 1, 22050, BigEndianSamples({3, 4, 5}));
        // Cut inside the second sample's data: the first is written whole.
        damaged.Write(Program(), "b.pcm", damaged.DataStart(1) + 2);
        Samples(Program(), "c.pcm", 3, "C");
        Open();
        // 2 + 2 + 3: the damaged bank is listed with both of its samples.
        QCOMPARE(form->State().catalogue.Count(), 7);
        if (!all) {
            ClickRow(0);
            ClickRow(2, Qt::ShiftModifier);
        }
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(all);

        QCOMPARE(Wavs(),
                 (QStringList{"a.pcm_00_A01.wav", "a.pcm_01_A02.wav", "b.pcm_00_D01.wav", "c.pcm_00_C01.wav",
                              "c.pcm_01_C02.wav", "c.pcm_02_C03.wav"}));
        // The bar counts the samples started, the broken one included; the
        // message counts the files written.
        QCOMPARE(form->Exports().ProgressDone(), 7);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        VerifyBox(0, Finished(6), MessageIcon::Information);
        const FakeMessageBoxes::Box& report = fakes->messageBoxes.boxes[1];
        QCOMPARE(report.icon, MessageIcon::Error);
        QCOMPARE(report.owner.data(), form.get());
        const QStringList lines = report.text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("b.pcm: the bank is damaged: ")), qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(QStringLiteral("b.pcm_01_D02.wav")), qPrintable(lines[1]));
        // The run goes on after the damaged bank and reaches the last sample of the next.
        QCOMPARE(moments.last().mainTitle, QStringLiteral("c.pcm - 3/3"));
        VerifyReset(scanned);
    }

    void blockedOutputFolder_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("dangling");  // a link to nothing named "wav", else a file
        QTest::addColumn<QString>("why");
        const QString file = QStringLiteral("a file named \"wav\" is in its place");
        const QString link = QStringLiteral("\"wav\" is a link to something that does not exist");
        QTest::newRow("Convert All to WAV, a file") << true << false << file;
        QTest::newRow("Conv. Selected to WAV, a file") << false << false << file;
        QTest::newRow("Convert All to WAV, a link to nothing") << true << true << link;
    }
    void blockedOutputFolder()
    {
        QFETCH(bool, all);
        QFETCH(bool, dangling);
        QFETCH(QString, why);
        Samples(Program(), "a.pcm", 2);
        Samples(Program(), "c.pcm", 1);
        if (dangling) {
            // The link is named like the output folder and points to a path that does not exist,
            // so the name is taken although exists() would say there is nothing there.
            QVERIFY(QFile::link(otherFolder->filePath("gone"), Output()));
        } else {
            QFile blocker(Output());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("keep");
        }
        Open();
        if (!all) {
            ClickRow(0);
            ClickRow(1, Qt::ControlModifier);
        }
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(all);

        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        VerifyBox(0, Finished(0), MessageIcon::Information);
        const FakeMessageBoxes::Box& report = fakes->messageBoxes.boxes[1];
        QCOMPARE(report.icon, MessageIcon::Error);
        const QStringList lines = report.text.split(u'\n');
        // An opening line and then one line per bank: the folder is the same obstacle for both,
        // yet each bank reports it.
        QCOMPARE(lines.size(), 3);
        const QString reason =
            QDir::toNativeSeparators(Output()) + QStringLiteral(": the output folder cannot be created: ") + why;
        QCOMPARE(lines[1], QStringLiteral("a.pcm: ") + reason);
        QCOMPARE(lines[2], QStringLiteral("c.pcm: ") + reason);
        // No sample was begun, so there was no progress to show.
        QVERIFY(moments.isEmpty());
        if (dangling) {
            QVERIFY(QFileInfo(Output()).isSymLink());
            // The export must not create the link's target in its attempt to make the folder.
            QVERIFY(!QFileInfo::exists(otherFolder->filePath("gone")));
        } else {
            QFile blocker(Output());
            QVERIFY(blocker.open(QIODevice::ReadOnly));
            QCOMPARE(blocker.readAll(), QByteArray("keep"));
        }
        VerifyReset(scanned);
    }

    // A folder the system refuses files in: nothing is written and the
    // message counts no file, while the bar counts the samples begun (each
    // bank stops at its first).
    void readOnlyOutputFolder_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Convert All to WAV") << true;
        QTest::newRow("Conv. Selected to WAV") << false;
    }
    void readOnlyOutputFolder()
    {
        QFETCH(bool, all);
        Samples(Program(), "a.pcm", 3);
        Samples(Program(), "c.pcm", 1);
        // The folder exists beforehand, so the failure comes from creating a file in it and not
        // from making the folder.
        QVERIFY(QDir().mkpath(Output()));
        FaultyFileSystem files;
        // The failure has to outlast one call, since both banks are expected to run into it.
        files.Fail(FileOperation::CreateUnnamed, EROFS, 1, true);
        Open(files);
        if (!all) {
            ClickRow(0);
            ClickRow(1, Qt::ControlModifier);
        }
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(all);

        QVERIFY(Wavs().isEmpty());
        // a.pcm stops at the first of its three samples and c.pcm at its only one, so 2 are begun
        // and none is written.
        QCOMPARE(form->Exports().ProgressDone(), 2);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        VerifyBox(0, Finished(0), MessageIcon::Information);
        const QString cannot = QStringLiteral(": cannot be written: the disk is read-only");
        VerifyBox(1,
                  QStringLiteral("Some wave files could not be extracted; every file written is kept:\n") + "a.pcm: "
                      + QDir::toNativeSeparators(QDir(Output()).filePath("a.pcm_00_S01.wav")) + cannot + "\n"
                      + "c.pcm: " + QDir::toNativeSeparators(QDir(Output()).filePath("c.pcm_00_S01.wav")) + cannot,
                  MessageIcon::Error);
        VerifyReset(scanned);

        // Once the disk takes files again, the next export writes them all.
        files.Clear();
        // Makes box 0 the message of the second export, whose count is 3 + 1 files.
        fakes->messageBoxes.boxes.clear();
        Convert(true);
        QCOMPARE(Wavs().size(), 4);
        VerifyBox(0, Finished(4), MessageIcon::Information);
        // The window holds its cache's lock through the file system it was given.
        form.reset();
    }

    void skippedNamesAreReported()
    {
        // A bank name long enough that the shortest exported name still fits
        // and the longest does not.
        const QString bank = QString(235, u'b') + QStringLiteral(".pcm");
        BankBuilder builder;
        builder.Add("Okay").Add("Much Too Long 16", 1).Add("Fine", 2);
        builder.Write(Program(), bank);
        QVERIFY(QDir().mkpath(Output()));
        const QString tooLong = bank + QStringLiteral("_01_Much Too Long 16.wav");
        // Checks the premise against the real output folder before the export, so a system with
        // another limit fails here and not in the comparisons below.
        QVERIFY(!FileNameRefusal(Output(), bank + QStringLiteral("_00_Okay.wav")));
        QVERIFY(FileNameRefusal(Output(), tooLong));
        Open();
        QSignalSpy scanned(form.get(), &MainForm::PcmFolderScanned);

        Convert(true);

        // The skip does not end the bank: the sample after it is still written.
        QCOMPARE(Wavs(), (QStringList{bank + "_00_Okay.wav", bank + "_02_Fine.wav"}));
        QCOMPARE(fakes->messageBoxes.boxes.size(), 2);
        VerifyBox(0, Finished(2), MessageIcon::Information);
        const QStringList lines = fakes->messageBoxes.boxes[1].text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(bank + QStringLiteral(": skipped ")
                                     + QDir::toNativeSeparators(QDir(Output()).filePath(tooLong))
                                     + QStringLiteral(": ")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(QStringLiteral("too long")), qPrintable(lines[1]));
        VerifyReset(scanned);
    }

    // A file whose flush to the disk failed is told as a failed write is,
    // after the banks, without any bank to blame.
    void unflushedFilesAreReported()
    {
        ExtractionResult damaged;
        damaged.filesWritten = 1;
        damaged.failure =
            Error{"b.pcm", "the bank is damaged: the file ends at byte 90, inside the header of sample 2 of 3"};
        const Error unflushed{"/music/wav/a.pcm_00_S0.wav",
                              "cannot be written: the disk reported an input/output error"};
        const QString heading = "Some wave files could not be extracted; every file written is kept:";
        // The bank's line comes first and carries the bank name; the unflushed file follows with
        // its own path and no bank in front. The one file counted as written does not appear in
        // the report.
        QCOMPARE(ExportReport({BankExport{"b.pcm", damaged}}, {unflushed}),
                 (QList<MessageParagraph>{{heading, {"b.pcm: " + damaged.failure->what, unflushed.text()}}}));
        QCOMPARE(ExportReport({}, {unflushed}), (QList<MessageParagraph>{{heading, {unflushed.text()}}}));
        // Nothing went wrong, so there is no paragraph at all, not even the opening line.
        QVERIFY(ExportReport({}, {}).isEmpty());
    }

    // A run that only skipped names wrote every other file, the ones after
    // the skips too; one that failed anywhere keeps what it wrote.
    void reportOpeningTellsSkipsFromFailures()
    {
        ExtractionResult skipping;
        skipping.filesWritten = 2;
        skipping.skipped = {Error{"/music/wav/a.pcm_00_S0.flac", "FLAC cannot hold a sample rate of 0 Hz"}};
        ExtractionResult damaged;
        damaged.failure = Error{"b.pcm", "the bank is damaged: the file ends at byte 90"};
        const QString skipLine = "a.pcm: skipped /music/wav/a.pcm_00_S0.flac: FLAC cannot hold a sample rate of 0 Hz";
        QCOMPARE(
            ExportReport({BankExport{"a.pcm", skipping}}),
            (QList<MessageParagraph>{{"Some wave files were left out; all the others were written:", {skipLine}}}));
        // One failure anywhere changes the opening for the whole report, because it can no longer
        // say that all the others were written. The skip's own line stays the same.
        QCOMPARE(ExportReport({BankExport{"a.pcm", skipping}, BankExport{"b.pcm", damaged}}),
                 (QList<MessageParagraph>{{"Some wave files could not be extracted; every file written is kept:",
                                           {skipLine, "b.pcm: " + damaged.failure->what}}}));
    }

    void progressWindowGoesWithTheMainWindow()
    {
        Samples(Program(), "a.pcm", 1);
        Open();
        Convert(true);
        Convert(true);
        // One moment for each export, as a single sample is both the first and the last of its
        // bank.
        QCOMPARE(moments.size(), 2);
        QPointer<ProgressForm> progress = form->Exports().Progress();
        QVERIFY(progress);
        QCOMPARE(QApplication::topLevelWidgets().count(progress.data()), 1);
        form.reset();
        // The progress window has no parent, so Qt's parent ownership does not delete it; it has
        // to be destroyed along with the form by other means. QPointer turns null when that
        // happens.
        QVERIFY(progress.isNull());
    }
};

// Supplies main() and the application object the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestExportCommands)
#include "test_export_commands.moc"
