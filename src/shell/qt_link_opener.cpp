/*
 * Hands the address to QDesktopServices and passes its answer on unchanged.
 */
#include "qt_link_opener.h"

#include <QDesktopServices>

bool QtLinkOpener::OpenLink(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}
