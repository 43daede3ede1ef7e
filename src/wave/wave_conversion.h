#pragma once

#include "base/error.h"
#include "encode/sample_format.h"
#include "files/write_run.h"

#include <QString>

#include <expected>

class SoundEncoding;

// Writes the samples of `source`, a WAV file of the program's own writer
// (the preview cache's), as a file of `format` at `target`, one of the
// files of `run`: for WAV its very bytes, for FLAC and AIFF its samples
// encoded through `encoding` (without one they cannot be written), so the
// file holds what the export of the same sample holds. The file appears
// whole or not at all.
std::expected<void, Error> ConvertWaveFile(const QString& source, const QString& target, SampleFormat format,
                                           WriteRun& run, const SoundEncoding* encoding);
