#pragma once

#include "shell/folder_browse.h"

// The folder picker of QFileDialog.
class DesktopFolderBrowse final : public FolderBrowse {
public:
    QString BrowseForFolder(QWidget* owner, const QString& initialPath, const QString& title) override;
};
