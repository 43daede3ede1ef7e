#pragma once

#include <QString>

// A failure handed back as a value: which file or folder it concerns and
// what went wrong there, in words a user understands.
struct Error {
    QString where;
    QString what;

    QString text() const { return where.isEmpty() ? what : where + QStringLiteral(": ") + what; }
};
