#pragma once

#include "base/error.h"
#include "encode/sample_format.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

class WholeFile;

// One mono 16-bit sample being encoded into a WholeFile. The encoder writes
// only through the file's own writes, so the file stays whole or absent as
// every exported file is. One thread uses an encoder from its opening to
// its end; dropped before Finish, it leaves the file unfinished.
class SoundEncoder {
public:
    virtual ~SoundEncoder() = default;

    // Appends `count` samples, in the machine's own byte order.
    virtual std::expected<void, Error> Write(const std::int16_t* samples, qint64 count) = 0;
    // Completes the encoding; the file then holds all its bytes and may be
    // committed.
    virtual std::expected<void, Error> Finish() = 0;
};

// What encodes FLAC and AIFF files. WAV files are the program's own
// writer's, so the core needs no encoding for them, and the encoder itself
// is a library the core does not link: the program and its command line
// make one and hand it down. Both calls may come from any thread at once.
class SoundEncoding {
public:
    virtual ~SoundEncoding() = default;

    // Whether `format` (FLAC or AIFF) holds a sample at `rate` hertz.
    virtual bool Holds(SampleFormat format, int rate) const = 0;
    // Begins encoding a sample of `format` at `rate` hertz into `file`,
    // named `path` in messages. Asked only for FLAC or AIFF, at a rate the
    // format holds.
    virtual std::expected<std::unique_ptr<SoundEncoder>, Error> Open(WholeFile& file, const QString& path,
                                                                     SampleFormat format, int rate) const = 0;
};

// Why a sample at `rate` hertz cannot be written in `format` through
// `encoding`: the format cannot hold the rate (FLAC and AIFF hold no rate
// of 0), or there is no encoding to write it with; nothing when it can.
// WAV holds any rate and needs no encoding.
std::optional<QString> EncodingRefusal(const SoundEncoding* encoding, SampleFormat format, int rate);

// An encoder of `format` for `file` through `encoding`, or the refusal of
// EncodingRefusal as the failure to write `path`. WAV is refused: the
// program writes it itself.
std::expected<std::unique_ptr<SoundEncoder>, Error> OpenEncoder(const SoundEncoding* encoding, WholeFile& file,
                                                                const QString& path, SampleFormat format, int rate);
