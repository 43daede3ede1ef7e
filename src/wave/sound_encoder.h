#pragma once

#include "bank/error.h"
#include "wave/sample_format.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

class WholeFile;
// libsndfile's open file, kept out of this header.
struct sf_private_tag;

// Why `format` cannot hold a sample at `rate` hertz, as libsndfile answers
// it (FLAC and AIFF hold no rate of 0); nothing when it can. WAV holds any.
std::optional<QString> RateRefusal(SampleFormat format, int rate);

// Encodes one mono 16-bit sample as FLAC (compression level 5) or AIFF
// through libsndfile, straight into a WholeFile: libsndfile's writes, and
// the header it completes once the samples are in, go through the file's
// own writes, so the file is whole or absent as every exported file is.
// One thread uses an encoder from its opening to its end.
class SoundEncoder {
public:
    // Begins the file `file`, named `path` in messages. Refused for a rate
    // the format cannot hold and for WAV, which the program writes itself.
    static std::expected<std::unique_ptr<SoundEncoder>, Error> Open(WholeFile& file, const QString& path,
                                                                     SampleFormat format, int rate);
    ~SoundEncoder();
    SoundEncoder(const SoundEncoder&) = delete;
    SoundEncoder& operator=(const SoundEncoder&) = delete;

    // Appends `count` samples, in the machine's own byte order.
    std::expected<void, Error> Write(const std::int16_t* samples, qint64 count);
    // Completes the encoding; the file then holds all its bytes and may be
    // committed.
    std::expected<void, Error> Finish();

    struct Sink;

private:
    SoundEncoder(std::unique_ptr<Sink> sink, sf_private_tag* handle, const QString& path, SampleFormat format);
    Error Failure(const QString& libraryText) const;

    std::unique_ptr<Sink> sink;
    sf_private_tag* handle;
    QString path;
    SampleFormat format;
    qint64 samplesWritten = 0;
};
