/*
 * Sends addresses that are not local files to QDesktopServices, and local ones to two functions
 * that the second constructor lets a caller replace.
 */
#include "desktop_link_opener.h"

#include "shell/file_manager_call.h"
#include "shell/xdg_open_call.h"

#include <QDesktopServices>

#include <utility>

DesktopLinkOpener::DesktopLinkOpener() : DesktopLinkOpener(ShowInFileManager, OpenWithXdgOpen) {}

DesktopLinkOpener::DesktopLinkOpener(Show fileManager, Show opener)
    : fileManager(std::move(fileManager)), opener(std::move(opener))
{
}

bool DesktopLinkOpener::OpenLink(const QUrl& address)
{
    if (!address.isLocalFile())
        return QDesktopServices::openUrl(address);
    // `opener` runs only if `fileManager` returns false.
    return fileManager(address) || opener(address);
}
