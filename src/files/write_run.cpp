#include "files/write_run.h"

#include "files/file_failure.h"
#include "files/temporary_name.h"
#include "files/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// What fchmod answers where the file system keeps no modes of its own
// (fusefat, some network shares): the new file keeps its default mode.
bool ModeRefused(int errorNumber)
{
    return errorNumber == ENOSYS || errorNumber == EPERM || errorNumber == EOPNOTSUPP;
}

// New files get what the user's umask leaves of read and write for all.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t AnyWrite = 0222;

// What O_TMPFILE answers where the file system cannot make unnamed files.
bool UnnamedFilesUnsupported(int errorNumber)
{
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

QByteArray NativeName(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).fileName());
}

}  // namespace

WriteRun::WriteRun(Durability durability, FileSystem& files) : files(files), durability(durability) {}

WriteRun::~WriteRun() = default;

std::expected<WholeFile, Error> WriteRun::Create(const QString& path)
{
    const QString folderPath = QFileInfo(path).path();
    const bool known =
        std::any_of(folders.begin(), folders.end(), [&](const auto& folder) { return folder->path == folderPath; });
    bool folderGone = false;
    if (auto file = CreateIn(path, folderGone); file || !known || !folderGone)
        return file;
    // A folder removed while the run goes on, and perhaps made anew by the
    // next bank, is looked up afresh once, so its files go where its name is.
    // The old one stays open beside the run: files begun in it may still be
    // being written, and they fail on their own when they are named.
    for (auto folder = folders.begin(); folder != folders.end();) {
        if ((*folder)->path == folderPath) {
            removedFolders.push_back(std::move(*folder));
            folder = folders.erase(folder);
        } else {
            ++folder;
        }
    }
    return CreateIn(path, folderGone);
}

std::expected<WholeFile, Error> WriteRun::CreateIn(const QString& path, bool& folderGone)
{
    const auto folder = FolderOf(QFileInfo(path).path());
    if (!folder)
        return std::unexpected(CannotWrite(path, folder.error().number));
    // A removed folder refuses new files with all kinds of reasons; its
    // own entry tells the truth.
    const auto fail = [&](SystemError failure) {
        const auto itself = files.Status((*folder)->handle.Descriptor(), ".");
        folderGone = itself && itself->links == 0;
        return std::unexpected(CannotWrite(path, folderGone ? ENOENT : failure.number));
    };
    const int folderDescriptor = (*folder)->handle.Descriptor();
    const QByteArray name = NativeName(path);
    const auto status = files.Status(folderDescriptor, name);
    if (!status)
        return fail(status.error());
    using Kind = NameStatus::Kind;
    if (status->kind == Kind::Folder)
        return fail(SystemError{EISDIR});
    // tmpfs begins an unnamed file even in a removed folder and fails only
    // when it is named, too late to look the folder up afresh.
    if (status->kind == Kind::Missing) {
        if (const auto itself = files.Status(folderDescriptor, "."); itself && itself->links == 0)
            return fail(SystemError{ENOENT});
    }
    // A file the user marked read-only stays untouched, even for an
    // administrator whom the system would let replace it.
    if (status->kind == Kind::RegularFile && (!status->writable || !(status->permissions & AnyWrite)))
        return std::unexpected(CannotWrite(path, QStringLiteral("the existing file is read-only")));

    auto begun = BeginFile(**folder);
    if (!begun)
        return fail(begun.error());
    const int descriptor = begun->file.Descriptor();
    WholeFile whole(**folder, path, name, std::move(begun->file), std::move(begun->temporaryName),
                    status->kind != Kind::Missing);
    // A replaced file keeps its permissions, as a file saved over would,
    // where the file system keeps permissions at all.
    if (status->kind == Kind::RegularFile) {
        const auto kept = files.SetPermissions(descriptor, status->permissions);
        if (!kept && !ModeRefused(kept.error().number))
            return fail(kept.error());
    }
    return whole;
}

QList<Error> WriteRun::Finish()
{
    QList<Error> failures;
    if (durability != Durability::Run)
        return failures;
    const QHash<QString, int> fileFailures = FlushFiles();
    for (const auto& folder : folders) {
        if (!folder->committed.isEmpty())
            failures.append(FlushFolder(*folder, fileFailures));
        folder->committed.clear();
    }
    return failures;
}

QHash<QString, int> WriteRun::FlushFiles()
{
    for (const auto& folder : folders) {
        if (folder->flushMethod != FlushMethod::OwnFilesThenFolder)
            continue;
        QStringList once = folder->committed;
        once.removeDuplicates();
        for (const QString& path : once)
            Flushes().Add(folder->handle.Descriptor(), NativeName(path), path, FileFlush::WriteBack);
    }
    QHash<QString, int> fileFailures;
    if (flushPool) {
        for (const FlushFailure& failure : flushPool->Wait())
            fileFailures.insert(failure.path, failure.errorNumber);
    }
    return fileFailures;
}

QList<Error> WriteRun::FlushFolder(RunFolder& folder, const QHash<QString, int>& fileFailures)
{
    const int descriptor = folder.handle.Descriptor();
    if (folder.flushMethod == FlushMethod::WholeFileSystem) {
        auto flushed = files.FlushFileSystem(descriptor);
        if (flushed)
            flushed = files.Flush(descriptor);
        return flushed ? QList<Error>() : Unflushed(folder, flushed.error());
    }
    // Changed now, the folder is in the file system's newest journal
    // transaction, so its flush commits that one and every change before
    // it: the sizes the write-back gave the files, and their names.
    if (folder.flushMethod == FlushMethod::OwnFilesThenFolder)
        (void)files.Touch(descriptor);
    std::optional<SystemError> folderFailure;
    if (auto flushed = files.Flush(descriptor); !flushed)
        folderFailure = flushed.error();
    return Unflushed(folder, fileFailures, folderFailure);
}

FlushPool& WriteRun::Flushes()
{
    if (!flushPool)
        flushPool = std::make_unique<FlushPool>(files);
    return *flushPool;
}

SystemResult<RunFolder*> WriteRun::FolderOf(const QString& path)
{
    for (const auto& folder : folders) {
        if (folder->path == path)
            return folder.get();
    }
    const auto opened = files.OpenFolder(QFile::encodeName(path));
    if (!opened)
        return std::unexpected(opened.error());
    auto folder = std::make_unique<RunFolder>(files, durability, path, FileHandle(files, *opened));
    if (durability == Durability::Run) {
        // A type that cannot be told is flushed as any local file system.
        if (const auto type = files.FileSystemType(folder->handle.Descriptor()))
            folder->flushMethod = FlushMethodFor(*type);
        if (folder->flushMethod == FlushMethod::EachFile)
            folder->flushes = &Flushes();
    }
    RemoveLeftovers(*folder);
    folders.push_back(std::move(folder));
    return folders.back().get();
}

// A leftover is a temporary name no open file holds the lock of: its run
// was killed. Anything under such a name that is not a regular file goes
// as a name. Whatever cannot be removed now stays for the next run.
void WriteRun::RemoveLeftovers(RunFolder& folder)
{
    const int descriptor = folder.handle.Descriptor();
    const auto names = files.List(descriptor);
    if (!names)
        return;
    for (const QByteArray& name : *names) {
        if (!IsTemporaryName(name))
            continue;
        const auto opened = files.OpenExisting(descriptor, name);
        if (opened) {
            const FileHandle leftover(files, *opened);
            const auto unlocked = files.TryLock(leftover.Descriptor());
            if (!unlocked || !*unlocked)
                continue;
        } else if (opened.error().number != ELOOP) {
            continue;
        }
        (void)files.Remove(descriptor, name);
    }
}

SystemResult<WriteRun::BegunFile> WriteRun::BeginFile(RunFolder& folder)
{
    if (folder.unnamedFiles) {
        const auto unnamed = files.CreateUnnamed(folder.handle.Descriptor(), NewFileMode);
        if (unnamed)
            return BegunFile{FileHandle(files, *unnamed), {}};
        if (!UnnamedFilesUnsupported(unnamed.error().number))
            return std::unexpected(unnamed.error());
        folder.unnamedFiles = false;
    }
    return CreateTemporary(folder);
}

SystemResult<WriteRun::BegunFile> WriteRun::CreateTemporary(RunFolder& folder)
{
    SystemError failure{EEXIST};
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        QByteArray name = TemporaryName();
        const auto created = files.CreateNew(folder.handle.Descriptor(), name, NewFileMode);
        if (!created) {
            failure = created.error();
            if (failure.number == EEXIST)
                continue;
            break;
        }
        FileHandle file(files, *created);
        // Without the lock the file is still written; only a run starting
        // meanwhile could take it for a leftover.
        (void)files.TryLock(file.Descriptor());
        return BegunFile{std::move(file), std::move(name)};
    }
    return std::unexpected(failure);
}

// The flush of the file system does not say which file it failed on, so
// each file is flushed on its own: the ones that fail are named, and when
// none does, all of them are, with the flush's reason.
QList<Error> WriteRun::Unflushed(RunFolder& folder, SystemError failure)
{
    folder.committed.removeDuplicates();
    QList<Error> failures;
    const auto fail = [&](const QString& path, int number) { failures.append(CannotWrite(path, number)); };
    for (const QString& path : folder.committed) {
        const auto opened = files.OpenExisting(folder.handle.Descriptor(), NativeName(path));
        if (!opened) {
            fail(path, opened.error().number);
            continue;
        }
        const FileHandle file(files, *opened);
        if (auto flushed = files.Flush(file.Descriptor()); !flushed)
            fail(path, flushed.error().number);
    }
    if (failures.isEmpty()) {
        for (const QString& path : folder.committed)
            fail(path, failure.number);
    }
    return failures;
}

QList<Error> WriteRun::Unflushed(RunFolder& folder, const QHash<QString, int>& fileFailures,
                                 std::optional<SystemError> folderFailure)
{
    QStringList once = folder.committed;
    once.removeDuplicates();
    QList<Error> failures;
    for (const QString& path : once) {
        const auto own = fileFailures.constFind(path);
        if (own == fileFailures.constEnd() && !folderFailure)
            continue;
        failures.append(CannotWrite(path, own != fileFailures.constEnd() ? *own : folderFailure->number));
    }
    return failures;
}
