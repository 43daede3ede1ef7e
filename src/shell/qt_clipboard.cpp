/*
 * Replaces the clipboard's text; a QGuiApplication must exist by then.
 */
#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QtClipboard::SetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}
