#pragma once

#include "base/error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

// One sample of a generated bank: its directory fields and how many data
// bytes it holds.
struct GeneratedSample {
    QByteArray name;  // up to 16 bytes, padded with spaces
    int sequence = 0;
    int rate = 44100;
    qint64 dataLength = 0;
};

// The bytes at [offset, offset + count) of an endless test signal of
// big-endian 16-bit noise. Banks and raw files are cut from the same signal,
// so a tool fed the raw file converts exactly the bytes the bank holds.
void FillSignal(char* target, qint64 count, qint64 offset);

// Writes the first `bytes` bytes of the signal as a headerless file.
std::expected<void, Error> WriteRawSignal(const QString& path, qint64 bytes);

// Writes a bank whose samples hold the signal one after another, sample k
// going on where sample k - 1 stopped. The data is streamed in pieces of a
// megabyte, so banks of gigabytes never sit in memory.
std::expected<void, Error> WriteGeneratedBank(const QString& path, const QList<GeneratedSample>& samples);

// `count` samples of `sampleBytes` bytes each, named `prefix` followed by a
// four-digit number, with sequence numbers counting from 0 modulo 256.
QList<GeneratedSample> EvenSamples(const QByteArray& prefix, int count, qint64 sampleBytes);
