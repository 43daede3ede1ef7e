#include "export/wave_names.h"
#include "faulty_file_system.h"
#include "list_box_watch.h"
#include "modal_watch.h"
#include "shell/desktop_message_boxes.h"
#include "window_fixture.h"

#include <QPushButton>
#include <QTest>

#include <cerrno>

// The boxes that list banks or files, shown for real: however many banks
// they name, they stand on the screen with the OK button in reach, and the
// whole list is in their details.
class TestLongReports : public QObject, private WindowFixture {
    Q_OBJECT

private:
    static constexpr int Banks = 300;
    DesktopMessageBoxes realBoxes;
    std::unique_ptr<MainForm> form;

    Shell WithRealBoxes()
    {
        return Shell{fakes->audio,      fakes->functions, fakes->folderBrowse,
                     fakes->linkOpener, realBoxes,        fakes->clipboard};
    }

    static QString BankName(int k) { return QStringLiteral("bank%1.pcm").arg(k, 3, 10, QLatin1Char('0')); }

    // Every bank is named in the details, the box stands within the screen
    // folded and open, and its copy button takes the whole list.
    static void VerifyFits(const SeenListBox& seen, const QString& opening)
    {
        QVERIFY(seen.seen);
        QVERIFY2(seen.height <= seen.available,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.height).arg(seen.available)));
        QVERIFY2(seen.openHeight <= seen.available,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.openHeight).arg(seen.available)));
        QVERIFY2(seen.text.startsWith(opening + u'\n'), qPrintable(seen.text));
        QVERIFY2(seen.text.contains(QStringLiteral(" more")), qPrintable(seen.text));
        QVERIFY(seen.details.startsWith(opening + u'\n'));
        QCOMPARE(seen.details.count(u'\n'), Banks);
        for (int k = 0; k < Banks; ++k)
            QVERIFY2(seen.details.contains(BankName(k) + u':'), qPrintable(BankName(k)));
        QVERIFY(seen.openAfterCopy);
        QCOMPARE(seen.copied, seen.details);
    }

private slots:
    void init() { StartFixture(); }
    void cleanup()
    {
        form.reset();
        EndFixture();
    }

    void damagedBanksAtStartUp()
    {
        for (int k = 0; k < Banks; ++k)
            WriteFile(programFolder->filePath(BankName(k)), "short");
        SeenListBox seen;
        HandleNextModal(RecordListBox(seen));
        form = Shown(std::make_unique<MainForm>(WithRealBoxes(), programFolder->path(), nullptr, *roomyFiles));
        VerifyFits(seen,
                   QStringLiteral("These PCM files could not be read whole; the instruments before the damage "
                                  "are listed:"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QVERIFY(form->isEnabled());
    }

    void failedExportOfManyBanks()
    {
        for (int k = 0; k < Banks; ++k)
            Bank(programFolder->path(), BankName(k), {"Piano"});
        QVERIFY(QDir().mkpath(OutputFolder(programFolder->path())));
        FaultyFileSystem files;
        files.Fail(FileOperation::CreateUnnamed, EACCES, 1, true);
        form = Shown(std::make_unique<MainForm>(WithRealBoxes(), programFolder->path(), nullptr, files));
        QString finished;
        SeenListBox seen;
        HandleNextModal(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    finished = box->text();
                modal->close();
                HandleNextModal(RecordListBox(seen));
            },
            100000);
        QTest::mouseClick(form->Controls().buttonConvertAllWave, Qt::LeftButton);
        QCOMPARE(finished, QStringLiteral("Finished, 0 wave files were extracted"));
        VerifyFits(seen, QStringLiteral("Some wave files could not be extracted; every file written is kept:"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY(form->isEnabled());
        // The window holds its cache's lock through the file system it was given.
        form.reset();
    }
};

QTEST_MAIN(TestLongReports)
#include "test_long_reports.moc"
