#pragma once

#include <QByteArray>

// The hidden name a file stands under while it is written where the file
// system cannot make files without a name, or while it replaces another:
// ".veltrane-", twelve random letters and digits, ".part".
QByteArray TemporaryName();

// Whether `name` has that form, so that a leftover of a run that was
// killed can be told from the user's own files.
bool IsTemporaryName(const QByteArray& name);
