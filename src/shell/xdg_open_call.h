#pragma once

#include <QUrl>

// Opens `address` with xdg-open, the desktop-neutral opener. False when
// xdg-open cannot be started or ends with a failure (as it does where no
// program takes the address); one still running after a few seconds is
// taken to have opened it and left to finish on its own.
bool OpenWithXdgOpen(const QUrl& address);
