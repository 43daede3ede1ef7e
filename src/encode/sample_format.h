#pragma once

#include <QString>

#include <optional>

// The file formats an export writes its samples in. WAV is the program's
// own writer; FLAC and AIFF are encoded through a SoundEncoding.
enum class SampleFormat {
    Wav,   // mono 16-bit PCM, little-endian
    Flac,  // lossless, 16-bit mono, compression level 5
    Aiff,  // 16-bit big-endian PCM: the bank's own sample bytes
    Sfz,   // sampler instruments: a .sfz each beside WAV files with root keys
    Sf2,   // sampler instruments: one SoundFont per bank
};

// The formats that make instruments of a bank rather than loose samples.
bool IsSamplerFormat(SampleFormat format);

// The name an exported file ends in: ".wav", ".flac", ".aif", ".sfz" or ".sf2".
QString FormatExtension(SampleFormat format);
// The format's name as users know it: "WAV", "FLAC", "AIFF", "SFZ", "SF2".
QString FormatName(SampleFormat format);
// The format named `name` ("wav", "flac", "aiff", "sfz" or "sf2", in any letter case).
std::optional<SampleFormat> FormatNamed(const QString& name);
