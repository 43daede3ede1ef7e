#pragma once

#include "encode/sound_encoding.h"

// FLAC (16-bit mono, compression level 5) and AIFF (16-bit big-endian PCM)
// through libsndfile. libsndfile writes into a buffer in front of the
// WholeFile, and the header it completes once the samples are in is
// mended in memory or through the file's WriteAt, so the file is whole or
// absent as every exported file is. The rates it holds are libsndfile's
// own answer, learnt once per format and rate for the whole program.
class SndfileEncoding final : public SoundEncoding {
public:
    bool Holds(SampleFormat format, int rate) const override;
    std::expected<std::unique_ptr<SoundEncoder>, Error> Open(WholeFile& file, const QString& path, SampleFormat format,
                                                             int rate) const override;
};
