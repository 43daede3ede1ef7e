/*
 * Builds the bank fuzzer's starting inputs and gathers the corpora of all three targets. Each of
 * the functions that FuzzSeeds calls appends one family of banks to the same list: shapes,
 * directory lengths, record lengths, cuts and names. The helpers supply small banks in which a
 * single length or the end can be changed. SeedCorpora puts that list beside those of FolderSeeds
 * and BatchSeeds, under the target names.
 */
#include "fuzz_seeds.h"

#include "bank_builder.h"

#include <cstdint>

namespace {

QByteArray Cut(const BankBuilder& bank, qint64 keep)
{
    return bank.Bytes().left(keep);
}

// Three short samples at different rates, one of them odd in length.
BankBuilder ThreeSamples()
{
    BankBuilder bank;
    bank.Add("Piano 1", 0, 44100, BigEndianSamples({0x1234, -2, 300, -32768}))
        .Add("Strings", 7, 22050, SineSamples(24, 1000.0, 22050))
        .Add(BankBuilder::Sample{"Odd", 255, 32000, QByteArray("\x01\x02\x03", 3), std::nullopt});
    return bank;
}

// Only the middle record claims the given length. Its data is two samples, 4 bytes, so the
// matching length is 34 + 4 = 38. The records on either side keep their own lengths, so a reader
// misled by the claim goes wrong at "After".
BankBuilder WithRecordLength(std::uint32_t length)
{
    BankBuilder bank;
    bank.Add("Before", 1, 44100, BigEndianSamples({1, 2}))
        .Add(BankBuilder::Sample{"Claimed", 2, 44100, BigEndianSamples({3, 4}), length})
        .Add("After", 3, 44100, BigEndianSamples({5, 6}));
    return bank;
}

// `count` entries of the rounding under test, each with one sample.
BankBuilder WithDirectoryLength(int length, int samples)
{
    BankBuilder bank;
    for (int k = 0; k < samples; ++k)
        bank.Add(QByteArray("Entry ") + QByteArray::number(k), k, 8000 * (k + 1), BigEndianSamples({short(k), 7}));
    bank.DirectoryLength(length);
    return bank;
}

void AddShapes(QList<FuzzSeed>& seeds)
{
    seeds.append({"empty", QByteArray()});
    seeds.append({"zero-directory", BankBuilder().Bytes()});
    seeds.append({"zero-directory-trailing-bytes", BankBuilder().Bytes() + QByteArray(50, '\x5A')});
    seeds.append({"one-sample", BankBuilder().Add("Lead", 3, 44100, SineSamples(64)).Bytes()});
    seeds.append({"three-samples", ThreeSamples().Bytes()});
    seeds.append({"size-field-wrong", ThreeSamples().SizeField(0xFFFFFFFFu).Bytes()});
    seeds.append(
        {"rates-zero-and-top",
         BankBuilder().Add("Slow", 0, 0, BigEndianSamples({1})).Add("Fast", 9, 65535, BigEndianSamples({2})).Bytes()});
    BankBuilder odd;
    for (int length : {1, 3, 5, 7})
        odd.Add(BankBuilder::Sample{"Odd " + QByteArray::number(length), length, 44100, QByteArray(length, 'A'), {}});
    seeds.append({"odd-data-lengths", odd.Bytes()});
    seeds.append({"one-long-sample", BankBuilder().Add("Pad", 10, 48000, SineSamples(3000, 220.0, 48000)).Bytes()});
    BankBuilder many;
    // k * 6 ends at 234, so every number fits a byte, and the rates cycle through 11025, 22050,
    // 33075 and 44100.
    for (int k = 0; k < 40; ++k)
        many.Add(QByteArray("Drum ") + QByteArray::number(k), k * 6, 11025 * (1 + k % 4), BigEndianSamples({short(k)}));
    seeds.append({"forty-samples", many.Bytes()});
}

void AddDirectoryLengths(QList<FuzzSeed>& seeds)
{
    // Divided by 24, the lengths 12, 13, 36, 60 and 84 give 0.5, 0.54, 1.5, 2.5 and 3.5. The
    // counts in the seed names are these rounded to the nearest, with halves going to the even
    // number. Each bank has that many samples, except the first, which has one where the count is
    // 0.
    seeds.append({"directory-12-rounds-to-0", WithDirectoryLength(12, 1).Bytes()});
    seeds.append({"directory-13-rounds-to-1", WithDirectoryLength(13, 1).Bytes()});
    seeds.append({"directory-36-rounds-to-2", WithDirectoryLength(36, 2).Bytes()});
    seeds.append({"directory-60-rounds-to-2", WithDirectoryLength(60, 2).Bytes()});
    seeds.append({"directory-84-rounds-to-4", WithDirectoryLength(84, 4).Bytes()});
    seeds.append({"directory-longer-than-samples", WithDirectoryLength(72, 1).Bytes()});
    // 0x8048 is 72, or three times 24 for the three samples, with the top bit set. 0x7FFF below is
    // the largest value with that bit clear.
    seeds.append({"directory-high-bit", ThreeSamples().RawDirectoryLengthField(0x8048).Bytes()});
    seeds.append({"directory-all-bits", ThreeSamples().RawDirectoryLengthField(0xFFFF).Bytes()});
    seeds.append({"directory-largest", ThreeSamples().RawDirectoryLengthField(0x7FFF).Bytes()});
}

void AddRecordLengths(QList<FuzzSeed>& seeds)
{
    seeds.append({"record-length-34-no-data", WithRecordLength(34).Bytes()});
    seeds.append({"record-length-33", WithRecordLength(33).Bytes()});
    seeds.append({"record-length-0", WithRecordLength(0).Bytes()});
    // Against the matching 38, a length of 37 ends in the middle of the last sample, 36 leaves
    // that sample out, and 40 reaches two bytes into the next record.
    seeds.append({"record-length-odd", WithRecordLength(34 + 3).Bytes()});
    seeds.append({"record-length-short-by-two", WithRecordLength(34 + 2).Bytes()});
    seeds.append({"record-length-long-by-two", WithRecordLength(34 + 6).Bytes()});
    // These values step across the end of the signed 32-bit range: 2^31 - 3, 2^31 - 2, 2^31, and
    // then the largest unsigned value.
    seeds.append({"record-length-below-limit", WithRecordLength(2147483645u).Bytes()});
    seeds.append({"record-length-2-31-minus-2", WithRecordLength(2147483646u).Bytes()});
    seeds.append({"record-length-2-31", WithRecordLength(2147483648u).Bytes()});
    seeds.append({"record-length-2-32-minus-1", WithRecordLength(0xFFFFFFFFu).Bytes()});
}

void AddTruncations(QList<FuzzSeed>& seeds)
{
    const BankBuilder bank = ThreeSamples();
    seeds.append({"cut-in-header", Cut(bank, 20)});
    seeds.append({"cut-before-directory-length", Cut(bank, 35)});
    seeds.append({"cut-after-header", Cut(bank, bank.DirectoryStart())});
    seeds.append({"cut-in-directory-entry", Cut(bank, bank.DirectoryStart() + 24 + 10)});
    seeds.append({"cut-after-directory", Cut(bank, bank.RecordStart(0))});
    seeds.append({"cut-in-record-length", Cut(bank, bank.RecordStart(1) + 6)});
    seeds.append({"cut-in-record-header", Cut(bank, bank.RecordStart(1) + 30)});
    seeds.append({"cut-after-record-header", Cut(bank, bank.DataStart(1))});
    // Nine bytes are four 16-bit samples and half of a fifth.
    seeds.append({"cut-in-sample-data", Cut(bank, bank.DataStart(1) + 9)});
    seeds.append({"cut-before-last-byte", Cut(bank, bank.Bytes().size() - 1)});
}

void AddNames(QList<FuzzSeed>& seeds)
{
    BankBuilder odd;
    // The length is given because the name holds a NUL, where a plain C string would end.
    odd.Add(QByteArray("Ctl\x01\x1F\tName\x00X", 13), 0)
        .Add("\x80\x81\x8D\x9F\xA0\xC4\xFF high", 1)
        .Add("A/B:C\"D", 2)
        .Add("                ", 3)
        .Add("..", 4)
        .Add("\\*?<>|", 5)
        .Add("SixteenCharsLong", 6)
        .Add("  Padded  ", 255);
    seeds.append({"names-odd-bytes", odd.Bytes()});
    BankBuilder same;
    // The first two agree in name and number but differ in rate and data, so taking one for the
    // other shows.
    same.Add("Same", 1, 44100, BigEndianSamples({1}))
        .Add("Same", 1, 22050, BigEndianSamples({2, 3}))
        .Add("x.pcm_01_Same", 9, 8000, BigEndianSamples({4}));
    seeds.append({"names-colliding", same.Bytes()});
}

}  // namespace

QList<FuzzSeed> FuzzSeeds()
{
    QList<FuzzSeed> seeds;
    AddShapes(seeds);
    AddDirectoryLengths(seeds);
    AddRecordLengths(seeds);
    AddTruncations(seeds);
    AddNames(seeds);
    return seeds;
}

QList<SeedCorpus> SeedCorpora()
{
    return {{QStringLiteral("bank"), FuzzSeeds()},
            {QStringLiteral("folder"), FolderSeeds()},
            {QStringLiteral("batch"), BatchSeeds()}};
}
