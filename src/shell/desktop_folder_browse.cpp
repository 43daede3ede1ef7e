/*
 * Shows Qt's modal folder dialog; cancelling it gives an empty string.
 */
#include "desktop_folder_browse.h"

#include <QFileDialog>

QString DesktopFolderBrowse::BrowseForFolder(QWidget* owner, const QString& initialPath, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title, initialPath);
}
