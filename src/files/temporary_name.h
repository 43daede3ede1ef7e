#pragma once

#include <QByteArray>

// The hidden name a file stands under while it is written where the file
// system cannot make files without a name, or while it replaces another:
// ".veltrane-", twelve random letters and digits, ".part".
QByteArray TemporaryName();

// Random names practically never meet; a few tries cover a run of bad luck.
inline constexpr int TemporaryNameTries = 16;

// Whether `name` has that form, so that a leftover of a run that was
// killed can be told from the user's own files.
bool IsTemporaryName(const QByteArray& name);
