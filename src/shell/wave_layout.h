#pragma once

#include <QString>
#include <QtGlobal>

#include <expected>

class QIODevice;

// Where the sound of a 16-bit mono PCM WAV file lies, and at what rate.
struct WaveLayout {
    int rate = 0;
    qint64 dataOffset = 0;
    // The data's length as the file holds it: never past the file's end.
    qint64 dataBytes = 0;
};

// Reads the chunks of the WAV file open in `file` up to its sound data; the
// reason it cannot be played otherwise, a rate of 0 Hz among them.
std::expected<WaveLayout, QString> ReadWaveLayout(QIODevice& file);
