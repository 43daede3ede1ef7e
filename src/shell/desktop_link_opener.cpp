#include "desktop_link_opener.h"

#include <QDesktopServices>

bool DesktopLinkOpener::OpenLink(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}
