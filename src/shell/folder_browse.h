#pragma once

#include <QString>

class QWidget;

// Lets the user pick a folder.
class FolderBrowse {
public:
    virtual ~FolderBrowse() = default;
    // Shows the folder picker over `owner` with `title`, opened on
    // `initialPath` when it is not empty; returns the chosen folder, or the
    // empty text when the user cancels.
    virtual QString BrowseForFolder(QWidget* owner, const QString& initialPath, const QString& title) = 0;
};
