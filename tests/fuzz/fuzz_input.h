#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The fuzz inputs of the folder and command-line targets carry several
// parts (the user's actions or a command line, then files), one after
// another with this text between them; the fuzzer's dictionaries hold it,
// so mutations add and drop whole parts.
inline constexpr char FuzzPartSeparator[] = "\n~~\n";

// At most `maxParts` parts; whatever follows the last one belongs to it.
QList<QByteArray> SplitFuzzInput(QByteArrayView input, int maxParts);
QByteArray JoinFuzzInput(const QList<QByteArray>& parts);
