/*
 * Maps each sample format to its file extension and its name, and finds a format again from its
 * name.
 */
#include "wave/sample_format.h"

#include <array>

namespace {

// FormatNamed searches only this list, so a new format must be added here as well as to both
// switches.
constexpr std::array AllFormats = {SampleFormat::Wav, SampleFormat::Flac, SampleFormat::Aiff};

} // namespace

QString FormatExtension(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Flac:
        return QStringLiteral(".flac");
    case SampleFormat::Aiff:
        return QStringLiteral(".aif");
    case SampleFormat::Wav:
        // WAV shares the return after the switch, which also serves as the fallback.
        break;
    }
    return QStringLiteral(".wav");
}

QString FormatName(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Flac:
        return QStringLiteral("FLAC");
    case SampleFormat::Aiff:
        return QStringLiteral("AIFF");
    case SampleFormat::Wav:
        break;
    }
    return QStringLiteral("WAV");
}

std::optional<SampleFormat> FormatNamed(const QString& name)
{
    for (const SampleFormat format : AllFormats) {
        // Case is ignored, so "flac" finds Flac; an unknown name gives nullopt.
        if (name.compare(FormatName(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}
