/*
 * Feeds one record's samples to a PitchAnalysis chunk by chunk, so memory use does not grow with
 * the record's length.
 */
#include "bank/record_pitch.h"

#include "pitch/pitch_analysis.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr qint64 ChunkSamples = 32 * 1024;

}  // namespace

std::expected<std::optional<Pitch>, Error> ReadRecordPitch(BankFile& bank, const SampleRecordHeader& record, int index,
                                                           int count)
{
    PitchAnalysis analysis(record.rate);
    // A negative data length counts as no samples, and an odd one is rounded down: 7 bytes give 3
    // samples.
    const qint64 samples = std::max<qint64>(record.dataLength, 0) / 2;
    std::array<char, 2 * ChunkSamples> bytes;
    std::array<std::int16_t, ChunkSamples> values;
    for (qint64 done = 0; done < samples;) {
        // 70000 samples are taken as 32768, 32768 and 4464.
        const qint64 take = std::min(ChunkSamples, samples - done);
        if (!bank.Read(bytes.data(), 2 * take))
            return std::unexpected(SampleDataEndsInside(bank, index, count));
        // The bank's samples are big-endian.
        for (qint64 k = 0; k < take; ++k)
            values[std::size_t(k)] = std::int16_t((std::uint16_t(std::uint8_t(bytes[std::size_t(2 * k)])) << 8)
                                                  | std::uint16_t(std::uint8_t(bytes[std::size_t(2 * k + 1)])));
        analysis.Feed(std::span(values).first(std::size_t(take)));
        done += take;
    }
    // The unpaired byte must be passed too, or the next record's header would be read one byte
    // early.
    if (record.dataLength > 0 && record.dataLength % 2 != 0 && !bank.Skip(1))
        return std::unexpected(SampleDataEndsInside(bank, index, count));
    return analysis.Finish();
}
