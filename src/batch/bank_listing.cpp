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

// The rate and data length of each record of `bank`, read in the pass
// after its directory, skipping every sample's data.
std::expected<void, Error> ReadRecordFacts(OpenedBank& bank, std::vector<RecordFacts>& facts)
{
    const int entryCount = bank.header.entryCount;
    facts.reserve(entryCount);
    const auto note = [&](EntryIndex index, const SampleRecordHeader& record,
                          BankFile& file) -> std::expected<void, Error> {
        // Only a record read whole counts; one cut inside its data is as unknown as the ones after it.
        auto skipped = SkipSampleData(file, record, index, entryCount);
        if (skipped)
            facts.push_back({record.rate, record.dataLength});
        return skipped;
    };
    return ForEachSampleRecord(bank.file, entryCount, note);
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
    QList<DirectoryEntry> entries;
    std::vector<RecordFacts> facts;
    if (auto opened = OpenBankAtRecords(bank->folder, bank->bankText)) {
        entries = opened->entries;
        // A record that is damaged stops the pass; the records before it keep their facts.
        if (auto read = ReadRecordFacts(*opened, facts); !read)
            listing.damage = read.error();
    } else {
        // A damaged directory still lists the entries before the damage.
        entries = ReadPcmDirectory(bank->folder, bank->bankText).entries;
        listing.damage = opened.error();
    }
    for (int k = 0; k < entries.size(); ++k)
        listing.lines.append(Line(bank->bankText, k, entries[k],
                                  k < int(facts.size()) ? &facts[k] : nullptr));
    return listing;
}
