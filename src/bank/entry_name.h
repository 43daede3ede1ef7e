#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// The character a name byte stands for: Windows-1252, in which the banks
// were named, with its five unassigned bytes taken as Latin-1.
QChar NameByteToChar(unsigned char byte);

// The shown name of a directory entry from its 16 name bytes: ':', '/' and
// '"' become '_', control bytes vanish, outer spaces are trimmed.
QString CleanEntryName(QByteArrayView nameBytes);
