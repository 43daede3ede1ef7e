#include "files/flush_method.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Served from elsewhere: syncfs ends at the kernel's side of the file system
// and sends the server nothing, so only a flush of each file reaches it.
constexpr std::array<std::uint32_t, 14> RemoteTypes = {
    0x65735546,  // FUSE (sshfs, rclone, MTP, virtiofs, glusterfs...)
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
    0x01021997,  // 9p
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x564C,      // NCP
    0x0BD00BD0,  // Lustre
    0x20030528,  // OrangeFS
    0x47504653,  // GPFS
};

// One journal, committed in order, where a folder's flush commits every
// change made before it (ext3 and ext4 share the number with ext2, whose
// rare journal-less use a folder's flush does not cover).
constexpr std::array<std::uint32_t, 2> JournalTypes = {
    0xEF53,      // ext4, ext3
    0x58465342,  // XFS
};

bool Among(const auto& types, qint64 type)
{
    return std::find(types.begin(), types.end(), std::uint32_t(type)) != types.end();
}

}  // namespace

FlushMethod FlushMethodFor(qint64 type)
{
    if (Among(RemoteTypes, type))
        return FlushMethod::EachFile;
    if (Among(JournalTypes, type))
        return FlushMethod::OwnFilesThenFolder;
    return FlushMethod::WholeFileSystem;
}
