/*
 * Ties an action to a slot that makes the exports' folder if need be and hands it to the link
 * opener.
 */
#include "wav_folder_command.h"

#include "export/extraction.h"
#include "shell/link_opener.h"
#include "shell/message_boxes.h"

#include <QAction>
#include <QDir>
#include <QUrl>

WavFolderCommand::WavFolderCommand(QAction* action, const QString& outputFolder, LinkOpener& linkOpener,
                                   MessageBoxes& messageBoxes, QWidget* owner, FileSystem& files)
    : outputFolder(outputFolder), linkOpener(linkOpener), messageBoxes(messageBoxes), owner(owner), files(files)
{
    connect(action, &QAction::triggered, this, &WavFolderCommand::OpenWavFolder);
}

void WavFolderCommand::OpenWavFolder()
{
    // Made first, since there may be no folder yet to show; a failure here ends the command before
    // anything is opened.
    if (auto made = MakeOutputFolder(outputFolder, files); !made) {
        messageBoxes.Show(owner, made.error().text(), MessageIcon::Error);
        return;
    }
    // The path is made absolute because a relative one would give a URL without its full place.
    if (!linkOpener.OpenLink(QUrl::fromLocalFile(QDir(outputFolder).absolutePath())))
        messageBoxes.Show(owner,
                          QDir::toNativeSeparators(outputFolder)
                              + QStringLiteral(": no file manager could be started to show it"),
                          MessageIcon::Error);
}
