#pragma once

#include <QUrl>

// Asks the desktop's file manager over the session bus
// (org.freedesktop.FileManager1.ShowItems) to show `item` in its folder.
// False when there is no session bus, no file manager answers on it, or it
// answers with an error.
bool ShowInFileManager(const QUrl& item);
