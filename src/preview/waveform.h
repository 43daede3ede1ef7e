#pragma once

#include "base/error.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

// The lowest and highest sample a pixel column of the waveform covers.
struct WaveformColumn {
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
};

// Reads the 16-bit mono WAV file at `path` in one pass with a small buffer
// and gives, for each of `columns` columns, the extremes of the samples it
// covers. An empty sample gives no columns: the picture is the zero line.
std::expected<std::vector<WaveformColumn>, Error> ReadWaveform(const QString& path, int columns);
