/*
 * Gathers what is known about the instruments of one bank and formats it as tab-separated lines or
 * JSON. ListBank first reads the directory, then passes over the records for their facts, and
 * stores both with any damage in a BankListing; the formatting functions read nothing from disk.
 * Facts that could not be read stay absent, shown as empty fields or JSON null. The same pitch
 * flag should go to ListBank and to the formatting, since a pitch that was not analysed looks like
 * a record without one.
 */
#include "bank_listing.h"

#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/pcm_directory.h"
#include "bank/record_pitch.h"
#include "bank/sample_records.h"
#include "bank_path.h"
#include "base/folder_path.h"
#include "pitch/note_name.h"
#include "preview/preview_info.h"

#include <QFileInfo>
#include <QJsonArray>

#include <cmath>
#include <expected>
#include <vector>

namespace {

// The rate and data length of each record of `bank` (and its pitch, when
// asked for), read in the pass after its directory, skipping every
// sample's data unless the pitch needs it.
std::expected<void, Error> ReadRecordFacts(OpenedBank& bank, bool pitch, std::vector<RecordFacts>& facts)
{
    const int entryCount = bank.header.entryCount;
    // The facts go into the caller's vector, so those gathered before a failure survive it. One is
    // added per record, in order, which makes facts[k] belong to entry k.
    facts.reserve(entryCount);
    const auto note = [&](EntryIndex index, const SampleRecordHeader& record,
                          BankFile& file) -> std::expected<void, Error> {
        // Only a record read whole counts; one cut inside its data is as unknown as the ones after it.
        if (!pitch) {
            auto skipped = SkipSampleData(file, record, index, entryCount);
            if (skipped)
                facts.push_back({record.rate, record.dataLength, std::nullopt});
            return skipped;
        }
        // Reads the data through to its end as SkipSampleData does, so the pass finds the next
        // header in either case.
        auto analysed = ReadRecordPitch(file, record, index, entryCount);
        if (!analysed)
            return std::unexpected(analysed.error());
        facts.push_back({record.rate, record.dataLength, *analysed});
        return {};
    };
    return ForEachSampleRecord(bank.file, entryCount, note);
}

QString PitchColumn(const RecordFacts& facts)
{
    // "none" stands for a record that was read and has no pitch; a record that was not read gets
    // an empty field in Line instead.
    return facts.pitch ? PitchText(*facts.pitch) : QStringLiteral("none");
}

QString Line(const QString& bankText, const ListedInstrument& instrument, bool pitch)
{
    // Null when the record was not read. Its fields are then left empty rather than left out, so
    // every line keeps the same number of columns.
    const RecordFacts* facts = instrument.facts ? &*instrument.facts : nullptr;
    QStringList fields{bankText,
                       QString::number(instrument.position),
                       QString::number(instrument.sequence),
                       instrument.name,
                       facts ? QString::number(facts->rate) : QString(),
                       facts ? SampleCountText(facts->dataLength) : QString()};
    if (pitch)
        fields.append(facts ? PitchColumn(*facts) : QString());
    // An instrument name cannot break the columns, because CleanEntryName drops tabs along with
    // the other control bytes.
    return fields.join(QLatin1Char('\t'));
}

double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Scales, rounds to a whole number and scales back: 0.876 with 2 decimals goes through 88 to
    // 0.88. Halves go away from zero, so -2.25 with 1 decimal becomes -2.3.
    return std::round(value * scale) / scale;
}

QJsonValue PitchJson(const std::optional<Pitch>& pitch)
{
    if (!pitch)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("note"), pitch->note},
                       {QStringLiteral("name"), NoteName(pitch->note)},
                       {QStringLiteral("cents"), Rounded(pitch->cents, 1)},
                       {QStringLiteral("confidence"), Rounded(pitch->confidence, 2)}};
}

QJsonObject InstrumentJson(const ListedInstrument& instrument, bool pitch)
{
    const RecordFacts* facts = instrument.facts ? &*instrument.facts : nullptr;
    QJsonObject object{
        {QStringLiteral("position"), instrument.position},
        {QStringLiteral("name"), instrument.name},
        {QStringLiteral("sequence"), instrument.sequence},
        {QStringLiteral("rate"), facts ? QJsonValue(facts->rate) : QJsonValue::Null},
        // A half for an odd number of bytes, as the listing lines show it.
        {QStringLiteral("samples"), facts ? QJsonValue(std::max(facts->dataLength, 0) / 2.0) : QJsonValue::Null}};
    // The pitch is null both for a record without one and for a record not read; the rate tells
    // them apart, being null only for the latter.
    if (pitch)
        object.insert(QStringLiteral("pitch"), facts ? PitchJson(facts->pitch) : QJsonValue::Null);
    return object;
}

}  // namespace

QString BankListingHeader(bool pitch)
{
    // The columns must stay in the order in which Line fills its fields.
    return QStringLiteral("bank\tposition\tsequence\tname\trate\tsamples")
        + (pitch ? QStringLiteral("\tpitch") : QString());
}

// The lines say nothing of damage, which remains in the listing for the caller to report.
QStringList BankListingLines(const BankListing& listing, bool pitch)
{
    QStringList lines;
    for (const ListedInstrument& instrument : listing.instruments)
        lines.append(Line(listing.bankText, instrument, pitch));
    return lines;
}

QJsonObject BankListingJson(const BankListing& listing, bool pitch)
{
    QJsonArray instruments;
    for (const ListedInstrument& instrument : listing.instruments)
        instruments.append(InstrumentJson(instrument, pitch));
    QJsonObject object{{QStringLiteral("bank"), listing.bankText},
                       {QStringLiteral("size"), listing.size ? QJsonValue(double(*listing.size)) : QJsonValue::Null},
                       {QStringLiteral("instruments"), instruments}};
    // The object names the bank already; a failure of another file names it.
    if (const std::optional<Error>& damage = listing.damage)
        object.insert(QStringLiteral("error"), damage->where == listing.bankText ? damage->what : damage->text());
    return object;
}

BankListing ListBank(const QString& argument, bool pitch)
{
    BankListing listing;
    // Set first, so that an argument that cannot be split is still named in the listing.
    listing.bankText = argument;
    const auto bank = SplitBankPath(argument);
    if (!bank) {
        listing.damage = bank.error();
        return listing;
    }
    listing.bankText = bank->bankText;
    // The size is the file's length on disk, not the header's value, so it is given even when the
    // bank turns out to be damaged.
    if (const QFileInfo file(PathInFolder(bank->folder, bank->bankText)); file.isFile())
        listing.size = file.size();
    QList<DirectoryEntry> entries;
    std::vector<RecordFacts> facts;
    if (auto opened = OpenBankAtRecords(bank->folder, bank->bankText)) {
        entries = opened->entries;
        // A record that is damaged stops the pass; the records before it keep their facts.
        if (auto read = ReadRecordFacts(*opened, pitch, facts); !read)
            listing.damage = read.error();
    } else {
        // A damaged directory still lists the entries before the damage.
        entries = ReadPcmDirectory(bank->folder, bank->bankText).entries;
        // The error reported is the one from the first walk; the damage found by the second is not
        // used.
        listing.damage = opened.error();
    }
    for (int k = 0; k < entries.size(); ++k) {
        const DirectoryEntry& entry = entries[k];
        listing.instruments.append({k, entry.sequence, entry.name,
                                    k < int(facts.size()) ? std::optional(facts[std::size_t(k)]) : std::nullopt});
    }
    return listing;
}
