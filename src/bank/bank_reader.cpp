/*
 * Decodes the fixed parts of a bank from a BankFile and words the errors for damaged ones. The
 * functions keep no state of their own: each continues where the file stands, so the calls must
 * follow the layout, first the header, then the directory read or skipped, then each record's
 * header followed by its data. A short read ends in EndsInside, which adds the region being read
 * to the file's own reason.
 */
#include "bank_reader.h"

#include "entry_name.h"

#include <QFileInfo>

namespace {

std::uint32_t BigEndian32(const unsigned char* bytes)
{
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. Bytes 00 01 00 2A give 65578.
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
        | std::uint32_t(bytes[3]);
}

int BigEndian16(const unsigned char* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

Error Damaged(const BankFile& file, const QString& what)
{
    return Error{file.Name(), QStringLiteral("the bank is damaged: ") + what};
}

QString OfCount(int index, int count)
{
    // Brings its own leading space, so the callers' texts end without one: index 2 of 12 reads " 3
    // of 12", and a count of 0 adds nothing.
    return count > 0 ? QStringLiteral(" %1 of %2").arg(index + 1).arg(count) : QString();
}

}  // namespace

Error EndsInside(const BankFile& file, const QString& region)
{
    // Takes the reason from the file's present state, so it has to be called before anything else
    // is read.
    return Damaged(file, file.ShortReadReason() + QStringLiteral(", inside ") + region);
}

Error DamagedSampleData(const BankFile& file, const QString& path)
{
    return EndsInside(file, QStringLiteral("the sample data meant for ") + QFileInfo(path).fileName());
}

int EntryCountForDirectoryLength(int directoryLength)
{
    const int whole = directoryLength / DirectoryEntrySize;
    // Doubling the remainder compares it with half an entry without fractions. Length 36 is 1.5
    // entries and goes up to 2, 60 is 2.5 and stays at 2, 61 is past the half and gives 3.
    const int twiceRest = 2 * (directoryLength % DirectoryEntrySize);
    if (twiceRest > DirectoryEntrySize || (twiceRest == DirectoryEntrySize && whole % 2 == 1))
        return whole + 1;
    return whole;
}

std::expected<BankHeader, Error> ReadBankHeader(BankFile& file)
{
    unsigned char bytes[BankHeaderSize];
    if (!file.Read(reinterpret_cast<char*>(bytes), BankHeaderSize))
        return std::unexpected(EndsInside(file, QStringLiteral("the 36-byte header")));
    // A set top bit means 32768 or more. Refusing it keeps the directory length within 0..32767
    // and the entry count at 1365 or less.
    if (bytes[34] >= 0x80)
        return std::unexpected(
            Damaged(file,
                    QStringLiteral("the directory length at byte 34 is %1, beyond the largest possible 32767")
                        .arg(BigEndian16(bytes + 34))));
    BankHeader header;
    // Added in 64 bits, because a length field close to the 32-bit maximum would wrap around when
    // 8 is added.
    header.fileSize = std::uint64_t(BigEndian32(bytes + 4)) + 8;
    header.directoryLength = BigEndian16(bytes + 34);
    header.entryCount = EntryCountForDirectoryLength(header.directoryLength);
    return header;
}

std::expected<DirectoryEntry, Error> ReadDirectoryEntry(BankFile& file, int index, int count)
{
    unsigned char bytes[DirectoryEntrySize];
    if (!file.Read(reinterpret_cast<char*>(bytes), DirectoryEntrySize))
        return std::unexpected(EndsInside(file, QStringLiteral("directory entry") + OfCount(index, count)));
    // The name fills the first 16 bytes and the sequence is the single byte at offset 20; the
    // other bytes of the entry are ignored.
    return DirectoryEntry{CleanEntryName(QByteArrayView(bytes, EntryNameSize)), bytes[20]};
}

std::expected<void, Error> SkipDirectory(BankFile& file, int entryCount)
{
    // Passes whole entries, not the header's directory length: a length of 60 counts as 2 entries,
    // so 48 bytes are skipped.
    if (!file.Skip(qint64(entryCount) * DirectoryEntrySize))
        return std::unexpected(EndsInside(file, QStringLiteral("the directory")));
    return {};
}

std::expected<SampleRecordHeader, Error> ReadSampleRecordHeader(BankFile& file, int index, int count)
{
    // Kept before the read moves the position, so that the error can point at the length field, 4
    // bytes into the record.
    const qint64 start = file.Position();
    unsigned char bytes[SampleRecordHeaderSize];
    if (!file.Read(reinterpret_cast<char*>(bytes), SampleRecordHeaderSize))
        return std::unexpected(EndsInside(file, QStringLiteral("the header of sample") + OfCount(index, count)));
    SampleRecordHeader record;
    record.recordLength = BigEndian32(bytes + 4);
    if (record.recordLength >= RecordLengthLimit)
        return std::unexpected(Damaged(
            file,
            QStringLiteral("sample%1 at byte %2 claims %3 bytes, more than the %4 bytes a sample record can have")
                .arg(OfCount(index, count))
                .arg(start + 4)
                .arg(record.recordLength)
                .arg(RecordLengthLimit - 1)));
    // The header's last 34 bytes already count towards the record length. Subtracting in 64 bits
    // lets a length of 10 become -24 instead of wrapping, and the limit above keeps the largest
    // result, 2147483611, inside 32 bits.
    record.dataLength = static_cast<std::int32_t>(std::int64_t(record.recordLength) - 34);
    record.rate = BigEndian16(bytes + 20);
    return record;
}

Error SampleDataEndsInside(const BankFile& file, int index, int count)
{
    return EndsInside(file, QStringLiteral("the data of sample") + OfCount(index, count));
}

std::expected<void, Error> SkipSampleData(BankFile& file, const SampleRecordHeader& record, int index, int count)
{
    // A data length of zero or below means that the record has no data, and the file stays where
    // it is.
    if (record.dataLength > 0 && !file.Skip(record.dataLength))
        return std::unexpected(SampleDataEndsInside(file, index, count));
    return {};
}
