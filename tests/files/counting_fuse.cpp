// A passthrough FUSE file system for the tests: it serves the folder
// BACKING at the mount point and counts, by path, every flush (a close of a
// descriptor) and every fsync or fdatasync the kernel hands it, writing
// them into COUNTS when it is unmounted, one "fsync PATH N" or "flush PATH
// N" line each. It refuses to change modes (ENOSYS), as fusefat does.
//
//   counting-fuse BACKING COUNTS MOUNT-POINT [FUSE OPTIONS...]
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Descriptor of the backing folder, opened by main before mounting; handlers given only a path
// resolve it from here.
int backing = -1;
const char* countsPath = nullptr;
// Guards both maps, since libfuse may call handlers from several threads unless it is run with -s.
std::mutex lock;
std::map<std::string, int> fsyncs;
std::map<std::string, int> flushes;

// Paths come as "/a/b"; they are looked up below the backing folder.
std::string Relative(const char* path)
{
    // "/wav/One.wav" becomes "wav/One.wav": with the leading slash kept, the *at calls would
    // ignore the backing folder and start at the root. The mount's own "/" becomes ".", as an
    // empty path would fail with ENOENT.
    return path[1] != '\0' ? std::string(path + 1) : std::string(".");
}

int Result(int result)
{
    // FUSE expects a negated errno. Call this straight on the system call's result, before
    // anything else can change errno. Positive results turn into 0, so Read and Write, which must
    // return byte counts, do without it.
    return result < 0 ? -errno : 0;
}

void Count(std::map<std::string, int>& counts, const char* path)
{
    const std::lock_guard hold(lock);
    ++counts[path];
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info* file)
{
    // With an open file the descriptor is asked, which still works once its name has been removed
    // or replaced.
    if (file)
        return Result(::fstat(int(file->fh), status));
    // A link is described as itself, not as its target.
    return Result(::fstatat(backing, Relative(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* target, size_t size)
{
    // readlinkat adds no terminator, so one byte is held back for it; a longer target is cut to
    // fit.
    const ssize_t length = ::readlinkat(backing, Relative(path).c_str(), target, size - 1);
    if (length < 0)
        return -errno;
    target[length] = '\0';
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    const int folder = ::openat(backing, Relative(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return -errno;
    // From here the listing owns the descriptor and closedir closes it; only when fdopendir fails
    // must it be closed by hand.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return -errno;
    }
    while (const dirent* entry = ::readdir(listing))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    ::closedir(listing);
    return 0;
}

int MakeFolder(const char* path, mode_t mode)
{
    return Result(::mkdirat(backing, Relative(path).c_str(), mode));
}

int Unlink(const char* path)
{
    return Result(::unlinkat(backing, Relative(path).c_str(), 0));
}

int RemoveFolder(const char* path)
{
    return Result(::unlinkat(backing, Relative(path).c_str(), AT_REMOVEDIR));
}

int MakeLink(const char* target, const char* path)
{
    // The target is stored as given, without Relative, because it is the link's text and not a
    // path to look up.
    return Result(::symlinkat(target, backing, Relative(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags)
{
    // renameat takes no flags. Ignoring a request such as RENAME_NOREPLACE would overwrite the
    // file it was meant to spare.
    if (flags != 0)
        return -EINVAL;
    return Result(::renameat(backing, Relative(from).c_str(), backing, Relative(to).c_str()));
}

int HardLink(const char* from, const char* to)
{
    return Result(::linkat(backing, Relative(from).c_str(), backing, Relative(to).c_str(), 0));
}

int ChangeMode(const char*, mode_t, fuse_file_info*)
{
    return -ENOSYS;
}

int ChangeOwner(const char* path, uid_t owner, gid_t group, fuse_file_info*)
{
    return Result(::fchownat(backing, Relative(path).c_str(), owner, group, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* file)
{
    if (file)
        return Result(::ftruncate(int(file->fh), size));
    const int opened = ::openat(backing, Relative(path).c_str(), O_WRONLY);
    if (opened < 0)
        return -errno;
    // The result is taken before the close, which could change errno.
    const int result = Result(::ftruncate(opened, size));
    ::close(opened);
    return result;
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file)
{
    if (file)
        return Result(::futimens(int(file->fh), times));
    return Result(::utimensat(backing, Relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* file)
{
    // Without O_NOFOLLOW a link at this path is followed instead of failing with ELOOP.
    const int opened = ::openat(backing, Relative(path).c_str(), file->flags & ~O_NOFOLLOW);
    if (opened < 0)
        return -errno;
    // The descriptor travels in fh: Read, Write and Synchronize cast it back, and Release closes
    // it.
    file->fh = std::uint64_t(opened);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file)
{
    const int opened = ::openat(backing, Relative(path).c_str(), file->flags | O_CREAT, mode);
    if (opened < 0)
        return -errno;
    file->fh = std::uint64_t(opened);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    // pread takes its own offset, so requests sharing a descriptor don't disturb each other's
    // position.
    const ssize_t got = ::pread(int(file->fh), buffer, size, offset);
    return got < 0 ? -errno : int(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t written = ::pwrite(int(file->fh), buffer, size, offset);
    return written < 0 ? -errno : int(written);
}

int FileSystemStatus(const char*, struct statvfs* status)
{
    return Result(::fstatvfs(backing, status));
}

int Flush(const char* path, fuse_file_info*)
{
    // Only counted: Write has already handed the data to the backing file. The descriptor stays
    // open until Release, as duplicates of it can each bring a flush.
    Count(flushes, path);
    return 0;
}

int Release(const char*, fuse_file_info* file)
{
    ::close(int(file->fh));
    return 0;
}

int Synchronize(const char* path, int dataOnly, fuse_file_info* file)
{
    // Counted before the call, so a failed synchronization counts too, and under the path the file
    // has at that moment.
    Count(fsyncs, path);
    return Result(dataOnly ? ::fdatasync(int(file->fh)) : ::fsync(int(file->fh)));
}

// Runs as the destroy handler when the file system shuts down, so the counts are complete only
// once the process has ended.
void WriteCounts(void*)
{
    // Opened this late, after libfuse has changed the working directory to the root, so COUNTS
    // should be an absolute path. An earlier file is overwritten.
    std::FILE* counts = std::fopen(countsPath, "w");
    if (!counts)
        return;
    const std::lock_guard hold(lock);
    for (const auto& [path, count] : fsyncs)
        std::fprintf(counts, "fsync %s %d\n", path.c_str(), count);
    for (const auto& [path, count] : flushes)
        std::fprintf(counts, "flush %s %d\n", path.c_str(), count);
    std::fclose(counts);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: counting-fuse BACKING COUNTS MOUNT-POINT [FUSE OPTIONS...]\n");
        return 2;
    }
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    countsPath = argv[2];
    // Handlers not set below stay null, which libfuse takes as not provided.
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readlink = ReadLink;
    operations.mkdir = MakeFolder;
    operations.unlink = Unlink;
    operations.rmdir = RemoveFolder;
    operations.symlink = MakeLink;
    operations.rename = Rename;
    operations.link = HardLink;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.truncate = Truncate;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = FileSystemStatus;
    operations.flush = Flush;
    operations.release = Release;
    operations.fsync = Synchronize;
    operations.readdir = ReadFolder;
    operations.destroy = WriteCounts;
    operations.create = Create;
    operations.utimens = SetTimes;
    // libfuse must not see BACKING and COUNTS: "counting-fuse /b /c /m -f -s" is passed on as
    // "counting-fuse /m -f -s".
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 3, argv + argc);
    return fuse_main(int(arguments.size()), arguments.data(), &operations, nullptr);
}
