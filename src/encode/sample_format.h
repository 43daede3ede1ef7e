#pragma once

#include <QString>

#include <optional>

// The file formats an export writes its samples in. WAV is the program's
// own writer; FLAC and AIFF are encoded through a SoundEncoding.
enum class SampleFormat {
    Wav,   // mono 16-bit PCM, little-endian
    Flac,  // lossless, 16-bit mono, compression level 5
    Aiff,  // 16-bit big-endian PCM: the bank's own sample bytes
};

// The name an exported file ends in: ".wav", ".flac" or ".aif".
QString FormatExtension(SampleFormat format);
// The format's name as users know it: "WAV", "FLAC", "AIFF".
QString FormatName(SampleFormat format);
// The format named `name` ("wav", "flac" or "aiff", in any letter case).
std::optional<SampleFormat> FormatNamed(const QString& name);
