#include "preview/preview_session.h"

#include "bank/folder_path.h"

#include "preview/folder_files.h"
#include "preview/preview_cache.h"
#include "wave/durability.h"
#include "wave/whole_file.h"
#include "wave/write_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

constexpr qint64 CopyBufferBytes = 64 * 1024;

// The copy appears whole or not at all, as the writer's own files do; like
// the cache it comes from, it is rebuilt at will and never flushed.
std::expected<void, Error> CopyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return std::unexpected(Error{QDir::toNativeSeparators(source),
            QStringLiteral("cannot be read: ") + in.errorString()});
    WriteRun run(Durability::None);
    auto out = run.Create(target);
    if (!out)
        return std::unexpected(out.error());
    std::array<char, CopyBufferBytes> buffer;
    for (qint64 got; (got = in.read(buffer.data(), CopyBufferBytes)) != 0;) {
        if (got < 0)
            return std::unexpected(Error{QDir::toNativeSeparators(source),
                QStringLiteral("cannot be read: ") + in.errorString()});
        if (auto written = out->Write(buffer.data(), got); !written)
            return written;
    }
    return out->Commit();
}

std::expected<void, Error> MakeFolder(const QString& folder)
{
    if (DirExists(folder) || QDir().mkpath(folder))
        return {};
    return std::unexpected(Error{QDir::toNativeSeparators(folder), QStringLiteral("the folder cannot be created")});
}

QString UniqueName(const QString& name, const QSet<QString>& taken)
{
    if (!taken.contains(name))
        return name;
    const QString stem = name.chopped(QStringLiteral(".wav").size());
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2).wav").arg(stem, QString::number(number));
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

PreviewSession::PreviewSession(const QString& temporaryFolder)
    : folder(temporaryFolder.isEmpty() ? QString() : temporaryFolder + QStringLiteral("pa1x/"))
{
    // Files left by a run that did not end cleanly go before anything is cached.
    Empty();
}

QString PreviewSession::DragFolder() const
{
    return folder.isEmpty() ? QString() : folder + QStringLiteral("drag/");
}

void PreviewSession::UseBanks(const QString& newPcmFolder, const QStringList& newPcmFiles)
{
    pcmFolder = newPcmFolder;
    pcmFiles = newPcmFiles;
    info.pcmIndex = -1;
    info.entriesKnown = 0;
    Empty();
}

void PreviewSession::Empty() const
{
    if (!DirExists(folder))
        return;
    DeleteFilesIn(folder);
    // Dragged files are copies of cached ones and go with them.
    if (DirExists(DragFolder()))
        DeleteFilesIn(DragFolder());
}

std::optional<PreviewTarget> PreviewSession::Target(int line, const InstrumentView& view, const Catalogue& catalogue,
                                                    int bank) const
{
    // Without a temporary folder there is nowhere to convert to.
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<ResolvedLine> resolved = view.ResolveLine(line, catalogue, bank);
    if (!resolved || !ListsBank(resolved->pcmIndex))
        return std::nullopt;
    return PreviewTarget{resolved->pcmIndex, resolved->entryIndex, resolved->catalogueIndex, view.CurrentKind(),
        PreviewCacheFile(folder, resolved->pcmIndex, resolved->entryIndex)};
}

bool PreviewSession::Ready(const PreviewTarget& target)
{
    return QFileInfo(target.cacheFile).isFile();
}

bool PreviewSession::NeedsConversion(const PreviewTarget& target, const Catalogue& catalogue) const
{
    if (!Ready(target))
        return true;
    if (target.kind == InstrumentView::Kind::PerBank)
        return !info.Describes(target.pcmIndex, target.entry);
    return catalogue.Record(target.catalogueIndex).rate == 0;
}

std::expected<void, Error> PreviewSession::Convert(int pcmIndex, Catalogue* catalogue)
{
    return ConvertInto(pcmIndex, info, catalogue);
}

std::expected<void, Error> PreviewSession::ConvertInto(int pcmIndex, PreviewInfo& statistics,
                                                       Catalogue* catalogue) const
{
    if (!ListsBank(pcmIndex))
        return std::unexpected(Error{{}, QStringLiteral("bank %1 is not listed").arg(pcmIndex + 1)});
    if (folder.isEmpty())
        return std::unexpected(Error{{}, QStringLiteral("there is no temporary folder to convert into")});
    if (auto made = MakeFolder(folder); !made)
        return made;
    return ExtractPcmPreview(pcmFolder, pcmFiles[pcmIndex], pcmIndex, folder, statistics, catalogue);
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
                                        int bank, bool recordInCatalogue, const NameChoices& names)
{
    DragBatch batch;
    DragFiles files;
    for (int line : lines) {
        const auto made = MakeDragFile(line, view.ResolveLine(line, catalogue, bank),
                                       recordInCatalogue ? &catalogue : nullptr, names, batch);
        if (made)
            files.paths.append(*made);
        else
            files.failures.append(made.error());
    }
    return files;
}

std::expected<QString, Error> PreviewSession::MakeDragFile(int line, const std::optional<ResolvedLine>& instrument,
                                                           Catalogue* catalogue, const NameChoices& names,
                                                           DragBatch& batch)
{
    const QString dragFolder = DragFolder();
    if (dragFolder.isEmpty())
        return std::unexpected(Error{{}, QStringLiteral("there is no temporary folder to make the files in")});
    if (!instrument || !ListsBank(instrument->pcmIndex))
        return std::unexpected(Error{{}, QStringLiteral("line %1 is no instrument of a listed bank").arg(line + 1)});
    const auto entry = Entry(instrument->pcmIndex, instrument->entryIndex, batch);
    if (!entry)
        return std::unexpected(entry.error());
    const auto cacheFile = EnsureCacheFile(instrument->pcmIndex, instrument->entryIndex, catalogue, batch);
    if (!cacheFile)
        return std::unexpected(cacheFile.error());

    const QString name = UniqueName(WaveFileName(entry->name, entry->sequence, pcmFiles[instrument->pcmIndex],
                                                 names.includeSequence, names.includeBankName),
                                    batch.names);
    const QString path = PathInFolder(dragFolder, name);
    if (const auto refusal = FileNameRefusal(dragFolder, name))
        return std::unexpected(Error{QDir::toNativeSeparators(path), *refusal});
    if (auto made = MakeFolder(dragFolder); !made)
        return std::unexpected(made.error());
    if (auto copied = CopyWhole(*cacheFile, path); !copied)
        return std::unexpected(copied.error());
    batch.names.insert(name);
    return path;
}

// The name and sequence come from the bank's directory, as the export reads them.
std::expected<DirectoryEntry, Error> PreviewSession::Entry(int pcmIndex, EntryIndex entry, DragBatch& batch) const
{
    auto known = batch.directories.find(pcmIndex);
    if (known == batch.directories.end())
        known = batch.directories.insert(pcmIndex, ReadPcmDirectory(pcmFolder, pcmFiles[pcmIndex]));
    if (entry >= 0 && entry < known->entries.size())
        return known->entries[entry];
    if (known->damage)
        return std::unexpected(*known->damage);
    return std::unexpected(Error{pcmFiles[pcmIndex], QStringLiteral("has no entry %1").arg(entry)});
}

// A missing cache file is converted as the preview converts it; a bank
// that fails is tried once per drag.
std::expected<QString, Error> PreviewSession::EnsureCacheFile(int pcmIndex, EntryIndex entry, Catalogue* catalogue,
                                                              DragBatch& batch) const
{
    const QString cacheFile = PreviewCacheFile(folder, pcmIndex, entry);
    if (QFileInfo(cacheFile).isFile())
        return cacheFile;
    if (!batch.conversions.contains(pcmIndex)) {
        PreviewInfo scratch;
        const auto converted = ConvertInto(pcmIndex, scratch, catalogue);
        batch.conversions.insert(pcmIndex, converted ? std::nullopt : std::optional<Error>(converted.error()));
    }
    if (QFileInfo(cacheFile).isFile())
        return cacheFile;
    if (const std::optional<Error>& failure = batch.conversions.value(pcmIndex))
        return std::unexpected(*failure);
    return std::unexpected(Error{QDir::toNativeSeparators(cacheFile), QStringLiteral("could not be converted")});
}
