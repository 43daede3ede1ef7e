#pragma once

#include "bank/bank_reader.h"
#include "bank/pcm_directory.h"
#include "base/error.h"
#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "encode/sound_encoding.h"
#include "export/wave_names.h"
#include "files/file_system.h"
#include "pitch/pitch.h"
#include "preview/cache_claim.h"
#include "preview/preview_info.h"
#include "preview/preview_labels.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// The instrument a preview works on, fixed before any conversion runs.
struct PreviewTarget {
    int pcmIndex = 0;
    EntryIndex entry = 0;
    int catalogueIndex = 0;  // 0 in the per-bank view
    InstrumentView::Kind kind = InstrumentView::Kind::PerBank;
};

// What the info panel shows for one preview, and what to play.
struct PreviewAnswer {
    PreviewTarget target;
    QString bank;                      // "PCM file": the bank's file name as listed
    QString sequence;                  // "Sequence": the entry's position
    std::optional<WaveLabels> labels;  // no value: the labels stand bare, as laid out
    QString cacheFile;                 // the file to draw and play; empty when it could not be made
    std::optional<Error> damage;       // why the instrument cannot be prepared, its bank named
    std::optional<QString> notice;     // told once: where previews go, when not into memory
    bool converted = false;            // its bank was converted for this preview
    // The bank list changed or the cache was emptied while the bank was
    // converted: nothing of this preview is valid any more.
    bool superseded = false;
};

// The files made for one drag, in the order of its lines, and what could
// not be made.
struct DragFiles {
    QStringList paths;
    QList<Error> failures;
    // The bank list changed or the cache was emptied while the files were
    // made: the lines they were made for are gone, and so may the files be.
    bool superseded = false;
};

// The preview cache for the whole run: it owns the folder "pa1x/" in the
// user's temporary folder, the folder "pa1x/" in the user's cache folder on
// disk (or, while another copy of the program holds one, a private folder
// of its own beside it: CacheClaim) and the drag folder inside each, knows which bank list the cache
// files are named for, which bank's files the cache holds and which bank
// the per-bank statistics describe, and turns "this instrument of this
// bank" into its cached WAV file, its statistics and its drag-out file.
//
// The temporary folder is memory, so the cache holds the files of one bank
// only, and a bank that would leave less than a quarter of it free goes to
// the folder on disk instead, unless it would leave less than a quarter of
// the disk free too: then the bank is refused, naming both; without a folder
// on disk it is refused, naming the temporary folder. Dragged copies are
// weighed alike. Without a temporary folder the folder on disk holds every
// bank, and the user is told once; without either there is no cache, told
// once too: nothing is converted, emptied or made. The names "pa1x" and "drag" are the
// session's own: a link or anything else at one of them that is not a folder
// is removed as a name, never followed, and a private folder is made in its
// place when the cache is next needed. Every file operation goes through the
// session's FileSystem.
class PreviewSession {
public:
    // `temporaryFolder` and `cacheFolder` end in "/"; an empty `cacheFolder`
    // keeps every bank in the temporary folder. Dragged FLAC and AIFF files
    // are encoded through `encoding`; without one they cannot be made.
    explicit PreviewSession(const QString& temporaryFolder, const QString& cacheFolder = QString(),
                            FileSystem& files = SystemFiles(), const SoundEncoding* encoding = nullptr);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // How Convert waits for the conversion it runs on a thread of its own.
    // By default it blocks; the window waits in an event loop so that it
    // keeps answering, and what it handles meanwhile sees Converting().
    using ConversionWait = std::function<void(QThread& worker)>;
    void WaitForConversionsWith(ConversionWait wait);
    // A conversion, or the making of a drag's files, is running and being
    // waited for.
    bool Converting() const { return running != nullptr || dragging != nullptr; }
    // Gives a running conversion or drag up: it stops at its next sample,
    // and the rest of the one it is writing is waited for as Convert waits.
    void StopConverting();

    // The one call of a preview: resolves line `line` of `view`, converts
    // its bank when NeedsConversion says so (recording the statistics in
    // `catalogue` too when `recordInCatalogue`) and answers with what the
    // info panel shows and the file to play. No value for a line that
    // leads to no instrument of a listed bank, or without a cache.
    std::optional<PreviewAnswer> Preview(int line, const InstrumentView& view, Catalogue& catalogue,
                                         bool recordInCatalogue);

    // "<temporary folder>pa1x/", or empty when there is no temporary folder.
    const QString& Folder() const { return folder; }
    // "<cache folder>pa1x/" on disk, or empty when there is none.
    const QString& DiskFolder() const { return diskFolder; }
    // The folder dragged files are made in: inside the cache that holds the
    // bank's files, so that emptying the cache takes them too; empty without
    // a cache.
    QString DragFolder() const;

    // A scan rebuilt the bank list. The cache files are named by positions
    // in the old list, so they go, and the statistics are forgotten; a
    // conversion still running is given up, its current sample waited for
    // without answering (StopConverting first waits answering). Tells what
    // could not be deleted.
    QList<Error> UseBanks(const QString& pcmFolder, const QStringList& pcmFiles);
    // Deletes the cache files and the dragged files in both caches, links as
    // links and never what they point to; other subfolders stay. A missing
    // folder is nothing to empty. Tells what could not be deleted; the rest
    // goes all the same. A conversion still running is given up first.
    QList<Error> Empty();
    // Empties the cache and lets its folders go, a private one removed: the
    // program is ending. No cache is made afterwards.
    void Release();

    // The instrument of line `line` of `view`. No value without a cache, or
    // for a line that leads to no listed bank.
    std::optional<PreviewTarget> Target(int line, const InstrumentView& view, const Catalogue& catalogue) const;
    // A missing file is converted; so is a bank whose statistics are not the
    // ones at hand: per bank, when they describe another bank; in the
    // catalogue views, when the record has none yet because its bank was
    // converted while "Select All" was unchecked.
    bool NeedsConversion(const PreviewTarget& target, const Catalogue& catalogue) const;
    // Converts every sample of bank `pcmIndex` into the cache, recording the
    // statistics for the per-bank view and, when `catalogue` is given (while
    // "Select All" is checked), in its records. The cache files of every
    // bank go first, so the cache holds this bank's alone. A damaged bank or
    // a file that cannot be written ends it, naming the instrument; the
    // files written before stay. It runs on a thread of its own, waited for
    // as WaitForConversionsWith says; a conversion called for meanwhile
    // waits for it to end.
    std::expected<void, Error> Convert(int pcmIndex, Catalogue* catalogue);
    // The target's cache file, in the cache that holds its bank's files.
    QString CacheFile(const PreviewTarget& target) const;
    // Whether the target's cache file is there; a folder in its place is not.
    bool Ready(const PreviewTarget& target) const;
    // The wave labels of the target; no value when it has no statistics to
    // show (its file is missing, or the conversion stopped before it).
    std::optional<WaveLabels> Statistics(const PreviewTarget& target, const Catalogue& catalogue) const;

    // The pitch of the target's cache file, analysed the first time it is
    // asked for and then remembered until its bank is converted again or
    // the bank list changes; no pitch (std::nullopt) for noise, drums and
    // silence. Analysing it only when asked keeps the conversion as fast
    // as it was. An error while the file is missing or cannot be read.
    std::expected<std::optional<Pitch>, Error> PitchOf(const PreviewTarget& target);

    // Once, from the first conversion asked for on (a refused one, or a
    // click on an instrument without any cache, too): that previews go to
    // the disk since there is no usable temporary folder, or that there is
    // no folder to convert them into at all.
    std::optional<QString> TakeNotice();

    // The file name of bank `pcmIndex` as listed.
    const QString& BankText(int pcmIndex) const { return pcmFiles[pcmIndex]; }
    // The per-bank statistics; pcmIndex -1 before any conversion of this list.
    const PreviewInfo& Info() const { return info; }

    // Makes a file of `format` in the drag folder for each line of `lines`
    // of `view`, named as the export names it with `names`, and holding the
    // samples of its cache file (converted first when missing, into
    // statistics of its own so the per-bank ones keep telling of their
    // bank): a WAV file's very bytes, so what the export writes. Names that
    // meet twice get " (2)", " (3)" ... before the extension, so every
    // instrument arrives. A line whose file cannot be made is left out with
    // its reason.
    // A conversion still running is waited for first, blocking (the window
    // begins no drag while one runs); then the files are made on a thread
    // of their own, waited for as Convert waits, since a bank on a slow disk
    // or a long sample takes as long as a preview does. Superseded, with
    // nothing made, while another drag's files are being made.
    DragFiles MakeDragFiles(const QList<int>& lines, const InstrumentView& view, Catalogue& catalogue,
                            bool recordInCatalogue, const NameChoices& names, SampleFormat format = SampleFormat::Wav);

private:
    // One bank's conversion: what it reads, copied so that it may run on
    // any thread, and what it gives, applied to the session when it ends.
    // What runs on a thread of its own for the session, and is told to stop
    // through `stop`, from any thread.
    struct Work {
        std::unique_ptr<QThread> worker;
        std::atomic<bool> stop = false;
    };

    struct Conversion : Work {
        int pcmIndex = 0;
        QString bankFile;
        PreviewInfo statistics;            // the session's, updated as the bank is converted
        std::optional<Catalogue> records;  // a copy of the catalogue that records the statistics
        Catalogue* catalogue = nullptr;    // the catalogue they go into at the end
        QString folder;                    // the cache it was converted into
        std::expected<void, Error> result;
        // The runtime folder could not hold the cache, and what to tell of it.
        bool memoryRefused = false;
        std::optional<QString> notice;
        bool given = false;  // given up unapplied: the bank list changed or the cache was emptied
    };

    // Which bank's files the cache holds, in which folder (bank -1: none),
    // and whether the temporary folder may still hold them.
    struct CacheHolding {
        int bank = -1;
        QString folder;
        bool memoryUsable = true;
    };

    // One drag's files, made on a thread of their own from what was copied
    // when the drag began; the conversions it ran are applied to the session
    // once it has ended. It also remembers, so that each bank's directory
    // is read once however many of its lines are dragged and a bank that
    // cannot be converted is tried once.
    struct DragRun : Work {
        QList<std::optional<ResolvedLine>> instruments;  // the dragged lines, resolved when the drag began
        QList<int> lines;
        std::optional<Catalogue> records;  // a copy of the catalogue, when the statistics are recorded
        NameChoices names;
        SampleFormat format = SampleFormat::Wav;
        CacheHolding holding;  // the cache as the drag's conversions leave it
        QHash<int, PcmDirectory> directories;
        QHash<int, Error> failedConversions;  // banks whose conversion failed, with the reason
        QSet<QString> takenNames;
        QList<std::shared_ptr<Conversion>> conversions;  // in the order they ran
        bool conversionAsked = false;
        DragFiles made;
    };

    bool ListsBank(int pcmIndex) const { return pcmIndex >= 0 && pcmIndex < pcmFiles.size(); }
    CacheHolding Holding() const { return {cachedBank, cachedFolder, memoryUsable}; }
    QString CacheFile(int pcmIndex, EntryIndex entry) const;
    bool HasCacheFile(int pcmIndex, EntryIndex entry) const;
    // The same, for the cache as `holding` describes it.
    QString CacheFile(const CacheHolding& holding, int pcmIndex, EntryIndex entry) const;
    bool HasCacheFile(const CacheHolding& holding, int pcmIndex, EntryIndex entry) const;
    QString DragFolder(const CacheHolding& holding) const;
    const QString& Primary(bool memory) const;
    // A conversion of bank `pcmIndex` ready to run, or one whose result
    // already tells why it cannot.
    std::shared_ptr<Conversion> PrepareConversion(int pcmIndex, const PreviewInfo& statistics,
                                                  Catalogue* catalogue) const;
    std::shared_ptr<Conversion> ConvertWaiting(int pcmIndex, Catalogue* catalogue);
    // Converts into the cache `memory` chooses; `stop` ends it before its next sample.
    void RunConversion(Conversion& conversion, bool memory, const std::atomic<bool>& stop) const;
    // Ends the running conversion, if any: waits for it, then applies it.
    void Settle();
    // Ends the running conversion, if any, unapplied: stops it at its next
    // sample and waits for that, as Convert waits with `waitAnswering`,
    // else blocking.
    void GiveUp(bool waitAnswering);
    // Stops the work in `slot`, if any, waits for it as GiveUp does and
    // empties the slot, unless what ran meanwhile filled it anew.
    template <typename Running>
    void StopWork(std::shared_ptr<Running>& slot, bool waitAnswering);
    // `statistics` take the conversion's: the per-bank ones, or nothing for a drag's.
    void Apply(Conversion& conversion, PreviewInfo* statistics);
    // The cache a bank goes to unless it is too large for it: the temporary
    // folder, or the one on disk when the temporary folder is not usable.
    const QString& Primary() const;
    // Where bank `pcmIndex` is converted: the temporary folder while
    // `memory` says it is usable, unless the bank would leave less than a
    // quarter of it free; then the disk, unless it would leave less than a
    // quarter of that free too. Without a disk, memory is weighed alone.
    std::expected<QString, Error> FolderFor(int pcmIndex, bool memory) const;
    std::optional<bool> Room(const QString& path, qint64 bytes) const;
    // Makes `path`, the last `ownNames` names of it the cache's own, so
    // that a link or a file at one of them is replaced, never followed.
    std::expected<void, Error> MakeFolder(const QString& path, int ownNames) const;
    // Deletes the cache files in `cache`, leaving any other file to the emptying.
    void DeleteCacheFiles(const QString& cache) const;
    // The drag's thread: its files, and the conversions they need.
    void MakeDragFiles(DragRun& run) const;
    std::expected<QString, Error> MakeDragFile(int line, const std::optional<ResolvedLine>& instrument,
                                               DragRun& run) const;
    // The cache file `source` as a file of `format` at `target`, whole or
    // not at all; like the cache it comes from, rebuilt at will and never
    // flushed.
    std::expected<void, Error> CopyInFormat(const QString& source, const QString& target, SampleFormat format) const;
    std::expected<DirectoryEntry, Error> Entry(int pcmIndex, EntryIndex entry, DragRun& run) const;
    std::expected<QString, Error> EnsureCacheFile(int pcmIndex, EntryIndex entry, DragRun& run) const;

    FileSystem& files;
    const SoundEncoding* encoding;
    QString temporaryFolder;
    // The folders this copy of the program holds, so another copy running
    // at the same time uses folders of its own.
    CacheClaim memoryClaim;
    CacheClaim diskClaim;
    QString folder;
    QString diskFolder;
    QString pcmFolder;
    QStringList pcmFiles;
    PreviewInfo info;
    // The pitches analysed so far, by bank and entry.
    QHash<std::pair<int, EntryIndex>, std::optional<Pitch>> pitches;
    // The bank whose files the cache holds, and the folder they are in; -1
    // while it holds none.
    int cachedBank = -1;
    QString cachedFolder;
    // False without a temporary folder, or once it could not hold the cache.
    bool memoryUsable = true;
    // What the user is told once, when a conversion is first asked for.
    std::optional<QString> notice;
    bool conversionAsked = false;
    ConversionWait waitForConversion;
    // The conversion being waited for; the window's thread reads nothing it writes.
    std::shared_ptr<Conversion> running;
    // The drag whose files are being made, likewise.
    std::shared_ptr<DragRun> dragging;
};
