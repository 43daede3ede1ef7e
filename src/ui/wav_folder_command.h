#pragma once

#include "files/file_system.h"

#include <QObject>
#include <QString>

class LinkOpener;
class MessageBoxes;
class QAction;
class QWidget;

// "Open WAV Folder": shows the exports' folder in the desktop's file
// manager, so a user finds the files without knowing where they went.
class WavFolderCommand : public QObject {
    Q_OBJECT

public:
    // Runs whenever `action` is triggered; the services, `files` and
    // `owner` (the boxes' parent) outlive this object.
    WavFolderCommand(QAction* action, const QString& outputFolder, LinkOpener& linkOpener, MessageBoxes& messageBoxes,
                     QWidget* owner, FileSystem& files = SystemFiles());

    // Makes the folder when missing and opens it; each failure is told in
    // an error box.
    void OpenWavFolder();

private:
    QString outputFolder;
    LinkOpener& linkOpener;
    MessageBoxes& messageBoxes;
    QWidget* owner;
    FileSystem& files;
};
