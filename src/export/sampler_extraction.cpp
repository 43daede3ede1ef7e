#include "export/sampler_extraction.h"

#include "bank/bank_file.h"
#include "bank/pcm_directory.h"
#include "bank/sample_records.h"
#include "base/folder_path.h"
#include "files/file_failure.h"
#include "files/make_folder.h"
#include "files/whole_file.h"
#include "instrument/instrument_grouping.h"
#include "instrument/key_mapping.h"
#include "instrument/root_choice.h"
#include "pitch/pitch_analysis.h"
#include "sampler/sample_chunk.h"
#include "sampler/sfz_text.h"
#include "sampler/sound_font_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <vector>

QString SfzFolder(const QString& outputFolder, const QString& bankText)
{
    return PathInFolder(outputFolder, bankText);
}

QString SoundFontPath(const QString& outputFolder, const QString& bankText)
{
    return PathInFolder(outputFolder, bankText + QStringLiteral(".sf2"));
}

namespace {

// Points are read in runs of this many, so memory stays bounded whatever a
// sample's length.
constexpr qint64 ChunkPoints = 1 << 18;

using PointsTaker = std::function<std::expected<void, Error>(std::span<const std::int16_t> points)>;

// Reads the record's data strictly forward as host-order points, handing
// each run of them to `take`; an unpaired last byte is read and dropped.
std::expected<void, Error> ReadPoints(BankFile& bank, const SampleRecordHeader& record, const QString& path,
                                      const PointsTaker& take)
{
    thread_local std::vector<char> bytes(ChunkPoints * 2);
    thread_local std::vector<std::int16_t> points(ChunkPoints);
    qint64 remaining = std::max<qint64>(record.dataLength, 0);
    while (remaining > 0) {
        const qint64 count = std::min(remaining, ChunkPoints * 2);
        if (!bank.Read(bytes.data(), count))
            return std::unexpected(DamagedSampleData(bank, path));
        remaining -= count;
        const qsizetype paired = qsizetype(count / 2);
        qFromBigEndian<std::int16_t>(bytes.data(), paired, points.data());
        if (auto taken = take(std::span<const std::int16_t>(points.data(), std::size_t(paired))); !taken)
            return taken;
    }
    return {};
}

// File names that are the same to a file system that ignores letter case
// are told apart with a number, and the characters that no portable name
// holds, nor an SFZ line, become "_".
class FolderNames {
public:
    QString Take(const QString& name, const QString& extension)
    {
        QString base = name;
        for (QChar& c : base) {
            if (QStringLiteral("\\*?<>|=").contains(c) || c.unicode() < 32)
                c = u'_';
        }
        QString candidate = base + extension;
        for (int k = 2; taken.contains(candidate.toCaseFolded()); ++k)
            candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(extension);
        taken.insert(candidate.toCaseFolded());
        return candidate;
    }

private:
    QSet<QString> taken;
};

void Append32(QByteArray& bytes, std::uint32_t value)
{
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

// The plain WAV export's mono 16-bit header, its RIFF holding the sample
// chunk after the data too. Made apart from the export's shared template,
// which another thread may be patching.
QByteArray SamplerWaveHeader(std::uint32_t dataLength, int rate)
{
    QByteArray header("RIFF", 4);
    Append32(header, dataLength + 36 + SampleChunkSize);
    header += "WAVEfmt ";
    Append32(header, 16);
    Append32(header, 1 | (1 << 16));  // PCM, one channel
    Append32(header, std::uint32_t(rate));
    Append32(header, std::uint32_t(rate) * 2);
    Append32(header, 2 | (16 << 16));  // two bytes a point, 16 bits
    header += "data";
    Append32(header, dataLength);
    return header;
}

// The pitch is measured from a sample's first half second at most: a held
// note has settled there (on the analysis's own test tones it finds the
// same key there as over the whole tone, 299 times in 300 or better), and the
// analysis of a long sample would cost many times its writing.
constexpr double MeasuredSeconds = 0.5;

// What a sample hands the analysis: its first points, up to a bound.
class Excerpt {
public:
    explicit Excerpt(int rate) : limit(std::size_t(std::max(rate, 0) * MeasuredSeconds)) {}
    void Take(std::span<const std::int16_t> points)
    {
        const std::size_t taken = std::min(points.size(), limit - this->points.size());
        this->points.insert(this->points.end(), points.begin(), points.begin() + std::ptrdiff_t(taken));
    }
    std::vector<std::int16_t> points;

private:
    std::size_t limit;
};

// A sample whose data is written and whose pitch is being measured on
// another thread; its WAV file waits, unnamed, for its sample chunk.
// A short sample's WAV file is held whole in memory until then, and made in
// one write: the run's thread makes thousands of them in a drum kit.
struct PendingSample {
    EntryIndex index = 0;
    int rate = 0;
    QString path;
    std::optional<WholeFile> file;
    std::optional<QByteArray> held;
    std::future<std::optional<Pitch>> pitch;
    qint64 memory = 0;  // its held file and its excerpt, in bytes
};

// The longest sample data whose WAV file is held in memory.
constexpr qint64 HeldBytes = 64 * 1024;
// The most memory the waiting samples hold; their open files are kept to
// a few per thread of the pool.
constexpr qint64 MostWaitingMemory = 32 << 20;
constexpr int WaitingFilesPerThread = 4;

// What became of one sample of an instrument.
struct SampleOutcome {
    std::optional<SampleRoot> root;
    QString file;     // SFZ: its WAV file's name
    int stored = -1;  // SF2: its number in the SoundFont
};

class SamplerExtraction {
public:
    SamplerExtraction(const QString& bankText, const QString& outputFolder, WriteRun& run, const SamplerScope& scope)
        : bankText(bankText), outputFolder(outputFolder), run(run), scope(scope)
    {
        // One core is left to the reading and writing, which the analysis waits on.
        measures.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    }

    ExtractionResult Run(const QString& pcmFolder, const ProgressNotification& notify);

private:
    std::expected<void, Error> Begin(const QStringList& names);
    std::expected<void, Error> Take(EntryIndex index, const SampleRecordHeader& record, BankFile& bank);
    std::expected<void, Error> TakeForSfz(EntryIndex index, const SampleRecordHeader& record, BankFile& bank);
    std::expected<void, Error> TakeForSoundFont(EntryIndex index, const SampleRecordHeader& record, BankFile& bank);
    // Measures the excerpt's pitch on the pool; at most a few samples per
    // thread wait at a time, the oldest settled first.
    std::expected<void, Error> Measure(PendingSample sample, Excerpt excerpt);
    // The sample's root from its pitch and name; its WAV file completed and
    // named, or its header's root in the SoundFont; its instrument written
    // once it was the last.
    std::expected<void, Error> Settle(PendingSample& sample);
    // Settles the oldest waiting sample; after a failure, the samples behind
    // it are dropped, as an export stops at a file it cannot write.
    std::expected<void, Error> SettleOldest();
    std::expected<void, Error> SettleAll();
    // Appends the sample chunk to its WAV file and names it.
    std::expected<void, Error> CompleteWave(PendingSample& sample, const QByteArray& chunk);
    // The samples of the instrument its file can play.
    QList<EntryIndex> Playable(const InstrumentGroup& group) const;
    // The map of an instrument's `samples` once all are read.
    KeyMap MapOf(const QList<EntryIndex>& samples) const;
    std::expected<void, Error> WriteSfz(qsizetype group);
    std::expected<void, Error> FinishSoundFont();
    // Names each instrument not written, after what ended the bank.
    void NameUnwritten();

    QString bankText;
    QString outputFolder;
    WriteRun& run;
    const SamplerScope& scope;
    ExtractionResult result;
    QStringList entryNames;
    QList<InstrumentGroup> groups;
    // The group of each entry used, and its place in it.
    QHash<EntryIndex, std::pair<qsizetype, qsizetype>> places;
    QHash<EntryIndex, SampleOutcome> outcomes;
    QHash<qsizetype, int> samplesLeft;  // of each group
    QSet<qsizetype> written;            // the groups whose instrument is written
    FolderNames folderNames;
    QString sfzFolder;
    std::optional<WholeFile> soundFontFile;
    std::optional<SoundFontWriter> soundFont;
    // A write into the SoundFont failed: it is never finished nor named.
    bool soundFontBroken = false;
    std::deque<PendingSample> pending;
    qint64 waitingMemory = 0;
    int waitingFiles = 0;
    bool settlingFailed = false;
    // Declared last, so its threads end before what they fill goes.
    QThreadPool measures;
};

std::expected<void, Error> SamplerExtraction::Begin(const QStringList& names)
{
    entryNames = names;
    const QString unnamed = QFileInfo(bankText).completeBaseName();
    std::optional<QList<EntryIndex>> only;
    if (scope.entries)
        only = QList<EntryIndex>(scope.entries->begin(), scope.entries->end());
    if (scope.oneInstrument) {
        const InstrumentGroup group = OneInstrument(names, only.value_or(QList<EntryIndex>()), unnamed);
        if (!group.entries.isEmpty())
            groups.append(group);
    } else {
        groups = GroupInstruments(names, unnamed, only);
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        samplesLeft[g] = int(groups[g].entries.size());
        for (qsizetype k = 0; k < groups[g].entries.size(); ++k)
            places[groups[g].entries[k]] = {g, k};
    }
    if (groups.isEmpty())
        return {};
    if (scope.format == SampleFormat::Sfz) {
        sfzFolder = SfzFolder(outputFolder, bankText);
        return MakeFolder(sfzFolder, QStringLiteral("the instruments' folder"), run.Files());
    }
    const QString path = SoundFontPath(outputFolder, bankText);
    auto file = run.Create(path);
    if (!file)
        return std::unexpected(file.error());
    soundFontFile.emplace(std::move(*file));
    soundFont.emplace(*soundFontFile, path, QFileInfo(bankText).completeBaseName());
    return soundFont->Begin();
}

std::expected<void, Error> SamplerExtraction::Take(EntryIndex index, const SampleRecordHeader& record, BankFile& bank)
{
    const auto place = places.constFind(index);
    if (place == places.cend())
        return SkipSampleData(bank, record, int(index), int(entryNames.size()));
    return scope.format == SampleFormat::Sfz ? TakeForSfz(index, record, bank) : TakeForSoundFont(index, record, bank);
}

std::expected<void, Error> SamplerExtraction::Measure(PendingSample sample, Excerpt excerpt)
{
    auto promise = std::make_shared<std::promise<std::optional<Pitch>>>();
    sample.pitch = promise->get_future();
    sample.memory = qint64(excerpt.points.size()) * 2 + (sample.held ? sample.held->capacity() : 0);
    waitingMemory += sample.memory;
    waitingFiles += sample.file ? 1 : 0;
    measures.start([promise, points = std::move(excerpt.points), rate = sample.rate] {
        promise->set_value(AnalysePitch(points, rate));
    });
    pending.push_back(std::move(sample));
    // Short samples may run far ahead of their analysis, so the reading
    // waits for it only when memory or open files would grow past a bound.
    const int mostFiles = measures.maxThreadCount() * WaitingFilesPerThread;
    while (!pending.empty() && (waitingFiles > mostFiles || waitingMemory > MostWaitingMemory)) {
        if (auto settled = SettleOldest(); !settled)
            return settled;
    }
    return {};
}

std::expected<void, Error> SamplerExtraction::SettleOldest()
{
    auto settled = Settle(pending.front());
    waitingMemory -= pending.front().memory;
    waitingFiles -= pending.front().file ? 1 : 0;
    pending.pop_front();
    if (!settled) {
        settlingFailed = true;
        pending.clear();
        waitingMemory = 0;
        waitingFiles = 0;
    }
    return settled;
}

std::expected<void, Error> SamplerExtraction::CompleteWave(PendingSample& sample, const QByteArray& chunk)
{
    if (sample.held) {
        sample.held->append(chunk);
        auto file = run.Create(sample.path);
        if (!file)
            return std::unexpected(file.error());
        if (auto written = file->Write(sample.held->constData(), sample.held->size()); !written)
            return written;
        return file->Commit();
    }
    if (auto written = sample.file->Write(chunk.constData(), chunk.size()); !written)
        return written;
    return sample.file->Commit();
}

std::expected<void, Error> SamplerExtraction::Settle(PendingSample& sample)
{
    const auto [group, place] = places.value(sample.index);
    const auto root = ChooseRoot(sample.pitch.get(), groups[group].nameNotes[place]);
    SampleOutcome& outcome = outcomes[sample.index];
    outcome.root = root;
    const SampleRoot told = root.value_or(SampleRoot{});
    if (sample.file || sample.held) {
        if (auto completed = CompleteWave(sample, SampleChunk(sample.rate, told)); !completed)
            return completed;
        ++result.filesWritten;
        result.written.append(sample.path);
    } else {
        soundFont->SetSampleRoot(outcome.stored, told.note, int(std::lround(-told.cents)));
    }
    if (--samplesLeft[group] == 0 && scope.format == SampleFormat::Sfz)
        return WriteSfz(group);
    return {};
}

std::expected<void, Error> SamplerExtraction::SettleAll()
{
    while (!settlingFailed && !pending.empty()) {
        if (auto settled = SettleOldest(); !settled)
            return settled;
    }
    return {};
}

std::expected<void, Error> SamplerExtraction::TakeForSfz(EntryIndex index, const SampleRecordHeader& record,
                                                         BankFile& bank)
{
    const QString name = folderNames.Take(entryNames[index], QStringLiteral(".wav"));
    const QString path = PathInFolder(sfzFolder, name);
    const qint64 paired = std::max<qint64>(record.dataLength, 0) & ~qint64(1);
    const QByteArray header = SamplerWaveHeader(std::uint32_t(paired), record.rate);

    PendingSample sample{index, record.rate, path, std::nullopt, std::nullopt, {}};
    if (paired <= HeldBytes) {
        sample.held.emplace(header);
        sample.held->reserve(header.size() + paired + SampleChunkSize);
    } else {
        auto file = run.Create(path);
        if (!file)
            return std::unexpected(file.error());
        sample.file.emplace(std::move(*file));
        if (auto written = sample.file->Write(header.constData(), header.size()); !written)
            return written;
    }
    const auto append = [&](const char* bytes, qint64 count) -> std::expected<void, Error> {
        if (sample.held) {
            sample.held->append(bytes, count);
            return {};
        }
        return sample.file->Write(bytes, count);
    };
    Excerpt excerpt(record.rate);
    auto read = ReadPoints(bank, record, path, [&](std::span<const std::int16_t> points) {
        excerpt.Take(points);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            return append(reinterpret_cast<const char*>(points.data()), qint64(points.size()) * 2);
        std::vector<std::int16_t> little(points.size());
        qToLittleEndian<std::int16_t>(points.data(), qsizetype(points.size()), little.data());
        return append(reinterpret_cast<const char*>(little.data()), qint64(little.size()) * 2);
    });
    if (!read)
        return read;
    outcomes[index].file = name;
    return Measure(std::move(sample), std::move(excerpt));
}

std::expected<void, Error> SamplerExtraction::TakeForSoundFont(EntryIndex index, const SampleRecordHeader& record,
                                                               BankFile& bank)
{
    // A SoundFont sample needs a rate and a point to play; such a sample
    // is left out with the reason, as a format refuses a rate, and its
    // instrument goes on without it.
    const QString path = SoundFontPath(outputFolder, bankText);
    std::optional<QString> refusal;
    if (record.rate == 0)
        refusal = QStringLiteral("a SoundFont cannot hold a sample rate of 0 Hz");
    else if (record.dataLength < 2)
        refusal = QStringLiteral("a SoundFont cannot hold a sample without sound");
    if (refusal) {
        auto skipped = SkipSampleData(bank, record, int(index), int(entryNames.size()));
        if (!skipped)
            return skipped;
        result.skipped.append(Error{QDir::toNativeSeparators(path),
                                    QStringLiteral("\"%1\" is left out: %2").arg(entryNames[index], *refusal)});
        --samplesLeft[places.value(index).first];
        return {};
    }
    Excerpt excerpt(record.rate);
    auto read = ReadPoints(bank, record, path, [&](std::span<const std::int16_t> points) {
        excerpt.Take(points);
        auto added = soundFont->AddSamplePoints(points);
        soundFontBroken = soundFontBroken || !added;
        return added;
    });
    if (!read) {
        soundFont->DropSample();
        return read;
    }
    // Its root goes into its header once measured.
    const auto stored = soundFont->EndSample(entryNames[index], record.rate, 60, 0);
    if (!stored) {
        soundFontBroken = true;
        return std::unexpected(stored.error());
    }
    outcomes[index].stored = *stored;
    return Measure(PendingSample{index, record.rate, {}, std::nullopt, std::nullopt, {}}, std::move(excerpt));
}

QList<EntryIndex> SamplerExtraction::Playable(const InstrumentGroup& group) const
{
    QList<EntryIndex> playable;
    for (const EntryIndex index : group.entries) {
        if (scope.format == SampleFormat::Sfz || outcomes.value(index).stored >= 0)
            playable.append(index);
    }
    return playable;
}

KeyMap SamplerExtraction::MapOf(const QList<EntryIndex>& samples) const
{
    QList<std::optional<SampleRoot>> roots;
    for (const EntryIndex index : samples)
        roots.append(outcomes.value(index).root);
    return MapKeys(roots);
}

std::expected<void, Error> SamplerExtraction::WriteSfz(qsizetype index)
{
    const InstrumentGroup& group = groups[index];
    const QList<EntryIndex> samples = Playable(group);
    const KeyMap map = MapOf(samples);
    QList<SfzRegion> regions;
    for (const KeyZone& zone : map.zones)
        regions.append(SfzRegion{outcomes.value(samples[zone.sample]).file, zone});
    QStringList unmapped;
    for (const int sample : map.unmapped)
        unmapped.append(outcomes.value(samples[sample]).file);
    const QString path = PathInFolder(sfzFolder, folderNames.Take(group.name, QStringLiteral(".sfz")));
    const QByteArray text = SfzText(group.name, bankText, regions, unmapped);
    auto file = run.Create(path);
    if (!file)
        return std::unexpected(file.error());
    if (auto written = file->Write(text.constData(), text.size()); !written)
        return written;
    if (auto committed = file->Commit(); !committed)
        return committed;
    ++result.filesWritten;
    result.written.append(path);
    written.insert(index);
    return {};
}

std::expected<void, Error> SamplerExtraction::FinishSoundFont()
{
    if (soundFontBroken)
        return {};
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (samplesLeft[g] != 0)
            continue;
        const QList<EntryIndex> samples = Playable(groups[g]);
        // Each of its samples was named as left out.
        if (samples.isEmpty()) {
            written.insert(g);
            continue;
        }
        const KeyMap map = MapOf(samples);
        QList<SoundFontZone> zones;
        for (const KeyZone& zone : map.zones) {
            // A drum plays at its own speed on its key, whatever its sample says.
            const int rootKey = map.drumKit ? zone.keyCenter : -1;
            zones.append(
                SoundFontZone{outcomes.value(samples[zone.sample]).stored, zone.lowKey, zone.highKey, rootKey});
        }
        soundFont->AddInstrument(groups[g].name, zones);
        written.insert(g);
    }
    if (soundFont->Instruments() == 0) {
        written.clear();
        return {};
    }
    if (auto finished = soundFont->Finish(); !finished) {
        written.clear();
        return finished;
    }
    if (auto committed = soundFontFile->Commit(); !committed) {
        written.clear();
        return committed;
    }
    ++result.filesWritten;
    result.written.append(SoundFontPath(outputFolder, bankText));
    return {};
}

void SamplerExtraction::NameUnwritten()
{
    const QString where = scope.format == SampleFormat::Sfz
        ? QDir::toNativeSeparators(sfzFolder)
        : QDir::toNativeSeparators(SoundFontPath(outputFolder, bankText));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (written.contains(g))
            continue;
        result.skipped.append(Error{where,
                                    QStringLiteral("the instrument \"%1\" is not written: the bank's "
                                                   "export ended before it was whole")
                                        .arg(groups[g].name)});
    }
}

ExtractionResult SamplerExtraction::Run(const QString& pcmFolder, const ProgressNotification& notify)
{
    const auto fail = [&](const Error& error) {
        result.failure = error;
        return result;
    };
    if (auto folder = MakeOutputFolder(outputFolder, run.Files()); !folder)
        return fail(folder.error());
    auto opened = OpenBankAtRecords(pcmFolder, bankText);
    if (!opened)
        return fail(opened.error());
    const int entryCount = opened->header.entryCount;
    QStringList names;
    for (const DirectoryEntry& entry : opened->entries)
        names.append(entry.name);
    if (auto begun = Begin(names); !begun)
        return fail(begun.error());

    const int count = int(places.size());
    int reached = 0;
    const auto before = [&](EntryIndex index) {
        if (!places.contains(index))
            return;
        ++result.samplesStarted;
        if (notify)
            notify(bankText, ++reached, count);
    };
    const auto take = [&](EntryIndex index, const SampleRecordHeader& record, BankFile& bank) {
        return Take(index, record, bank);
    };
    EntryIndex last = -1;
    for (auto place = places.cbegin(); place != places.cend(); ++place)
        last = std::max(last, place.key());
    auto pass = ForEachSampleRecord(opened->file, entryCount, take, before, int(last + 1));
    // The samples read whole before a failure still count.
    if (auto settled = SettleAll(); !settled && pass)
        pass = settled;
    if (soundFont) {
        if (auto finished = FinishSoundFont(); !finished && pass)
            pass = std::unexpected(finished.error());
    }
    if (!pass) {
        NameUnwritten();
        return fail(pass.error());
    }
    return result;
}

}  // namespace

ExtractionResult ExtractPcmToSampler(const QString& pcmFolder, const QString& bankText, const QString& outputFolder,
                                     WriteRun& run, const SamplerScope& scope, const ProgressNotification& notify)
{
    return SamplerExtraction(bankText, outputFolder, run, scope).Run(pcmFolder, notify);
}
