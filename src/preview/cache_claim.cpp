/*
 * Picks the cache folder for one running copy and guards it with a lock file beside it. The copy
 * that locks the shared name uses the shared folder; one that cannot falls back to a folder named
 * after its process id, with its own lock. The constructor then sweeps private folders whose
 * owners have ended. The lock stays in a member until Release, because other copies take a lock
 * they can get as the sign of an ended owner. Release removes a private folder but leaves the
 * shared one.
 */
#include "cache_claim.h"

#include "files/make_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <utility>

namespace {

// PrivateFolderOf spells out this name and LockSuffix in its pattern, so they must change
// together.
const QByteArray SharedName = "pa1x";
const QByteArray LockSuffix = ".lock";
const QByteArray DragName = "drag";
// The user's folders the cache lives in are private to the user.
constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t LockMode = 0600;

QByteArray PrivateName(qint64 process)
{
    return SharedName + '-' + QByteArray::number(process);
}

// "pa1x-123" for "pa1x-123" and "pa1x-123.lock"; empty for any other name.
QByteArray PrivateFolderOf(const QByteArray& name)
{
    static const QRegularExpression pattern(QStringLiteral("^pa1x-[0-9]+(\\.lock)?$"));
    if (!pattern.match(QString::fromLatin1(name)).hasMatch())
        return {};
    return name.endsWith(LockSuffix) ? name.chopped(LockSuffix.size()) : name;
}

}  // namespace

CacheClaim::CacheClaim(const QString& parent, FileSystem& files) : files(files), parent(parent)
{
    if (parent.isEmpty())
        return;
    folder = parent + QString::fromLatin1(SharedName) + u'/';
    if (!MakeFolders(files, parent, PrivateFolderMode))
        return;
    const auto opened = files.OpenFolder(QFile::encodeName(parent));
    if (!opened)
        return;
    const FileHandle parentFolder(files, *opened);
    if (!Lock(parentFolder.Descriptor(), SharedName + LockSuffix)) {
        // Set first because the lock's name is built from it, and cleared if that lock fails too,
        // so that Release does not remove a folder this copy never claimed.
        own = PrivateName(QCoreApplication::applicationPid());
        if (Lock(parentFolder.Descriptor(), own + LockSuffix))
            folder = parent + QString::fromLatin1(own) + u'/';
        else
            own.clear();
    }
    // Runs after the claim, when own is settled and can be left out of the sweep.
    RemoveAbandoned(parentFolder.Descriptor());
}

CacheClaim::~CacheClaim()
{
    Release();
}

void CacheClaim::Release()
{
    folder.clear();
    // The private folder goes while the lock is still held. Emptying own makes a second call, such
    // as the destructor's after an explicit Release, remove nothing.
    if (!own.isEmpty()) {
        if (const auto opened = files.OpenFolder(QFile::encodeName(parent))) {
            const FileHandle parentFolder(files, *opened);
            RemovePrivateFolder(parentFolder.Descriptor(), std::exchange(own, {}));
        }
    }
    (void)lock.Close();
}

bool CacheClaim::Lock(int parentFolder, const QByteArray& name)
{
    auto file = files.CreateNew(parentFolder, name, LockMode);
    // A lock file left by an earlier run is no sign of a living owner; only TryLock decides that.
    if (!file && file.error().number == EEXIST)
        file = files.OpenExisting(parentFolder, name);
    if (!file)
        return false;
    FileHandle held(files, *file);
    const auto locked = files.TryLock(held.Descriptor());
    if (!locked || !*locked)
        return false;
    lock = std::move(held);
    return true;
}

void CacheClaim::RemoveAbandoned(int parentFolder)
{
    const auto names = files.List(parentFolder);
    if (!names)
        return;
    // "pa1x-123" and "pa1x-123.lock" both give "pa1x-123", which is listed once. The shared folder
    // and its lock do not match the pattern and are passed over.
    QList<QByteArray> folders;
    for (const QByteArray& name : *names) {
        const QByteArray privateFolder = PrivateFolderOf(name);
        if (!privateFolder.isEmpty() && privateFolder != own && !folders.contains(privateFolder))
            folders.append(privateFolder);
    }
    for (const QByteArray& name : folders) {
        // A lock that opens and can be taken was let go by a copy that ended.
        const auto file = files.OpenExisting(parentFolder, name + LockSuffix);
        if (file) {
            const FileHandle other(files, *file);
            const auto locked = files.TryLock(other.Descriptor());
            if (!locked || !*locked)
                continue;
        } else if (file.error().number != ENOENT) {
            // An error other than a missing lock file does not show that the owner ended, so the
            // folder stays.
            continue;
        }
        RemovePrivateFolder(parentFolder, name);
    }
}

// The files first, then the drag folder and the folder, then the lock: a
// folder without its lock is taken for abandoned.
void CacheClaim::RemovePrivateFolder(int parentFolder, const QByteArray& name)
{
    // The folder may be missing while its lock exists, as the constructor takes the lock without
    // making the folder; the lock file is then still removed.
    const auto opened = files.OpenSubfolder(parentFolder, name);
    if (opened) {
        const FileHandle privateFolder(files, *opened);
        if (const auto drag = files.OpenSubfolder(privateFolder.Descriptor(), DragName)) {
            const FileHandle dragFolder(files, *drag);
            if (const auto names = files.List(dragFolder.Descriptor())) {
                for (const QByteArray& file : *names)
                    (void)files.Remove(dragFolder.Descriptor(), file);
            }
            (void)files.RemoveFolder(privateFolder.Descriptor(), DragName);
        }
        if (const auto names = files.List(privateFolder.Descriptor())) {
            for (const QByteArray& file : *names)
                (void)files.Remove(privateFolder.Descriptor(), file);
        }
        // A folder that cannot be removed keeps its lock file, so a later sweep tests that lock
        // again before touching it.
        if (!files.RemoveFolder(parentFolder, name))
            return;
    } else if (opened.error().number == ENOTDIR) {
        // A link or a file at the name goes as a name, never followed.
        if (!files.Remove(parentFolder, name))
            return;
    } else if (opened.error().number != ENOENT) {
        return;
    }
    (void)files.Remove(parentFolder, name + LockSuffix);
}
