#include "build_settings.h"
#include "formats/sndfile_encoding.h"
#include "shell/desktop_audio.h"
#include "shell/desktop_clipboard.h"
#include "shell/desktop_end_signals.h"
#include "shell/desktop_folder_browse.h"
#include "shell/desktop_functions.h"
#include "shell/desktop_link_opener.h"
#include "shell/desktop_message_boxes.h"
#include "start/program_folder.h"
#include "start/start_arguments.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Qt's own options (-platform and the like) are only known once the
    // application has taken them off the line, and the application needs a
    // display; a line is answered before it wherever Qt could take nothing.
    const QStringList arguments = ArgumentsOf(argc, argv);
    if (const StartArguments early = ParseStartArguments(arguments); AnsweredBeforeToolkit(early, arguments))
        return *AnswerWithoutWindow(early, out, err);
    QApplication application(argc, argv);
    application.setApplicationName(QString::fromUtf8(BuildSettings::Title));
    application.setDesktopFileName(QString::fromUtf8(BuildSettings::DesktopId));
    const StartArguments start = ParseStartArguments(QCoreApplication::arguments());
    if (const auto status = AnswerWithoutWindow(start, out, err))
        return *status;

    DesktopMessageBoxes messageBoxes;
    DesktopAudio audio(messageBoxes);
    DesktopFunctions functions;
    DesktopFolderBrowse folderBrowse;
    DesktopLinkOpener linkOpener;
    DesktopClipboard clipboard;
    const Shell shell{audio, functions, folderBrowse, linkOpener, messageBoxes, clipboard};
    const SndfileEncoding encoding;

    const ProgramFolder folder = ChooseProgramFolder(QCoreApplication::applicationDirPath(),
                                                     QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    MainForm mainForm(shell, folder.path, nullptr, SystemFiles(), &encoding);
    // A logout, Ctrl+C in a terminal or a lost display ends the program as
    // "Exit" does, its preview cache emptied.
    DesktopEndSignals endSignals;
    QObject::connect(&endSignals, &DesktopEndSignals::EndRequested, &mainForm, &MainForm::EndOnRequest);
    endSignals.AtLostDisplay([&mainForm] { mainForm.EndAtExit(); });
    mainForm.show();
    QStringList problems;
    if (folder.problem)
        problems.append(folder.problem->text());
    if (!start.problem.isEmpty())
        problems.append(start.problem);
    else if (!start.pcmFolder.isEmpty() && !mainForm.OpenPcmFolder(start.pcmFolder, start.bank))
        problems.append(QStringLiteral("The bank \"%1\" is not among the banks listed in its folder.").arg(start.bank));
    for (const QString& problem : problems) {
        err << "veltrane: " << problem << Qt::endl;
        messageBoxes.Show(&mainForm, problem, MessageIcon::Warning);
    }
    return application.exec();
}
