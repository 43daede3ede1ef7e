/*
 * Settles whether a sample can be encoded before an encoder is opened for it, turning a refusal
 * into a write failure.
 */
#include "encode/sound_encoding.h"

#include "files/file_failure.h"

std::optional<QString> EncodingRefusal(const SoundEncoding* encoding, SampleFormat format, int rate)
{
    // Tested before the encoding, so WAV passes even with a null one.
    if (format == SampleFormat::Wav)
        return std::nullopt;
    if (!encoding)
        return QStringLiteral("no %1 encoder is available").arg(FormatName(format));
    if (!encoding->Holds(format, rate))
        return QStringLiteral("%1 cannot hold a sample rate of %2 Hz").arg(FormatName(format)).arg(rate);
    return std::nullopt;
}

std::expected<std::unique_ptr<SoundEncoder>, Error> OpenEncoder(const SoundEncoding* encoding, WholeFile& file,
                                                                const QString& path, SampleFormat format, int rate)
{
    // EncodingRefusal lets WAV through with a null encoding, which the call to Open below would
    // then dereference.
    if (format == SampleFormat::Wav)
        return std::unexpected(CannotWrite(path, QStringLiteral("WAV files are the program's own, never encoded")));
    if (const auto refusal = EncodingRefusal(encoding, format, rate))
        return std::unexpected(CannotWrite(path, *refusal));
    return encoding->Open(file, path, format, rate);
}
