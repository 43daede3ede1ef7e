/*
 * Writes a SoundFont as a stream. Begin writes the INFO list and opens the sample chunk with zero
 * sizes, AddSamplePoints and EndSample append points and silence, and Finish adds the tables that
 * PresetData builds and then fills in the three sizes. The calls must come in that order, because
 * Finish relies on the offsets Begin noted and on the running count of points. Points go straight
 * to the file, while names, zones and sample ranges stay in memory until Finish.
 */
#include "sampler/sound_font_writer.h"

#include "files/file_failure.h"
#include "files/whole_file.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// Every sample is followed by this many silent points, as players expect.
constexpr int PadPoints = 46;
// The sizes of a RIFF file are 32-bit; the sample data leaves room for the rest.
constexpr std::uint32_t MostPoints = (0xFFFFFFFFu - (16u << 20)) / 2;

// Generator numbers fixed by the SoundFont format; each is written as 16 bits, followed by a
// 16-bit amount.
enum Generator : std::uint16_t {
    Instrument = 41,
    KeyRange = 43,
    SampleId = 53,
    OverridingRootKey = 58,
};

// The sample type for a mono sample, which has no linked partner.
constexpr std::uint16_t MonoSample = 1;

void Append16(QByteArray& bytes, std::uint16_t value)
{
    char little[2];
    qToLittleEndian(value, little);
    bytes.append(little, 2);
}

void Append32(QByteArray& bytes, std::uint32_t value)
{
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

// A name field of `size` bytes, the last always zero.
void AppendName(QByteArray& bytes, const QByteArray& name, int size = 20)
{
    // A 25-byte name keeps 19 bytes and gets one zero; "EOP" gets 17 zeros.
    const QByteArray kept = name.left(size - 1);
    bytes.append(kept);
    bytes.append(QByteArray(size - kept.size(), '\0'));
}

// The size field counts the data alone. The zero after odd data keeps the next chunk at an even
// offset and is not counted: 3 bytes of data say 3 but take 4 + 4 + 3 + 1 = 12.
QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray bytes(id, 4);
    Append32(bytes, std::uint32_t(data.size()));
    bytes.append(data);
    if (data.size() % 2)
        bytes.append('\0');
    return bytes;
}

// A text of the INFO list: zero-ended and padded to an even length, which
// players take as the text's size.
QByteArray Text(const QByteArray& text)
{
    // With its ending zero the longest text is 255 bytes, padded to 256. "EMU8000" takes 8 and
    // needs no padding.
    QByteArray data = text.left(254);
    data.append('\0');
    if (data.size() % 2)
        data.append('\0');
    return data;
}

// Latin-1 has one byte per character, so cutting a name to its field never splits a character.
QByteArray NameBytes(const QString& name)
{
    return name.toLatin1();
}

}  // namespace

// Keeps a reference to the file, which must outlive the writer.
SoundFontWriter::SoundFontWriter(WholeFile& file, const QString& path, const QString& bankName)
    : file(file), path(path), bankName(bankName)
{
}

std::expected<void, Error> SoundFontWriter::Write(const QByteArray& bytes)
{
    return file.Write(bytes.constData(), bytes.size());
}

std::expected<void, Error> SoundFontWriter::Begin()
{
    QByteArray version;
    Append16(version, 2);
    Append16(version, 1);
    QByteArray info("INFO", 4);
    info += Chunk("ifil", version);
    info += Chunk("isng", Text("EMU8000"));
    info += Chunk("INAM", Text(NameBytes(bankName)));
    info += Chunk("ISFT", Text("Veltrane"));

    QByteArray head("RIFF", 4);
    // A placeholder, as are the two zero sizes below: the totals are known only in Finish.
    Append32(head, 0);
    head += "sfbk";
    head += Chunk("LIST", info);
    // The size field follows the four-byte id appended next, hence the 4. Such a position in
    // `head` is also a file offset only because `head` is the first thing written.
    sampleListOffset = head.size() + 4;
    head += "LIST";
    Append32(head, 0);
    head += "sdta";
    sampleDataOffset = head.size() + 4;
    head += "smpl";
    Append32(head, 0);
    return Write(head);
}

std::expected<void, Error> SoundFontWriter::AddSamplePoints(std::span<const std::int16_t> points)
{
    // Checked before anything changes, so a refused call leaves both the count and the file as
    // they were.
    if (points.size() > MostPoints - PadPoints - pointsStored)
        return std::unexpected(CannotWrite(path, QStringLiteral("its samples are more than a SoundFont can hold")));
    pointsStored += std::uint32_t(points.size());
    // Here the points already have the file's byte order and need no copy; other hosts swap them
    // into a temporary vector first.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return file.Write(reinterpret_cast<const char*>(points.data()), qint64(points.size()) * 2);
    std::vector<std::int16_t> little(points.size());
    qToLittleEndian<std::int16_t>(points.data(), qsizetype(points.size()), little.data());
    return file.Write(reinterpret_cast<const char*>(little.data()), qint64(little.size()) * 2);
}

std::expected<int, Error> SoundFontWriter::EndSample(const QString& name, int rate, int originalKey, int correction)
{
    // Taken before the padding, so the silence lies outside the sample. A first sample of 1000
    // points has start 0 and end 1000, and the next one starts at 1046.
    const std::uint32_t end = pointsStored;
    if (auto padded = Write(QByteArray(PadPoints * 2, '\0')); !padded)
        return std::unexpected(padded.error());
    pointsStored += PadPoints;
    samples.append(StoredSample{NameBytes(name), sampleStart, end, rate, originalKey, correction});
    sampleStart = pointsStored;
    // The number is the position in `samples`, which is also the order of the sample headers, so
    // zones can refer to it directly.
    return int(samples.size() - 1);
}

void SoundFontWriter::SetSampleRoot(int sample, int originalKey, int correction)
{
    // A number that no sample has is ignored.
    if (sample < 0 || sample >= samples.size())
        return;
    samples[sample].originalKey = originalKey;
    samples[sample].correction = correction;
}

void SoundFontWriter::DropSample()
{
    // The count stays as it is because the bytes are already in the file; the next sample just
    // starts behind them.
    sampleStart = pointsStored;
}

void SoundFontWriter::AddInstrument(const QString& name, const QList<SoundFontZone>& zones)
{
    // Both lists grow together, so one index names a preset and its instrument in PresetData.
    presetNames.append(NameBytes(name));
    instruments.append(StoredInstrument{NameBytes(name), zones});
}

// Builds the nine tables of the "pdta" list. A header stores the index of its first zone (bag) and
// a bag that of its first generator; each run ends where the next record's begins. That is why
// these tables need a closing record, even when there are no instruments.
QByteArray SoundFontWriter::PresetData() const
{
    const auto count = std::uint16_t(presetNames.size());
    QByteArray presets, presetBags, presetGenerators;
    for (std::uint16_t k = 0; k < count; ++k) {
        AppendName(presets, presetNames[k]);
        // Instrument 130 becomes preset 2 of MIDI bank 1.
        Append16(presets, k % 128);  // preset
        Append16(presets, k / 128);  // MIDI bank
        // With one zone per preset and one generator per zone, `k` serves as the index in all
        // three preset tables.
        Append16(presets, k);        // its one zone
        Append32(presets, 0);
        Append32(presets, 0);
        Append32(presets, 0);
        Append16(presetBags, k);  // its one generator
        Append16(presetBags, 0);
        Append16(presetGenerators, Instrument);
        Append16(presetGenerators, k);
    }
    AppendName(presets, "EOP");
    // The closing record must be as long as the others: 20 + 4 + 2 + 12 = 38 bytes.
    presets.append(QByteArray(4, '\0'));
    Append16(presets, count);
    presets.append(QByteArray(12, '\0'));
    Append16(presetBags, count);
    Append16(presetBags, 0);
    presetGenerators.append(QByteArray(4, '\0'));

    QByteArray instrumentHeaders, instrumentBags, instrumentGenerators;
    std::uint16_t bags = 0;
    std::uint16_t generators = 0;
    for (const StoredInstrument& instrument : instruments) {
        AppendName(instrumentHeaders, instrument.name);
        Append16(instrumentHeaders, bags);
        for (const SoundFontZone& zone : instrument.zones) {
            Append16(instrumentBags, generators);
            Append16(instrumentBags, 0);
            // The key range comes first in a zone and the sample last.
            Append16(instrumentGenerators, KeyRange);
            // The two keys share the generator's 16-bit amount, low key in the first byte.
            instrumentGenerators.append(char(zone.lowKey));
            instrumentGenerators.append(char(zone.highKey));
            generators += 2;
            // A zone takes two generators, or three with its own root key. If the first of two
            // zones has one, the bags start at 0 and 3 and the closing bag says 5.
            if (zone.rootKey >= 0) {
                Append16(instrumentGenerators, OverridingRootKey);
                Append16(instrumentGenerators, std::uint16_t(zone.rootKey));
                ++generators;
            }
            Append16(instrumentGenerators, SampleId);
            Append16(instrumentGenerators, std::uint16_t(zone.sample));
            ++bags;
        }
    }
    AppendName(instrumentHeaders, "EOI");
    Append16(instrumentHeaders, bags);
    Append16(instrumentBags, generators);
    Append16(instrumentBags, 0);
    instrumentGenerators.append(QByteArray(4, '\0'));

    QByteArray sampleHeaders;
    for (const StoredSample& sample : samples) {
        AppendName(sampleHeaders, sample.name);
        Append32(sampleHeaders, sample.start);
        Append32(sampleHeaders, sample.end);
        Append32(sampleHeaders, sample.start);  // no loop: the banks keep none
        Append32(sampleHeaders, sample.end);
        Append32(sampleHeaders, std::uint32_t(sample.rate));
        // Both values are single bytes in the file, the correction a signed one: -120 cents would
        // be stored as -99.
        sampleHeaders.append(char(std::clamp(sample.originalKey, 0, 127)));
        sampleHeaders.append(char(std::clamp(sample.correction, -99, 99)));
        Append16(sampleHeaders, 0);
        Append16(sampleHeaders, MonoSample);
    }
    AppendName(sampleHeaders, "EOS");
    // Fills the closing record to the 46 bytes of a sample header.
    sampleHeaders.append(QByteArray(26, '\0'));

    QByteArray data("pdta", 4);
    data += Chunk("phdr", presets);
    data += Chunk("pbag", presetBags);
    // No modulators are used, so this table and "imod" hold just their closing record.
    data += Chunk("pmod", QByteArray(10, '\0'));
    data += Chunk("pgen", presetGenerators);
    data += Chunk("inst", instrumentHeaders);
    data += Chunk("ibag", instrumentBags);
    data += Chunk("imod", QByteArray(10, '\0'));
    data += Chunk("igen", instrumentGenerators);
    data += Chunk("shdr", sampleHeaders);
    return Chunk("LIST", data);
}

std::expected<void, Error> SoundFontWriter::Finish()
{
    // The tables go first, since the RIFF size below is taken from the finished file's length.
    if (auto written = Write(PresetData()); !written)
        return written;
    const auto patch = [&](qint64 offset, std::uint32_t value) {
        char little[4];
        qToLittleEndian(value, little);
        return file.WriteAt(offset, little, 4);
    };
    // Two bytes a point make this even, so the sample chunk needs no pad byte. 1046 points give
    // 2092.
    const std::uint32_t sampleBytes = pointsStored * 2;
    if (auto patched = patch(sampleDataOffset, sampleBytes); !patched)
        return patched;
    // The list also holds its type "sdta" (4) and the sample chunk's id and size (8), so 2092
    // becomes 2104.
    if (auto patched = patch(sampleListOffset, 4 + 8 + sampleBytes); !patched)
        return patched;
    // The RIFF size leaves out its own id and size field, 8 bytes.
    return patch(4, std::uint32_t(file.Size() - 8));
}
