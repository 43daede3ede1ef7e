/*
 * Answers questions about formats from one table, read by format for names and extensions and by
 * name for the format itself.
 */
#include "encode/sample_format.h"

#include <algorithm>
#include <array>

namespace {

struct FormatFacts {
    SampleFormat format;
    const char* name;
    const char* extension;
};

// The first row doubles as the fallback of FactsOf, so WAV has to stay in front.
constexpr std::array Formats = {
    FormatFacts{SampleFormat::Wav, "WAV", ".wav"},   FormatFacts{SampleFormat::Flac, "FLAC", ".flac"},
    FormatFacts{SampleFormat::Aiff, "AIFF", ".aif"}, FormatFacts{SampleFormat::Sfz, "SFZ", ".sfz"},
    FormatFacts{SampleFormat::Sf2, "SF2", ".sf2"},
};

const FormatFacts& FactsOf(SampleFormat format)
{
    const auto found =
        std::find_if(Formats.begin(), Formats.end(), [&](const FormatFacts& facts) { return facts.format == format; });
    return found == Formats.end() ? Formats.front() : *found;
}

}  // namespace

bool IsSamplerFormat(SampleFormat format)
{
    return format == SampleFormat::Sfz || format == SampleFormat::Sf2;
}

QString FormatExtension(SampleFormat format)
{
    return QString::fromLatin1(FactsOf(format).extension);
}

QString FormatName(SampleFormat format)
{
    return QString::fromLatin1(FactsOf(format).name);
}

std::optional<SampleFormat> FormatNamed(const QString& name)
{
    for (const FormatFacts& facts : Formats) {
        // The whole name must match, and extensions are not tried: "Aiff" finds AIFF, while "aif"
        // finds nothing.
        if (name.compare(QLatin1String(facts.name), Qt::CaseInsensitive) == 0)
            return facts.format;
    }
    return std::nullopt;
}
