/*
 * Passes the text to the application's clipboard, which needs a QGuiApplication.
 */
#include "desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void DesktopClipboard::SetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
