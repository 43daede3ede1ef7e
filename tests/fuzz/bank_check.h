#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Runs every reader of the program over `bytes` as the bank "x.pcm" in a
// fresh temporary folder: a full export with both name prefixes and again
// without them, the folder scan and the preview cache. Returns every way
// their results disagree with what the bytes say, or the file system holds
// anything it should not (a file outside the output folders, a temporary
// or half-written file, a WAV file whose sizes do not match its data), or
// the waveform drawn from a preview file, or from the bytes themselves,
// misses its samples; empty when all agree.
QStringList CheckBankBytes(QByteArrayView bytes);
