#include "instrument_drag.h"

#include "bank/folder_path.h"
#include "preview/preview_cache.h"
#include "preview/preview_info.h"
#include "ui/instrument_preview.h"
#include "ui/main_form.h"
#include "wave/file_failure.h"
#include "wave/wave_names.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace {

constexpr qint64 CopyBufferBytes = 64 * 1024;

Error CannotMake(const QString& path, int errorNumber, const QFileDevice& file)
{
    return Error{QDir::toNativeSeparators(path),
        QStringLiteral("cannot be written: ") + FileFailureReason(errorNumber, file.errorString())};
}

// The copy appears whole or not at all, as the writer's own files do.
std::expected<void, Error> CopyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return std::unexpected(Error{QDir::toNativeSeparators(source),
            QStringLiteral("cannot be read: ") + in.errorString()});
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return std::unexpected(CannotMake(target, errno, out));
    std::array<char, CopyBufferBytes> buffer;
    for (qint64 got; (got = in.read(buffer.data(), CopyBufferBytes)) != 0;) {
        errno = 0;
        if (got < 0 || out.write(buffer.data(), got) != got) {
            out.cancelWriting();
            return std::unexpected(got < 0 ? Error{QDir::toNativeSeparators(source),
                QStringLiteral("cannot be read: ") + in.errorString()} : CannotMake(target, errno, out));
        }
    }
    errno = 0;
    if (!out.commit())
        return std::unexpected(CannotMake(target, errno, out));
    return {};
}

std::expected<void, Error> MakeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return {};
    return std::unexpected(Error{QDir::toNativeSeparators(folder), QStringLiteral("the folder cannot be created")});
}

bool IsLeftPress(const QMouseEvent& press)
{
    return press.button() == Qt::LeftButton && press.modifiers() == Qt::NoModifier;
}

} // namespace

QString DragFolder(const QString& previewFolder)
{
    return previewFolder.isEmpty() ? QString() : previewFolder + QStringLiteral("drag/");
}

InstrumentDrag::InstrumentDrag(MainForm& form)
    : form(form)
{
    setObjectName(QStringLiteral("InstrumentDrag"));
    QListWidget* list = form.Controls().listInstruments;
    runDrag = [list](std::unique_ptr<QMimeData> mimeData) {
        // The system deletes the drag when it ends.
        auto* drag = new QDrag(list);
        drag->setMimeData(mimeData.release());
        drag->exec(Qt::CopyAction);
    };
    list->viewport()->installEventFilter(this);
}

InstrumentDrag::~InstrumentDrag() = default;

void InstrumentDrag::SetDragRunner(DragRunner runner)
{
    runDrag = std::move(runner);
}

bool InstrumentDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (handingOn || watched != form.Controls().listInstruments->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        afterDrag = false;
        return HoldPress(static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseMove:
        return afterDrag || (heldPress && FollowMove(static_cast<const QMouseEvent&>(*event)));
    case QEvent::MouseButtonRelease:
        if (std::exchange(afterDrag, false))
            return true;
        if (heldPress)
            HandOnHeldPress();
        return false;
    default:
        return false;
    }
}

// Only a plain press on a selected line may begin a drag; the list would
// act on it at once (moving the current line, previewing), so it waits.
bool InstrumentDrag::HoldPress(const QMouseEvent& press)
{
    heldPress.reset();
    const QListWidget* list = form.Controls().listInstruments;
    const QListWidgetItem* item = list->itemAt(press.position().toPoint());
    if (!IsLeftPress(press) || !item || !item->isSelected())
        return false;
    heldPress.reset(press.clone());
    pressPlace = press.position();
    return true;
}

bool InstrumentDrag::FollowMove(const QMouseEvent& move)
{
    if (!(move.buttons() & Qt::LeftButton)) {
        // The release went elsewhere; the press is forgotten, as a press
        // outside the list would be.
        heldPress.reset();
        return false;
    }
    if ((move.position() - pressPlace).manhattanLength() < QApplication::startDragDistance())
        return true;
    heldPress.reset();
    StartDrag();
    // The system's drag takes the release with it; when it comes back still
    // pressed, the rest of the gesture belongs to the drag, not to the list,
    // which never saw its press.
    afterDrag = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    return true;
}

// Not a drag after all: the list gets the press now, just before its
// release, and the two make the click they always were.
void InstrumentDrag::HandOnHeldPress()
{
    const std::unique_ptr<QMouseEvent> press = std::move(heldPress);
    handingOn = true;
    QCoreApplication::sendEvent(form.Controls().listInstruments->viewport(), press.get());
    handingOn = false;
}

QList<int> InstrumentDrag::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : form.Controls().listInstruments->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Several banks listed one after the other cannot be told apart by line, as
// the preview finds too.
bool InstrumentDrag::SeveralBanksListed() const
{
    const MainControls& c = form.Controls();
    return !c.checkSelectAll->isChecked() && c.listPcm->selectedItems().size() >= 2;
}

void InstrumentDrag::StartDrag()
{
    if (SeveralBanksListed()) {
        form.Services().messageBoxes.Show(&form, QStringLiteral("Select one PCM at a time"), MessageIcon::Error);
        return;
    }
    QList<Error> failures;
    std::unique_ptr<QMimeData> mimeData = MimeDataFor(SelectedRows(), failures);
    if (!mimeData->urls().isEmpty())
        runDrag(std::move(mimeData));
    // After the drag, so no box stands in the way of the mouse meanwhile.
    ReportFailures(failures);
}

void InstrumentDrag::ReportFailures(const QList<Error>& failures)
{
    if (failures.isEmpty())
        return;
    QStringList lines{QStringLiteral("These instruments could not be handed over as WAV files:")};
    for (const Error& failure : failures)
        lines.append(failure.text());
    form.Services().messageBoxes.Show(&form, lines.join(u'\n'), MessageIcon::Warning);
}

std::unique_ptr<QMimeData> InstrumentDrag::MimeDataFor(const QList<int>& rows, QList<Error>& failures)
{
    Batch batch;
    QList<QUrl> urls;
    for (int row : rows) {
        const std::expected<QString, Error> file = MakeFile(row, batch);
        if (file)
            urls.append(QUrl::fromLocalFile(*file));
        else
            failures.append(file.error());
    }
    auto mimeData = std::make_unique<QMimeData>();
    mimeData->setUrls(urls);
    return mimeData;
}

std::expected<QString, Error> InstrumentDrag::MakeFile(int row, Batch& batch)
{
    const MainState& state = form.State();
    const QString folder = DragFolder(state.previewFolder);
    if (folder.isEmpty())
        return std::unexpected(Error{{}, QStringLiteral("there is no temporary folder to make the files in")});
    const std::optional<ResolvedLine> line =
        state.view.ResolveLine(row, state.catalogue, form.Preview().SelectedBank());
    if (!line || line->pcmIndex < 0 || line->pcmIndex >= state.pcmFiles.size())
        return std::unexpected(Error{{}, QStringLiteral("line %1 is no instrument of a listed bank").arg(row + 1)});
    const QString& bankFile = state.pcmFiles[line->pcmIndex];
    const auto entry = Entry(line->pcmIndex, line->entryIndex, batch);
    if (!entry)
        return std::unexpected(entry.error());
    const auto cacheFile = EnsureCacheFile(line->pcmIndex, line->entryIndex, batch);
    if (!cacheFile)
        return std::unexpected(cacheFile.error());

    const MainControls& c = form.Controls();
    const QString name = UniqueName(WaveFileName(entry->name, entry->sequence, bankFile, c.checkSeq->isChecked(),
                                        c.checkRam->isChecked()), batch);
    const QString path = PathInFolder(folder, name);
    if (const auto refusal = FileNameRefusal(folder, name))
        return std::unexpected(Error{QDir::toNativeSeparators(path), *refusal});
    if (auto made = MakeFolder(folder); !made)
        return std::unexpected(made.error());
    if (auto copied = CopyWhole(*cacheFile, path); !copied)
        return std::unexpected(copied.error());
    batch.names.insert(name);
    return path;
}

// The name and sequence come from the bank's directory, as the export reads them.
std::expected<DirectoryEntry, Error> InstrumentDrag::Entry(int pcmIndex, EntryIndex entry, Batch& batch) const
{
    const MainState& state = form.State();
    auto known = batch.directories.find(pcmIndex);
    if (known == batch.directories.end())
        known = batch.directories.insert(pcmIndex, ReadPcmDirectory(state.pcmFolder, state.pcmFiles[pcmIndex]));
    if (entry >= 0 && entry < known->entries.size())
        return known->entries[entry];
    if (known->damage)
        return std::unexpected(*known->damage);
    return std::unexpected(Error{state.pcmFiles[pcmIndex], QStringLiteral("has no entry %1").arg(entry)});
}

// A missing cache file is converted as the preview converts it; a bank
// that fails is tried once per drag.
std::expected<QString, Error> InstrumentDrag::EnsureCacheFile(int pcmIndex, EntryIndex entry, Batch& batch)
{
    const MainState& state = form.State();
    const QString cacheFile = PreviewCacheFile(state.previewFolder, pcmIndex, entry);
    if (QFileInfo(cacheFile).isFile())
        return cacheFile;
    if (!batch.conversions.contains(pcmIndex))
        batch.conversions.insert(pcmIndex, Convert(pcmIndex));
    if (QFileInfo(cacheFile).isFile())
        return cacheFile;
    if (const std::optional<Error>& failure = batch.conversions.value(pcmIndex))
        return std::unexpected(*failure);
    return std::unexpected(Error{QDir::toNativeSeparators(cacheFile), QStringLiteral("could not be converted")});
}

// Into statistics of its own: the preview's per-bank statistics keep
// telling of the bank they were made for, and the labels stay as they are.
std::optional<Error> InstrumentDrag::Convert(int pcmIndex)
{
    MainState& state = form.State();
    if (auto folder = MakeFolder(state.previewFolder); !folder)
        return folder.error();
    PreviewInfo scratch;
    Catalogue* catalogue = form.Controls().checkSelectAll->isChecked() ? &state.catalogue : nullptr;
    const auto converted = ExtractPcmPreview(state.pcmFolder, state.pcmFiles[pcmIndex], pcmIndex,
                                             state.previewFolder, scratch, catalogue);
    if (!converted)
        return converted.error();
    return std::nullopt;
}

QString InstrumentDrag::UniqueName(const QString& name, Batch& batch) const
{
    if (!batch.names.contains(name))
        return name;
    const QString stem = name.chopped(QStringLiteral(".wav").size());
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2).wav").arg(stem, QString::number(number));
        if (!batch.names.contains(candidate))
            return candidate;
    }
}
