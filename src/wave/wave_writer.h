#pragma once

#include "bank/bank_file.h"
#include "bank/error.h"

#include <QString>

#include <cstdint>
#include <expected>

// The file is written in chunks of this many bytes, header included, so a
// long sample costs few system calls while memory stays bounded whatever
// its length.
inline constexpr int WaveChunkSize = 1 << 20;

// Writes one sample record as a mono 16-bit WAV file at `path`. `bank` stands
// at the record's first data byte (just after its header) and is left just
// after its `dataLength` data bytes. The file appears whole or not at all:
// on any failure the file that was at `path` before, if any, is left as it
// was and no other file remains. A negative length gives an empty WAV file
// and consumes nothing; an odd length drops the unpaired last byte from the
// file, though it is still consumed from the bank.
std::expected<void, Error> WriteWaveFile(const QString& path, BankFile& bank, std::int32_t dataLength, int rate);
