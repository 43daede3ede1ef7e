#pragma once

#include <array>
#include <cstdint>

// The canonical RIFF header in front of every WAV file the program writes.
inline constexpr int WaveHeaderSize = 44;

// The one header template, shared by every writer and patched in place for
// each file, so it keeps the last file's sizes and rate until the next one.
extern std::array<std::uint8_t, WaveHeaderSize> WaveHeader;

// Fills the template with the mono 16-bit PCM header and zero sizes; calling
// it again restores the template after any number of files.
void InitWaveHeader();

// Puts one file's sizes and rate into the template: the data length at 40,
// the data length + 36 at 4, the rate at 24 and twice the rate at 28.
void PatchWaveHeader(std::uint32_t dataLength, int rate);
