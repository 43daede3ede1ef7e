#include "files/whole_file.h"

#include "files/file_failure.h"
#include "files/flush_pool.h"
#include "files/temporary_name.h"

#include <cerrno>
#include <utility>

namespace {

// Under a run's one flush, the disk starts on every megabyte of a file as
// soon as it is written, so a long export writes while it converts and its
// flush finds little left; smaller files wait for the flush, which writes
// them together far faster than one by one.
constexpr qint64 WriteBackStep = 1 << 20;

}  // namespace

WholeFile::WholeFile(RunFolder& folder, QString path, QByteArray name, FileHandle file, QByteArray temporaryName,
                     bool replacing)
    : folder(&folder), path(std::move(path)), name(std::move(name)), file(std::move(file)),
      temporaryName(std::move(temporaryName)), replacing(replacing)
{
}

WholeFile::WholeFile(WholeFile&& other) noexcept
    : folder(other.folder), path(std::move(other.path)), name(std::move(other.name)), file(std::move(other.file)),
      temporaryName(std::move(other.temporaryName)), replacing(other.replacing), done(std::exchange(other.done, true)),
      written(other.written), writeBackFrom(other.writeBackFrom)
{
}

WholeFile::~WholeFile()
{
    Discard();
}

std::expected<void, Error> WholeFile::Write(const char* bytes, qint64 count)
{
    if (done)
        return Failed(SystemError{EBADF});
    if (auto wrote = folder->files.Write(file.Descriptor(), bytes, count); !wrote)
        return Failed(wrote.error());
    written += count;
    if (folder->durability == Durability::Run && written - writeBackFrom >= WriteBackStep) {
        // Only a head start for the flush, which reports any failure itself.
        (void)folder->files.StartWriteBack(file.Descriptor(), writeBackFrom, written - writeBackFrom);
        writeBackFrom = written;
    }
    return {};
}

std::expected<void, Error> WholeFile::WriteAt(qint64 offset, const char* bytes, qint64 count)
{
    if (done || offset < 0 || offset + count > written)
        return Failed(SystemError{done ? EBADF : EINVAL});
    if (auto wrote = folder->files.WriteAt(file.Descriptor(), offset, bytes, count); !wrote)
        return Failed(wrote.error());
    return {};
}

std::expected<void, Error> WholeFile::Commit()
{
    if (done)
        return Failed(SystemError{EBADF});
    FileSystem& files = folder->files;
    const int folderDescriptor = folder->handle.Descriptor();
    if (folder->durability == Durability::EachFile) {
        if (auto flushed = files.Flush(file.Descriptor()); !flushed)
            return Failed(flushed.error());
    }
    // The disk starts on the rest of the file now; the run's end only waits.
    if (folder->durability == Durability::Run && folder->flushMethod == FlushMethod::OwnFilesThenFolder
        && written > writeBackFrom)
        (void)files.StartWriteBack(file.Descriptor(), writeBackFrom, written - writeBackFrom);
    if (auto named = GiveName(); !named)
        return Failed(named.error());
    done = true;
    if (folder->durability == Durability::EachFile) {
        if (auto flushed = files.Flush(folderDescriptor); !flushed)
            return std::unexpected(CannotWrite(path, flushed.error().number));
    }
    if (folder->durability == Durability::Run) {
        folder->committed.append(path);
        if (folder->flushMethod == FlushMethod::EachFile)
            folder->flushes->Add(folderDescriptor, name, path, FileFlush::Data);
    }
    return {};
}

// The bytes are complete; they take the name in one step. An unnamed file
// takes a free name at once. A taken one (by an earlier file, a link, a
// pipe) cannot be linked over, so the file gets a temporary name first and
// moves over the old one. A file under a temporary name is closed before
// it moves: on network file systems the close is where a late write
// failure shows, and it must show before the name does.
SystemResult<> WholeFile::GiveName()
{
    if (temporaryName.isEmpty()) {
        if (!replacing) {
            const auto linked = LinkUnderItsName();
            if (linked || linked.error().number != EEXIST)
                return linked;
        }
        if (auto linked = LinkUnderTemporaryName(); !linked)
            return linked;
    }
    if (auto closed = file.Close(); !closed)
        return closed;
    if (auto renamed = folder->files.Rename(folder->handle.Descriptor(), temporaryName, name); !renamed)
        return renamed;
    temporaryName.clear();
    return {};
}

SystemResult<> WholeFile::LinkUnderItsName()
{
    FileSystem& files = folder->files;
    if (auto linked = files.Link(file.Descriptor(), folder->handle.Descriptor(), name); !linked)
        return linked;
    auto closed = file.Close();
    // The bytes may not all have arrived, so the name must not stay.
    if (!closed)
        (void)files.Remove(folder->handle.Descriptor(), name);
    return closed;
}

SystemResult<> WholeFile::LinkUnderTemporaryName()
{
    FileSystem& files = folder->files;
    // Locked before it has a name, so no run starting meanwhile takes it for a leftover.
    (void)files.TryLock(file.Descriptor());
    SystemError failure{EEXIST};
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const QByteArray candidate = TemporaryName();
        const auto linked = files.Link(file.Descriptor(), folder->handle.Descriptor(), candidate);
        if (linked) {
            temporaryName = candidate;
            return {};
        }
        if ((failure = linked.error()).number != EEXIST)
            break;
    }
    return std::unexpected(failure);
}

std::unexpected<Error> WholeFile::Failed(SystemError failure)
{
    Discard();
    return std::unexpected(CannotWrite(path, failure.number));
}

// An unnamed file vanishes with its descriptor; a temporary name is removed.
void WholeFile::Discard()
{
    if (std::exchange(done, true))
        return;
    (void)file.Close();
    if (!temporaryName.isEmpty())
        (void)folder->files.Remove(folder->handle.Descriptor(), std::exchange(temporaryName, {}));
}
