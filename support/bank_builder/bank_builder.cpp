/*
 * Assembles a whole sample bank in memory from a list of samples and optional overrides of its
 * length fields. The setters only record values and return the builder, so calls can be chained;
 * Bytes() then builds the bank anew from what is recorded, and Write() puts that result into a
 * file. An override changes the number stored in a field and not the sample data, so a bank can be
 * made to contradict itself.
 */
#include "bank_builder.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <numbers>

namespace {

void AppendBigEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

}  // namespace

BankBuilder& BankBuilder::Add(const QByteArray& name, int sequence, int rate, const QByteArray& data)
{
    return Add(Sample{name, sequence, rate, data, std::nullopt});
}

BankBuilder& BankBuilder::Add(const Sample& sample)
{
    samples.append(sample);
    return *this;
}

BankBuilder& BankBuilder::DirectoryLength(int length)
{
    directoryLength = length;
    return *this;
}

// Wins over DirectoryLength in the stored field only; the number of entries written still follows
// DirectoryLength or the sample count.
BankBuilder& BankBuilder::RawDirectoryLengthField(std::uint16_t field)
{
    rawDirectoryField = field;
    return *this;
}

// `index` must belong to a sample already added, since indexing does not grow the list.
BankBuilder& BankBuilder::RecordLength(int index, std::uint32_t length)
{
    samples[index].recordLength = length;
    return *this;
}

BankBuilder& BankBuilder::SizeField(std::uint32_t field)
{
    sizeField = field;
    return *this;
}

int BankBuilder::EntriesWritten() const
{
    // The directory holds as many entries as the reader will take from the
    // directory length, so a rounded length still lines up the records.
    const int length = directoryLength.value_or(int(samples.size()) * 24);
    const int whole = length / 24;
    // The rest is doubled so that a half compares exactly, and a tie goes to the even count: 36 is
    // 1 entry and 12 over, giving 2, while 60 is 2 and 12 over, staying 2.
    const int twiceRest = 2 * (length % 24);
    if (twiceRest > 24 || (twiceRest == 24 && whole % 2 == 1))
        return whole + 1;
    return whole;
}

qint64 BankBuilder::RecordStart(int index) const
{
    qint64 offset = 36 + 24 * qint64(EntriesWritten());
    for (int k = 0; k < index; ++k)
        offset += 42 + samples[k].data.size();
    return offset;
}

QByteArray BankBuilder::Bytes() const
{
    QByteArray directory;
    const int entries = EntriesWritten();
    for (int k = 0; k < entries; ++k) {
        const Sample blank;
        // Entries past the last sample get a name of spaces and sequence 0; with fewer entries
        // than samples, the records below are still all written.
        const Sample& sample = k < samples.size() ? samples[k] : blank;
        QByteArray name = sample.name.left(16);
        name.append(QByteArray(16 - name.size(), ' '));
        directory.append(name);
        directory.append(QByteArray(4, '\0'));
        directory.append(char(sample.sequence & 0xFF));
        directory.append(QByteArray(3, '\0'));
    }
    QByteArray records;
    for (const Sample& sample : samples) {
        records.append("SMPL");
        // The length counts what follows the tag and the length itself: 34 of the 42 header bytes,
        // then the data.
        AppendBigEndian(records, sample.recordLength.value_or(std::uint32_t(sample.data.size() + 34)), 4);
        records.append(QByteArray(12, '\0'));
        AppendBigEndian(records, std::uint32_t(sample.rate), 2);
        records.append(QByteArray(20, '\0'));
        records.append(sample.data);
    }
    QByteArray bank;
    bank.append("PCM1");
    const qint64 total = 36 + directory.size() + records.size();
    AppendBigEndian(bank, sizeField.value_or(std::uint32_t(total - 8)), 4);
    bank.append(QByteArray(26, '\0'));
    AppendBigEndian(bank, rawDirectoryField.value_or(std::uint16_t(directoryLength.value_or(int(samples.size()) * 24))),
                    2);
    bank.append(directory);
    bank.append(records);
    return bank;
}

QString BankBuilder::Write(const QString& folder, const QString& fileName, qint64 keepBytes) const
{
    QByteArray bytes = Bytes();
    // A cut past the end leaves the bytes whole.
    if (keepBytes >= 0)
        bytes.truncate(keepBytes);
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write test bank %s", qPrintable(path));
    return path;
}

QByteArray BigEndianSamples(std::initializer_list<std::int16_t> values)
{
    QByteArray bytes;
    for (const std::int16_t value : values)
        AppendBigEndian(bytes, std::uint16_t(value), 2);
    return bytes;
}

QByteArray SineSamples(int count, double frequency, int rate)
{
    QByteArray bytes;
    bytes.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        const double value = std::sin(2 * std::numbers::pi * frequency * i / rate);
        AppendBigEndian(bytes, std::uint16_t(std::int16_t(std::lround(value * 30000))), 2);
    }
    return bytes;
}
