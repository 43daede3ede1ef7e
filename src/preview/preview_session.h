#pragma once

#include "bank/bank_reader.h"
#include "bank/error.h"
#include "bank/pcm_directory.h"
#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "preview/preview_info.h"
#include "preview/preview_labels.h"
#include "wave/wave_names.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The instrument a preview works on, fixed before any conversion runs.
struct PreviewTarget {
    int pcmIndex = 0;
    EntryIndex entry = 0;
    int catalogueIndex = 0;  // 0 in the per-bank view
    InstrumentView::Kind kind = InstrumentView::Kind::PerBank;
    QString cacheFile;
};

// The files made for one drag, in the order of its lines, and what could
// not be made.
struct DragFiles {
    QStringList paths;
    QList<Error> failures;
};

// The preview cache for the whole run: it owns the folder "pa1x/" in the
// user's temporary folder and the drag folder inside it, knows which bank
// list the cache files are named for and which bank the per-bank
// statistics describe, and turns "this instrument of this bank" into its
// cached WAV file, its statistics and its drag-out file. Without a
// temporary folder there is no cache: nothing is converted, emptied or made.
class PreviewSession {
public:
    explicit PreviewSession(const QString& temporaryFolder);

    // "<temporary folder>pa1x/", or empty when there is no temporary folder.
    const QString& Folder() const { return folder; }
    // The folder dragged files are made in, inside the cache so that
    // emptying the cache takes them too; empty without a cache.
    QString DragFolder() const;

    // A scan rebuilt the bank list. The cache files are named by positions
    // in the old list, so they go, and the statistics are forgotten.
    void UseBanks(const QString& pcmFolder, const QStringList& pcmFiles);
    // Deletes the cache files and the dragged files, links as links and
    // never what they point to; other subfolders stay. A missing folder is
    // nothing to empty.
    void Empty() const;

    // The instrument of line `line` of `view`; in the per-bank view it is
    // entry `line` of bank `bank` (-1: none). No value without a cache, or
    // for a line that leads to no listed bank.
    std::optional<PreviewTarget> Target(int line, const InstrumentView& view, const Catalogue& catalogue,
                                        int bank) const;
    // A missing file is converted; so is a bank whose statistics are not the
    // ones at hand: per bank, when they describe another bank; in the
    // catalogue views, when the record has none yet because its bank was
    // converted while "Select All" was unchecked.
    bool NeedsConversion(const PreviewTarget& target, const Catalogue& catalogue) const;
    // Converts every sample of bank `pcmIndex` into the cache, recording the
    // statistics for the per-bank view and, when `catalogue` is given (while
    // "Select All" is checked), in its records. A damaged bank or a file that
    // cannot be written ends it; the files written before stay.
    std::expected<void, Error> Convert(int pcmIndex, Catalogue* catalogue);
    // Whether the target's cache file is there; a folder in its place is not.
    static bool Ready(const PreviewTarget& target);
    // The wave labels of the target; no value when it has no statistics to
    // show (its file is missing, or the conversion stopped before it).
    std::optional<WaveLabels> Statistics(const PreviewTarget& target, const Catalogue& catalogue) const;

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
    DragFiles MakeDragFiles(const QList<int>& lines, const InstrumentView& view, Catalogue& catalogue, int bank,
                            bool recordInCatalogue, const NameChoices& names,
                            SampleFormat format = SampleFormat::Wav);

private:
    // What one drag has learnt so far, so each bank is read and converted
    // at most once however many of its lines are dragged.
    struct DragBatch {
        QHash<int, PcmDirectory> directories;
        QHash<int, std::optional<Error>> conversions;  // per bank converted: what failed, if anything
        QSet<QString> names;
    };

    bool ListsBank(int pcmIndex) const { return pcmIndex >= 0 && pcmIndex < pcmFiles.size(); }
    std::expected<void, Error> ConvertInto(int pcmIndex, PreviewInfo& statistics, Catalogue* catalogue) const;
    std::expected<QString, Error> MakeDragFile(int line, const std::optional<ResolvedLine>& instrument,
                                               Catalogue* catalogue, const NameChoices& names, SampleFormat format,
                                               DragBatch& batch);
    std::expected<DirectoryEntry, Error> Entry(int pcmIndex, EntryIndex entry, DragBatch& batch) const;
    std::expected<QString, Error> EnsureCacheFile(int pcmIndex, EntryIndex entry, Catalogue* catalogue,
                                                  DragBatch& batch) const;

    QString folder;
    QString pcmFolder;
    QStringList pcmFiles;
    PreviewInfo info;
};
