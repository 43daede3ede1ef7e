// The window's own paths, driven offscreen as a user drives them, on the
// tests' stand-in services, which play nothing and only note the boxes.
// Each mode starts the real main window over PROGRAM_FOLDER (not timed:
// the start-up and its scan), then times one path and prints its
// microseconds on standard output:
//
//   veltrane-window-bench export PROGRAM_FOLDER RUNTIME_FOLDER
//       the click on "Convert All to WAV" to the "Finished" box; the files
//       go to PROGRAM_FOLDER/wav
//   veltrane-window-bench preview PROGRAM_FOLDER RUNTIME_FOLDER
//       with the first bank selected, the click on its first instrument to
//       the filled labels; the cache files stay in RUNTIME_FOLDER/pa1x
//   veltrane-window-bench run PROGRAM_FOLDER
//       the core's export run alone, without a window, over the same banks
//       into the same folder: what the window's path costs beyond it
//   veltrane-window-bench convert PROGRAM_FOLDER RUNTIME_FOLDER
//       the core's preview conversion alone of the first bank into the
//       same cache folder, likewise
//
// A path that does not end as it should (another box, a failure, empty
// labels) is reported on standard error and exits with 1.

#include "fake_shell.h"

#include "catalogue/folder_scan.h"
#include "export/export_run.h"
#include "export/wave_names.h"
#include "preview/preview_cache.h"
#include "ui/export_commands.h"
#include "ui/main_form.h"
#include "wave/wave_header.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

int Usage()
{
    std::fputs("usage: veltrane-window-bench export PROGRAM_FOLDER RUNTIME_FOLDER\n"
               "       veltrane-window-bench preview PROGRAM_FOLDER RUNTIME_FOLDER\n"
               "       veltrane-window-bench run PROGRAM_FOLDER\n"
               "       veltrane-window-bench convert PROGRAM_FOLDER RUNTIME_FOLDER\n",
               stderr);
    return 2;
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

int Report(qint64 nanoseconds)
{
    std::printf("%lld\n", nanoseconds / 1000);
    return 0;
}

// Nothing written before the path is left for it to flush.
void Settle()
{
    ::sync();
}

void ClickLine(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList BoxTexts(const FakeMessageBoxes& boxes)
{
    QStringList texts;
    for (const FakeMessageBoxes::Box& box : boxes.boxes)
        texts.append(box.text);
    return texts;
}

// Up to the end of the run, just before its "Finished" box shows; the
// window's rescan after the box is not timed.
int TimeExport(MainForm& form, const FakeMessageBoxes& boxes)
{
    const int expected = form.State().catalogue.Count();
    Settle();
    QElapsedTimer clock;
    qint64 ended = -1;
    QObject::connect(&form.Exports(), &ExportCommands::ExportEnded, &form, [&] { ended = clock.nsecsElapsed(); });
    clock.start();
    QTest::mouseClick(form.Controls().buttonConvertAllWave, Qt::LeftButton);
    const QString finished = QStringLiteral("Finished, %1 wave files were extracted").arg(expected);
    if (BoxTexts(boxes) != QStringList{finished})
        return Fail(QStringLiteral("the export ended with: ") + BoxTexts(boxes).join(QStringLiteral(" / ")));
    return Report(ended);
}

int TimePreview(MainForm& form, const FakeShell& services)
{
    const MainControls& c = form.Controls();
    if (c.listPcm->count() == 0)
        return Fail(QStringLiteral("no bank to preview"));
    ClickLine(c.listPcm, 0);
    if (c.listInstruments->count() == 0)
        return Fail(QStringLiteral("the bank lists no instrument"));
    Settle();
    QElapsedTimer clock;
    clock.start();
    ClickLine(c.listInstruments, 0);
    const qint64 elapsed = clock.nsecsElapsed();
    if (!c.labelWaveSize->text().endsWith(QStringLiteral(" samples")) || services.audio.played.size() != 1)
        return Fail(QStringLiteral("the preview showed \"%1\" and played %2 files")
                        .arg(c.labelWaveSize->text())
                        .arg(services.audio.played.size()));
    return Report(elapsed);
}

int TimeWindow(const QString& mode, const QString& programFolder, const QString& runtimeFolder)
{
    FakeShell services;
    // No cache on disk: every preview is timed in the runtime folder.
    services.functions.tempFolder = runtimeFolder + u'/';
    MainForm form(services.shell(), programFolder);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return Fail(QStringLiteral("the main window was not exposed"));
    if (!services.messageBoxes.boxes.isEmpty())
        return Fail(QStringLiteral("the start-up said: ") + BoxTexts(services.messageBoxes).join(u' '));
    return mode == QLatin1String("export") ? TimeExport(form, services.messageBoxes) : TimePreview(form, services);
}

int TimeRun(const QString& programFolder)
{
    const FolderScan scan = ScanPcmFolder(programFolder);
    QList<ExportBank> banks;
    for (const QString& bankText : scan.pcmFiles)
        banks.append(ExportBank{.folder = programFolder, .bankText = bankText, .listed = true});
    InitWaveHeader();
    Settle();
    QElapsedTimer clock;
    clock.start();
    const ExportRunResult run = RunExport(banks, OutputFolder(programFolder), NameChoices{true, true});
    const qint64 elapsed = clock.nsecsElapsed();
    if (!run.AllDone() || run.FilesWritten() != scan.catalogue.Count())
        return Fail(QStringLiteral("the run wrote %1 of %2 files").arg(run.FilesWritten()).arg(scan.catalogue.Count()));
    return Report(elapsed);
}

int TimeConversion(const QString& programFolder, const QString& runtimeFolder)
{
    const FolderScan scan = ScanPcmFolder(programFolder);
    if (scan.pcmFiles.isEmpty())
        return Fail(QStringLiteral("no bank to convert"));
    const QString cacheFolder = runtimeFolder + QStringLiteral("/pa1x/");
    QDir(cacheFolder).removeRecursively();
    QDir().mkpath(cacheFolder);
    InitWaveHeader();
    PreviewInfo info;
    Settle();
    QElapsedTimer clock;
    clock.start();
    const auto converted = ExtractPcmPreview(programFolder, scan.pcmFiles[0], 0, cacheFolder, info, nullptr);
    const qint64 elapsed = clock.nsecsElapsed();
    if (!converted)
        return Fail(converted.error().text());
    return Report(elapsed);
}

}  // namespace

int main(int argc, char** argv)
{
    // No display is needed, nor wanted: the path is timed without a compositor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.value(0);
    if ((mode == QLatin1String("export") || mode == QLatin1String("preview")) && arguments.size() == 3)
        return TimeWindow(mode, arguments[1], arguments[2]);
    if (mode == QLatin1String("run") && arguments.size() == 2)
        return TimeRun(arguments[1]);
    if (mode == QLatin1String("convert") && arguments.size() == 3)
        return TimeConversion(arguments[1], arguments[2]);
    return Usage();
}
