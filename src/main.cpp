#include "build_settings.h"
#include "shell/qt_audio.h"
#include "shell/qt_folder_browse.h"
#include "shell/qt_functions.h"
#include "shell/qt_link_opener.h"
#include "shell/qt_message_boxes.h"
#include "ui/main_form.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(QString::fromUtf8(BuildSettings::Title));

    QtMessageBoxes messageBoxes;
    QtAudio audio(messageBoxes);
    QtFunctions functions;
    QtFolderBrowse folderBrowse;
    QtLinkOpener linkOpener;
    const Shell shell{audio, functions, folderBrowse, linkOpener, messageBoxes};

    MainForm mainForm(shell, QCoreApplication::applicationDirPath());
    mainForm.show();
    return application.exec();
}
