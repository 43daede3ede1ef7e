#include "bank_listing.h"

#include "bank_path.h"
#include "bank/bank_file.h"
#include "bank/bank_reader.h"
#include "bank/pcm_directory.h"
#include "bank/sample_records.h"
#include "preview/preview_info.h"

#include <expected>
#include <vector>

namespace {

struct RecordFacts {
    int rate = 0;
    std::int32_t dataLength = 0;
};

// The rate and data length of each record, read in a second pass that skips
// the directory the catalogue has already read and every sample's data.
std::expected<void, Error> ReadRecordFacts(const QString& folder, const QString& bankText,
                                           std::vector<RecordFacts>& facts)
{
    auto bank = OpenBankAtRecords(folder, bankText);
    if (!bank)
        return std::unexpected(bank.error());
    const int entryCount = bank->header.entryCount;
    facts.reserve(entryCount);
    const auto note = [&](EntryIndex index, const SampleRecordHeader& record,
                          BankFile& file) -> std::expected<void, Error> {
        // Only a record read whole counts; one cut inside its data is as unknown as the ones after it.
        auto skipped = SkipSampleData(file, record, index, entryCount);
        if (skipped)
            facts.push_back({record.rate, record.dataLength});
        return skipped;
    };
    return ForEachSampleRecord(bank->file, entryCount, note);
}

QString Line(const QString& bankText, int position, const DirectoryEntry& entry, const RecordFacts* facts)
{
    const QString rate = facts ? QString::number(facts->rate) : QString();
    const QString samples = facts ? SampleCountText(facts->dataLength) : QString();
    return QStringList{bankText, QString::number(position), QString::number(entry.sequence), entry.name, rate, samples}
        .join(QLatin1Char('\t'));
}

} // namespace

QString BankListingHeader()
{
    return QStringLiteral("bank\tposition\tsequence\tname\trate\tsamples");
}

BankListing ListBank(const QString& argument)
{
    BankListing listing;
    const auto bank = SplitBankPath(argument);
    if (!bank) {
        listing.damage = bank.error();
        return listing;
    }
    const PcmDirectory directory = ReadPcmDirectory(bank->folder, bank->bankText);
    listing.damage = directory.damage;
    std::vector<RecordFacts> facts;
    if (!directory.damage) {
        // A record that is damaged stops the pass; the records before it keep their facts.
        if (auto read = ReadRecordFacts(bank->folder, bank->bankText, facts); !read)
            listing.damage = read.error();
    }
    for (int k = 0; k < directory.entries.size(); ++k)
        listing.lines.append(Line(bank->bankText, k, directory.entries[k],
                                  k < int(facts.size()) ? &facts[k] : nullptr));
    return listing;
}
