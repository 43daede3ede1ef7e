#pragma once

#include "bank_file.h"
#include "base/error.h"

#include <QString>

#include <cstdint>
#include <expected>

// The fixed parts of a bank, all big-endian in the file.
inline constexpr int BankHeaderSize = 36;
inline constexpr int DirectoryEntrySize = 24;
inline constexpr int SampleRecordHeaderSize = 42;
inline constexpr int EntryNameSize = 16;
// Record lengths from here on give WAV and AIFF sizes beyond a signed
// 32-bit integer; no sample may be longer, in any format.
inline constexpr std::uint32_t RecordLengthLimit = 2147483646u;

struct BankHeader {
    std::uint64_t fileSize = 0;  // the length field at offset 4, plus 8
    int directoryLength = 0;     // D, 0..32767
    int entryCount = 0;          // D / 24, halves to even
};

// A directory entry's 0-based position in its bank; record k belongs to entry k.
using EntryIndex = int;

struct DirectoryEntry {
    QString name;      // cleaned
    int sequence = 0;  // 0..255
};

struct SampleRecordHeader {
    std::uint32_t recordLength = 0;  // L: bytes after the length field
    std::int32_t dataLength = 0;     // L - 34; negative below 34, no data then
    int rate = 0;                    // hertz, 0..65535
};

// Entry count for a directory length: D / 24 rounded to the nearest integer,
// a half going to the even neighbour.
int EntryCountForDirectoryLength(int directoryLength);

// What a read of `file` that stopped short inside `region` ("the
// directory") tells: "the bank is damaged: the file ends at byte 300,
// inside the directory".
Error EndsInside(const BankFile& file, const QString& region);
// The same for the data of the sample meant for the file at `path`.
Error DamagedSampleData(const BankFile& file, const QString& path);

std::expected<BankHeader, Error> ReadBankHeader(BankFile& file);
// `index` and `count` only word the error when the file ends inside the entry.
std::expected<DirectoryEntry, Error> ReadDirectoryEntry(BankFile& file, int index = 0, int count = 0);
std::expected<void, Error> SkipDirectory(BankFile& file, int entryCount);
std::expected<SampleRecordHeader, Error> ReadSampleRecordHeader(BankFile& file, int index = 0, int count = 0);
// The failure of a read that stopped short inside the data of sample
// `index` of `count`.
Error SampleDataEndsInside(const BankFile& file, int index = 0, int count = 0);
// Reads past the data of a record whose header was just read.
std::expected<void, Error> SkipSampleData(BankFile& file, const SampleRecordHeader& record, int index = 0,
                                          int count = 0);
