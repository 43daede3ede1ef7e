#include "preview/preview_session.h"

#include "bank/listed_bank.h"
#include "base/folder_path.h"
#include "files/durability.h"
#include "files/failure_reason.h"
#include "files/file_handle.h"
#include "files/make_folder.h"
#include "files/write_run.h"
#include "preview/folder_files.h"
#include "preview/preview_cache.h"
#include "preview/wave_pitch.h"
#include "wave/wave_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <utility>

namespace {

// The cache is the user's alone, as the folders it lives in are.
constexpr mode_t PrivateFolderMode = 0700;
// "pa1x" is the program's own name inside the user's folder, and so is
// "drag" inside that: what stands there and is not a folder is not followed.
constexpr int CacheOwnNames = 1;
constexpr int DragOwnNames = 2;
// A conversion must leave at least this part of the temporary folder's
// file system free: it is memory, shared with every other program.
constexpr qint64 KeptFreeShare = 4;

QString UniqueName(const QString& name, const QSet<QString>& taken, SampleFormat format)
{
    if (!taken.contains(name))
        return name;
    const QString extension = FormatExtension(format);
    const QString stem = name.chopped(extension.size());
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(number), extension);
        if (!taken.contains(candidate))
            return candidate;
    }
}

Error FolderFailure(const QString& path, SystemError failure)
{
    return Error{QDir::toNativeSeparators(QDir::cleanPath(path)),
                 QStringLiteral("the folder cannot be created: ") + FileFailureReason(failure.number)};
}

// The failures of a runtime folder that is gone, read-only or not the
// user's, as against one that is only full for now.
bool RuntimeFolderUnusable(int errorNumber)
{
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS || errorNumber == ENOENT
        || errorNumber == ENOTDIR;
}

}  // namespace

PreviewSession::PreviewSession(const QString& temporaryFolder, const QString& cacheFolder, FileSystem& files,
                               const SoundEncoding* encoding)
    : files(files), encoding(encoding), temporaryFolder(temporaryFolder), memoryClaim(temporaryFolder, files),
      diskClaim(cacheFolder, files), folder(memoryClaim.Folder()), diskFolder(diskClaim.Folder()),
      memoryUsable(!folder.isEmpty()), waitForConversion([](QThread& worker) { worker.wait(); })
{
    if (!memoryUsable && !diskFolder.isEmpty())
        notice = QStringLiteral("There is no runtime folder to convert previews into, so they are converted into %1 "
                                "on disk instead.")
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(diskFolder)));
    else if (!memoryUsable)
        notice = QStringLiteral("There is no runtime folder or cache folder to convert previews into.");
    // Files left by a run that did not end cleanly go before anything is cached.
    Empty();
}

PreviewSession::~PreviewSession()
{
    GiveUp(false);
}

void PreviewSession::WaitForConversionsWith(ConversionWait wait)
{
    waitForConversion = std::move(wait);
}

const QString& PreviewSession::Primary() const
{
    return Primary(memoryUsable);
}

const QString& PreviewSession::Primary(bool memory) const
{
    return memory ? folder : diskFolder;
}

QString PreviewSession::DragFolder() const
{
    return DragFolder(Holding());
}

QString PreviewSession::DragFolder(const CacheHolding& holding) const
{
    if (Primary(holding.memoryUsable).isEmpty())
        return {};
    return (holding.bank >= 0 ? holding.folder : Primary(holding.memoryUsable)) + QStringLiteral("drag/");
}

std::optional<QString> PreviewSession::TakeNotice()
{
    // Told once; the first conversion asked for is its moment, whether it
    // succeeds or not, so a refused one does not leave it for a later click.
    if (!conversionAsked)
        return std::nullopt;
    return std::exchange(notice, std::nullopt);
}

QList<Error> PreviewSession::UseBanks(const QString& newPcmFolder, const QStringList& newPcmFiles)
{
    // The conversion reads the bank list, and its files are named for the old one.
    GiveUp(false);
    pcmFolder = newPcmFolder;
    pcmFiles = newPcmFiles;
    info.pcmIndex = -1;
    info.entriesKnown = 0;
    pitches.clear();
    return Empty();
}

QList<Error> PreviewSession::Empty()
{
    GiveUp(false);
    cachedBank = -1;
    QList<Error> failures;
    for (const QString& cache : {folder, diskFolder}) {
        failures.append(DeleteFilesIn(cache, CacheOwnNames, files));
        // Dragged files are copies of cached ones and go with them.
        if (!cache.isEmpty())
            failures.append(DeleteFilesIn(cache + QStringLiteral("drag/"), DragOwnNames, files));
    }
    return failures;
}

void PreviewSession::Release()
{
    (void)Empty();
    memoryClaim.Release();
    diskClaim.Release();
    folder.clear();
    diskFolder.clear();
    memoryUsable = false;
}

std::optional<PreviewTarget> PreviewSession::Target(int line, const InstrumentView& view,
                                                    const Catalogue& catalogue) const
{
    // Without a temporary folder or a cache folder there is nowhere to convert to.
    if (Primary().isEmpty())
        return std::nullopt;
    const std::optional<ResolvedLine> resolved = view.ResolveLine(line, catalogue);
    if (!resolved || !ListsBank(resolved->pcmIndex))
        return std::nullopt;
    return PreviewTarget{resolved->pcmIndex, resolved->entryIndex, resolved->catalogueIndex, view.CurrentKind()};
}

QString PreviewSession::CacheFile(const PreviewTarget& target) const
{
    return CacheFile(target.pcmIndex, target.entry);
}

QString PreviewSession::CacheFile(int pcmIndex, EntryIndex entry) const
{
    return CacheFile(Holding(), pcmIndex, entry);
}

QString PreviewSession::CacheFile(const CacheHolding& holding, int pcmIndex, EntryIndex entry) const
{
    return PreviewCacheFile(pcmIndex == holding.bank ? holding.folder : Primary(holding.memoryUsable), pcmIndex, entry);
}

bool PreviewSession::HasCacheFile(int pcmIndex, EntryIndex entry) const
{
    return HasCacheFile(Holding(), pcmIndex, entry);
}

// Only the bank the cache holds has files: whatever another bank left
// behind (a file that could not be deleted) is converted afresh.
bool PreviewSession::HasCacheFile(const CacheHolding& holding, int pcmIndex, EntryIndex entry) const
{
    return pcmIndex == holding.bank && QFileInfo(CacheFile(holding, pcmIndex, entry)).isFile();
}

bool PreviewSession::Ready(const PreviewTarget& target) const
{
    return HasCacheFile(target.pcmIndex, target.entry);
}

bool PreviewSession::NeedsConversion(const PreviewTarget& target, const Catalogue& catalogue) const
{
    if (!Ready(target))
        return true;
    if (target.kind == InstrumentView::Kind::PerBank)
        return !info.Describes(target.pcmIndex, target.entry);
    return catalogue.Record(target.catalogueIndex).rate == 0;
}

std::optional<PreviewAnswer> PreviewSession::Preview(int line, const InstrumentView& view, Catalogue& catalogue,
                                                     bool recordInCatalogue)
{
    if (Primary().isEmpty()) {
        // A click on an instrument asks for a conversion even with nowhere
        // to convert to: TakeNotice tells why there is none.
        const std::optional<ResolvedLine> resolved = view.ResolveLine(line, catalogue);
        conversionAsked = conversionAsked || (resolved && ListsBank(resolved->pcmIndex));
        return std::nullopt;
    }
    const std::optional<PreviewTarget> target = Target(line, view, catalogue);
    if (!target)
        return std::nullopt;
    PreviewAnswer answer;
    answer.target = *target;
    if (NeedsConversion(*target, catalogue)) {
        answer.converted = true;
        const auto conversion = ConvertWaiting(target->pcmIndex, recordInCatalogue ? &catalogue : nullptr);
        if (conversion->given) {
            answer.superseded = true;
            return answer;
        }
        answer.notice = TakeNotice();
        // An instrument before the damage previews as in a good bank; the
        // damage is told whenever an instrument it keeps from being
        // previewed is asked for, so no click ends in empty labels without a word.
        if (!conversion->result && !info.Describes(target->pcmIndex, target->entry))
            answer.damage = conversion->result.error();
    }
    answer.bank = BankText(target->pcmIndex);
    answer.sequence = QString::number(target->entry);
    answer.labels = Statistics(*target, catalogue);
    if (Ready(*target))
        answer.cacheFile = CacheFile(*target);
    return answer;
}

std::expected<std::optional<Pitch>, Error> PreviewSession::PitchOf(const PreviewTarget& target)
{
    const std::pair<int, EntryIndex> key{target.pcmIndex, target.entry};
    if (const auto known = pitches.constFind(key); known != pitches.cend())
        return *known;
    if (!Ready(target))
        return std::unexpected(Error{BankText(target.pcmIndex), QStringLiteral("the instrument is not converted")});
    const auto pitch = ReadWavePitch(CacheFile(target));
    if (pitch)
        pitches.insert(key, *pitch);
    return pitch;
}

std::expected<void, Error> PreviewSession::Convert(int pcmIndex, Catalogue* catalogue)
{
    return ConvertWaiting(pcmIndex, catalogue)->result;
}

std::shared_ptr<PreviewSession::Conversion> PreviewSession::ConvertWaiting(int pcmIndex, Catalogue* catalogue)
{
    Settle();
    conversionAsked = true;
    const auto conversion = PrepareConversion(pcmIndex, info, catalogue);
    if (!conversion->result)
        return conversion;
    conversion->worker.reset(QThread::create(
        [this, work = conversion.get(), memory = memoryUsable] { RunConversion(*work, memory, work->stop); }));
    running = conversion;
    conversion->worker->start();
    waitForConversion(*conversion->worker);
    // Unless what ran during the wait has settled it already.
    if (running == conversion)
        Settle();
    return conversion;
}

std::shared_ptr<PreviewSession::Conversion>
PreviewSession::PrepareConversion(int pcmIndex, const PreviewInfo& statistics, Catalogue* catalogue) const
{
    auto conversion = std::make_shared<Conversion>();
    conversion->pcmIndex = pcmIndex;
    if (!ListsBank(pcmIndex)) {
        conversion->result = std::unexpected(Error{{}, QStringLiteral("bank %1 is not listed").arg(pcmIndex + 1)});
        return conversion;
    }
    if (Primary().isEmpty()) {
        conversion->result = std::unexpected(Error{{}, QStringLiteral("there is no temporary folder to convert into")});
        return conversion;
    }
    conversion->bankFile = pcmFiles[pcmIndex];
    conversion->statistics = statistics;
    conversion->catalogue = catalogue;
    if (catalogue)
        conversion->records = *catalogue;
    return conversion;
}

// Every cache file goes first, the other banks' and the ones this bank's
// conversion writes anew, so the free space measured is what this bank may
// use; what cannot be deleted now goes at the next emptying, and the
// measure counts it as taken. It touches files and its own copies alone:
// the bank list it reads changes only once the conversion has ended.
void PreviewSession::RunConversion(Conversion& conversion, bool memory, const std::atomic<bool>& stop) const
{
    DeleteCacheFiles(folder);
    DeleteCacheFiles(diskFolder);
    auto target = FolderFor(conversion.pcmIndex, memory);
    if (!target) {
        conversion.result = std::unexpected(target.error());
        return;
    }
    auto made = MakeOwnFolder(files, *target, CacheOwnNames, PrivateFolderMode);
    // A runtime folder the user cannot write in leaves the disk to hold the
    // cache from now on, as if there were none; a full one is told as such.
    if (!made && *target == folder && !diskFolder.isEmpty() && RuntimeFolderUnusable(made.error().number)) {
        memory = false;
        conversion.memoryRefused = true;
        conversion.notice =
            QStringLiteral("The runtime folder %1 cannot hold previews (%2), so they are converted into "
                           "%3 on disk instead.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(temporaryFolder)), FileFailureReason(made.error().number),
                     QDir::toNativeSeparators(QDir::cleanPath(diskFolder)));
        target = FolderFor(conversion.pcmIndex, memory);
        if (!target) {
            conversion.result = std::unexpected(target.error());
            return;
        }
        made = MakeOwnFolder(files, *target, CacheOwnNames, PrivateFolderMode);
    }
    conversion.folder = *target;
    if (!made) {
        conversion.result = std::unexpected(FolderFailure(*target, made.error()));
        return;
    }
    const auto converted =
        ExtractPcmPreview(pcmFolder, conversion.bankFile, conversion.pcmIndex, conversion.folder, conversion.statistics,
                          conversion.records ? &*conversion.records : nullptr, files, &stop);
    if (!converted)
        conversion.result =
            std::unexpected(ListedBankFailure(pcmFolder, conversion.bankFile, converted.error(), files));
}

void PreviewSession::Settle()
{
    if (!running)
        return;
    const std::shared_ptr<Conversion> conversion = std::exchange(running, nullptr);
    conversion->worker->wait();
    Apply(*conversion, &info);
}

// The conversion stops at its next sample; the rest of the one it is
// writing is waited for as any conversion is, and it still counts as
// running meanwhile, so nothing else starts on the cache.
void PreviewSession::GiveUp(bool waitAnswering)
{
    if (running)
        running->given = true;
    StopWork(running, waitAnswering);
    // A drag given up is left unapplied; the drag that waits for it finds it gone.
    StopWork(dragging, waitAnswering);
}

template <typename Running>
void PreviewSession::StopWork(std::shared_ptr<Running>& slot, bool waitAnswering)
{
    const std::shared_ptr<Running> work = slot;
    if (!work)
        return;
    work->stop = true;
    if (waitAnswering)
        waitForConversion(*work->worker);
    work->worker->wait();
    if (slot == work)
        slot = nullptr;
}

void PreviewSession::StopConverting()
{
    GiveUp(true);
}

// The cache holds the bank's files from here on, those before a failure too.
void PreviewSession::Apply(Conversion& conversion, PreviewInfo* statistics)
{
    if (conversion.memoryRefused) {
        memoryUsable = false;
        notice = std::move(conversion.notice);
    }
    // Without a cache that could take the bank, the one it had stays named.
    if (!conversion.folder.isEmpty()) {
        cachedBank = conversion.pcmIndex;
        cachedFolder = conversion.folder;
        // The bank was read afresh, and its pitches are analysed afresh with it.
        pitches.clear();
    }
    if (statistics)
        *statistics = std::move(conversion.statistics);
    if (!conversion.catalogue || !conversion.records)
        return;
    const Catalogue& recorded = *conversion.records;
    for (int index = recorded.FirstIndexOfBank(conversion.pcmIndex);
         index > 0 && index <= recorded.Count() && recorded.Record(index).pcmIndex == conversion.pcmIndex; ++index) {
        InstrumentRecord& record = conversion.catalogue->Record(index);
        record.sampleCount = recorded.Record(index).sampleCount;
        record.rate = recorded.Record(index).rate;
    }
}

// A bank's WAV files take about as many bytes as the bank. When the free
// space of memory cannot be measured, the disk is the safe choice; a cache
// without a fallback (the disk, or memory without a disk) is refused only
// when it is known to lack room, since its writes tell a full disk on
// their own.
std::expected<QString, Error> PreviewSession::FolderFor(int pcmIndex, bool memory) const
{
    const qint64 bankSize = QFileInfo(PathInFolder(pcmFolder, pcmFiles[pcmIndex])).size();
    const QString memoryName = QDir::toNativeSeparators(QDir::cleanPath(folder));
    QString where;
    if (memory && diskFolder.isEmpty()) {
        if (Room(temporaryFolder, bankSize) != false)
            return folder;
        where = QStringLiteral("the runtime folder %1 can spare").arg(memoryName);
    } else {
        if (memory && Room(temporaryFolder, bankSize) == true)
            return folder;
        if (Room(diskFolder, bankSize) != false)
            return diskFolder;
        const QString disk = QDir::toNativeSeparators(QDir::cleanPath(diskFolder));
        where = memory ? QStringLiteral("the runtime folder %1 or the cache folder %2 can spare").arg(memoryName, disk)
                       : QStringLiteral("the cache folder %1 can spare").arg(disk);
    }
    return std::unexpected(Error{pcmFiles[pcmIndex],
                                 QStringLiteral("its preview files need %1 bytes, more than %2 (a quarter of a disk is "
                                                "kept free)")
                                     .arg(QString::number(bankSize), where)});
}

// Whether `bytes` more leave a quarter of the file system that holds
// `path`, or the nearest folder above it that exists, free; no value when
// that cannot be measured.
std::optional<bool> PreviewSession::Room(const QString& path, qint64 bytes) const
{
    QString existing = QDir::cleanPath(path);
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).path();
    const auto opened = files.OpenFolder(QFile::encodeName(existing));
    if (!opened)
        return std::nullopt;
    const FileHandle handle(files, *opened);
    const auto space = files.FreeSpace(handle.Descriptor());
    if (!space)
        return std::nullopt;
    return space->free - bytes >= space->size / KeptFreeShare;
}

std::expected<void, Error> PreviewSession::MakeFolder(const QString& path, int ownNames) const
{
    if (auto made = MakeOwnFolder(files, path, ownNames, PrivateFolderMode); !made)
        return std::unexpected(FolderFailure(path, made.error()));
    return {};
}

void PreviewSession::DeleteCacheFiles(const QString& cache) const
{
    (void)DeleteFilesIn(
        cache, CacheOwnNames, [](const QByteArray& name) { return CacheFileBank(name).has_value(); }, files);
}

std::optional<WaveLabels> PreviewSession::Statistics(const PreviewTarget& target, const Catalogue& catalogue) const
{
    if (!Ready(target))
        return std::nullopt;
    if (target.kind != InstrumentView::Kind::PerBank)
        return CatalogueWaveLabels(catalogue.Record(target.catalogueIndex));
    // A conversion that stopped early knows nothing of the later entries,
    // even where an earlier one left their files.
    if (!info.Describes(target.pcmIndex, target.entry))
        return std::nullopt;
    return PerBankWaveLabels(info.entries[target.entry]);
}

DragFiles PreviewSession::MakeDragFiles(const QList<int>& lines, const InstrumentView& view, Catalogue& catalogue,
                                        bool recordInCatalogue, const NameChoices& names, SampleFormat format)
{
    // One drag at a time: the second would work in the cache beside the first.
    if (dragging)
        return DragFiles{.superseded = true};
    Settle();
    // The lines and the catalogue are read here, before the window may
    // change them; the drag's thread works on what it was given.
    const auto run = std::make_shared<DragRun>();
    run->lines = lines;
    for (int line : lines)
        run->instruments.append(view.ResolveLine(line, catalogue));
    if (recordInCatalogue)
        run->records = catalogue;
    run->names = names;
    run->format = format;
    run->holding = Holding();
    run->worker.reset(QThread::create([this, work = run.get()] { MakeDragFiles(*work); }));
    dragging = run;
    run->worker->start();
    waitForConversion(*run->worker);
    run->worker->wait();
    if (dragging != run)
        return DragFiles{.superseded = true};
    dragging = nullptr;
    conversionAsked = conversionAsked || run->conversionAsked;
    for (const std::shared_ptr<Conversion>& conversion : run->conversions) {
        conversion->catalogue = recordInCatalogue ? &catalogue : nullptr;
        Apply(*conversion, nullptr);
    }
    return std::move(run->made);
}

void PreviewSession::MakeDragFiles(DragRun& run) const
{
    for (qsizetype index = 0; index < run.lines.size() && !run.stop; ++index) {
        const auto file = MakeDragFile(run.lines[index], run.instruments[index], run);
        if (file)
            run.made.paths.append(*file);
        else
            run.made.failures.append(file.error());
    }
}

std::expected<QString, Error> PreviewSession::MakeDragFile(int line, const std::optional<ResolvedLine>& instrument,
                                                           DragRun& run) const
{
    if (Primary(run.holding.memoryUsable).isEmpty())
        return std::unexpected(Error{{}, QStringLiteral("there is no temporary folder to make the files in")});
    if (!instrument || !ListsBank(instrument->pcmIndex))
        return std::unexpected(Error{{}, QStringLiteral("line %1 is no instrument of a listed bank").arg(line + 1)});
    const auto entry = Entry(instrument->pcmIndex, instrument->entryIndex, run);
    if (!entry)
        return std::unexpected(entry.error());
    const auto cacheFile = EnsureCacheFile(instrument->pcmIndex, instrument->entryIndex, run);
    if (!cacheFile)
        return std::unexpected(cacheFile.error());

    // Beside the cache file it is copied from, on disk or in memory alike.
    const QString dragFolder = DragFolder(run.holding);
    const QString name =
        UniqueName(WaveFileName(entry->name, entry->sequence, pcmFiles[instrument->pcmIndex], run.names, run.format),
                   run.takenNames, run.format);
    const QString path = PathInFolder(dragFolder, name);
    if (const auto refusal = FileNameRefusal(dragFolder, name))
        return std::unexpected(Error{QDir::toNativeSeparators(path), *refusal});
    // A dragged copy takes about its cache file's bytes, in the same cache,
    // memory or disk, and is refused when it is known to lack room there.
    const qint64 bytes = QFileInfo(*cacheFile).size();
    if (Room(dragFolder, bytes) == false)
        return std::unexpected(Error{
            QDir::toNativeSeparators(path),
            QStringLiteral("cannot be made: it needs %1 bytes, more than %2 can spare (a quarter of a disk is kept "
                           "free)")
                .arg(QString::number(bytes), QDir::toNativeSeparators(QDir::cleanPath(dragFolder)))});
    if (auto made = MakeFolder(dragFolder, DragOwnNames); !made)
        return std::unexpected(made.error());
    if (auto copied = CopyInFormat(*cacheFile, path, run.format); !copied)
        return std::unexpected(copied.error());
    run.takenNames.insert(name);
    return path;
}

// The copy appears whole or not at all, as the writer's own files do; like
// the cache it comes from, it is rebuilt at will and never flushed.
std::expected<void, Error> PreviewSession::CopyInFormat(const QString& source, const QString& target,
                                                        SampleFormat format) const
{
    WriteRun run(Durability::None, files);
    return ConvertWaveFile(source, target, format, run, encoding);
}

// The name and sequence come from the bank's directory, as the export reads them.
std::expected<DirectoryEntry, Error> PreviewSession::Entry(int pcmIndex, EntryIndex entry, DragRun& run) const
{
    auto known = run.directories.find(pcmIndex);
    if (known == run.directories.end())
        known = run.directories.insert(pcmIndex, ReadPcmDirectory(pcmFolder, pcmFiles[pcmIndex], files));
    if (entry >= 0 && entry < known->entries.size())
        return known->entries[entry];
    if (known->damage)
        return std::unexpected(ListedBankFailure(pcmFolder, pcmFiles[pcmIndex], *known->damage, files));
    return std::unexpected(Error{pcmFiles[pcmIndex], QStringLiteral("has no entry %1").arg(entry)});
}

// A missing cache file is converted as the preview converts it, into
// statistics of its own so the per-bank ones keep telling of their bank.
// The lines of a drag come in list order, so each bank's come together and
// it is converted once; a bank that fails is tried once per drag. The
// conversion is applied to the drag's view of the cache at once, and to the
// session's when the drag has ended.
std::expected<QString, Error> PreviewSession::EnsureCacheFile(int pcmIndex, EntryIndex entry, DragRun& run) const
{
    if (HasCacheFile(run.holding, pcmIndex, entry))
        return CacheFile(run.holding, pcmIndex, entry);
    if (const auto failed = run.failedConversions.constFind(pcmIndex); failed != run.failedConversions.constEnd())
        return std::unexpected(*failed);
    run.conversionAsked = true;
    const auto conversion = PrepareConversion(pcmIndex, PreviewInfo{}, run.records ? &*run.records : nullptr);
    if (conversion->result) {
        RunConversion(*conversion, run.holding.memoryUsable, run.stop);
        run.conversions.append(conversion);
        if (conversion->memoryRefused)
            run.holding.memoryUsable = false;
        if (!conversion->folder.isEmpty())
            run.holding = {pcmIndex, conversion->folder, run.holding.memoryUsable};
    }
    if (!conversion->result) {
        run.failedConversions.insert(pcmIndex, conversion->result.error());
        // The entries before the failure were converted all the same.
        if (HasCacheFile(run.holding, pcmIndex, entry))
            return CacheFile(run.holding, pcmIndex, entry);
        return std::unexpected(conversion->result.error());
    }
    if (HasCacheFile(run.holding, pcmIndex, entry))
        return CacheFile(run.holding, pcmIndex, entry);
    return std::unexpected(Error{QDir::toNativeSeparators(CacheFile(run.holding, pcmIndex, entry)),
                                 QStringLiteral("could not be converted")});
}
