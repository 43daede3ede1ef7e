#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Draws the file at `path`, which holds `wave`, whatever its bytes, and
// returns what the drawing got wrong: a file too short for a WAV header is
// refused, anything longer is drawn from the samples it holds.
QStringList CheckWaveform(const QString& path, const QByteArray& wave);
