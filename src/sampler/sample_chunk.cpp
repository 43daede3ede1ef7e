/*
 * Splits the root into a whole MIDI note and a fraction of a semitone that is never negative, then
 * appends the chunk's fields in their fixed order, each as 32-bit little-endian.
 */
#include "sampler/sample_chunk.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>

namespace {

void Append32(QByteArray& bytes, std::uint32_t value)
{
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

}  // namespace

QByteArray SampleChunk(int rate, const SampleRoot& root)
{
    int note = root.note;
    long cents = std::lround(root.cents);
    // The fraction can only raise the note, so 60 at -25 cents becomes 59 at 75 cents.
    if (cents < 0) {
        note -= 1;
        cents += 100;
    }
    // The note field is unsigned, so a root below key 0 becomes exactly key 0.
    if (note < 0) {
        note = 0;
        cents = 0;
    }
    QByteArray bytes("smpl", 4);
    Append32(bytes, SampleChunkSize - 8);
    Append32(bytes, 0);                                                      // manufacturer
    Append32(bytes, 0);                                                      // product
    Append32(bytes, rate > 0 ? std::uint32_t(std::lround(1e9 / rate)) : 0);  // nanoseconds per sample
    Append32(bytes, std::uint32_t(note));
    // The fraction's unit is 1/2^32 of a semitone: 75 cents give 3221225472.
    Append32(bytes, std::uint32_t(std::llround(double(cents) / 100.0 * 4294967296.0) & 0xFFFFFFFFu));
    Append32(bytes, 0);  // SMPTE format
    Append32(bytes, 0);  // SMPTE offset
    Append32(bytes, 0);  // loops
    Append32(bytes, 0);  // sampler data
    return bytes;
}
