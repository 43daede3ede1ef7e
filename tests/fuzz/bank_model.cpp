/*
 * Works through a bank from front to back, header, directory, then records, each step only if the
 * one before came out whole. Running past the end is not reported: the step stops, and an empty
 * fileSize or a list shorter than entryCount tells the caller what is missing. A separate function
 * builds the WAV file expected for a record found this way.
 */
#include "bank_model.h"

#include <cmath>

namespace {

constexpr qsizetype HeaderBytes = 36;
constexpr qsizetype EntryBytes = 24;
constexpr qsizetype RecordHeaderBytes = 42;
// From this record length on, the WAV sizes no longer fit 32 signed bits.
constexpr std::uint64_t FirstRefusedLength = 2147483646u;

// The caller must have checked that the range lies inside `bytes`. The cast to std::uint8_t keeps
// a byte of 0x80 or more from being sign-extended.
std::uint32_t BigEndian(QByteArrayView bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void ModelDirectory(QByteArrayView bytes, BankModel& model)
{
    for (int k = 0; k < model.entryCount; ++k) {
        const qsizetype at = HeaderBytes + k * EntryBytes;
        if (at + EntryBytes > bytes.size())
            return;
        model.entries.append(ModelEntry{bytes.sliced(at, 16).toByteArray(), std::uint8_t(bytes[at + 20])});
    }
}

void ModelRecords(QByteArrayView bytes, BankModel& model)
{
    // Follows from the rounded entry count: a directory length of 60 gives 2.5, so 2 entries, and
    // puts the first record at 84.
    qsizetype at = HeaderBytes + model.entryCount * EntryBytes;
    for (int k = 0; k < model.entryCount; ++k) {
        if (at + RecordHeaderBytes > bytes.size())
            return;
        const std::uint64_t length = BigEndian(bytes, at + 4, 4);
        if (length >= FirstRefusedLength)
            return;
        // The length counts from the end of its own field, 8 bytes into the record, so 42 - 8 = 34
        // of it is header: 134 means 100 data bytes.
        const ModelRecord record{at + RecordHeaderBytes, std::int32_t(std::int64_t(length) - 34),
                                 int(BigEndian(bytes, at + 20, 2))};
        if (record.dataStart + record.Consumed() > bytes.size())
            return;
        model.records.append(record);
        at = record.dataStart + record.Consumed();
    }
}

}  // namespace

BankModel ModelBank(QByteArrayView bytes)
{
    BankModel model;
    model.length = bytes.size();
    if (bytes.size() < HeaderBytes || std::uint8_t(bytes[34]) >= 0x80)
        return model;
    model.fileSize = std::uint64_t(BigEndian(bytes, 4, 4)) + 8;
    // The default floating-point rounding sends halves to the even neighbour.
    model.entryCount = int(std::nearbyint(BigEndian(bytes, 34, 2) / double(EntryBytes)));
    ModelDirectory(bytes, model);
    if (model.DirectoryWhole())
        ModelRecords(bytes, model);
    return model;
}

QByteArray ModelWave(QByteArrayView bytes, const ModelRecord& record)
{
    // Integer division drops an odd last byte: 7 bytes give 6.
    const auto written = std::uint32_t(record.Consumed() / 2 * 2);
    const auto rate = std::uint32_t(record.rate);
    QByteArray wave("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
    AppendLittleEndian(wave, written + 36, 4);
    wave.append("WAVEfmt ");
    AppendLittleEndian(wave, 16, 4);
    AppendLittleEndian(wave, 1, 2);
    AppendLittleEndian(wave, 1, 2);
    AppendLittleEndian(wave, rate, 4);
    AppendLittleEndian(wave, rate * 2, 4);
    AppendLittleEndian(wave, 2, 2);
    AppendLittleEndian(wave, 16, 2);
    wave.append("data");
    AppendLittleEndian(wave, written, 4);
    for (qsizetype j = 0; j < qsizetype(written); j += 2)
        wave.append(bytes[record.dataStart + j + 1]).append(bytes[record.dataStart + j]);
    return wave;
}
