#pragma once

#include "bank/bank_file.h"
#include "base/error.h"
#include "files/write_run.h"

#include <QString>

#include <cstdint>
#include <expected>

// The file is written in chunks of this many bytes, header included, so a
// long sample costs few system calls while memory stays bounded whatever
// its length.
inline constexpr int WaveChunkSize = 1 << 20;

// Writes one sample record as a mono 16-bit WAV file at `path`, one of the
// files of `run` and as durable as it says. `bank` stands at the record's
// first data byte (just after its header) and is left just after its
// `dataLength` data bytes. The file appears whole or not at all: on any
// failure whatever was at `path` before is left as it was and no other file
// remains. A link at `path` is replaced, its target never touched. A
// negative length gives an empty WAV file and consumes nothing; an odd
// length drops the unpaired last byte from the file, though it is still
// consumed from the bank.
std::expected<void, Error> WriteWaveFile(const QString& path, BankFile& bank, std::int32_t dataLength, int rate,
                                         WriteRun& run);
// The same for a file on its own, on the disk under its name on return.
std::expected<void, Error> WriteWaveFile(const QString& path, BankFile& bank, std::int32_t dataLength, int rate);
