#pragma once

#include "files/file_handle.h"
#include "files/file_system.h"

#include <QString>

// The preview folder one copy of the program uses inside one of the user's
// folders, held for the copy's run by a lock on a file beside it, so that
// two copies running at once never empty or overwrite each other's files.
// The first copy takes "pa1x/" with the lock "pa1x.lock"; a copy that finds
// that lock held takes a private "pa1x-<process id>/" with a lock of its own
// and removes the folder when it ends. A private folder whose lock is no
// longer held is what a copy that died left, and the next claim removes it.
// Locks go with their process, however it ends. Every file operation goes
// through the claim's FileSystem.
class CacheClaim {
public:
    // Claims a folder in `parent` (ending in "/"), made when missing. An
    // empty `parent` claims nothing; a parent where no lock can be taken
    // gives "pa1x/" unlocked, as a single copy would use it.
    CacheClaim(const QString& parent, FileSystem& files);
    // Lets the lock go, as Release does.
    ~CacheClaim();
    CacheClaim(const CacheClaim&) = delete;
    CacheClaim& operator=(const CacheClaim&) = delete;

    // The folder claimed, ending in "/"; empty when none was.
    const QString& Folder() const { return folder; }
    // Whether it is a private folder of this copy's own.
    bool Private() const { return !own.isEmpty(); }
    // Lets the lock go; a private folder goes first, with what is left in it
    // and in its drag folder, and its lock file with it. Afterwards the
    // claim holds no folder.
    void Release();

private:
    // Takes the lock `name` in the open `parentFolder`: true when held now.
    bool Lock(int parentFolder, const QByteArray& name);
    // Removes the private folders, and their locks, that no copy holds.
    void RemoveAbandoned(int parentFolder);
    void RemovePrivateFolder(int parentFolder, const QByteArray& name);

    FileSystem& files;
    QString parent;
    QString folder;
    QByteArray own;  // the private folder's name; empty for "pa1x"
    FileHandle lock;
};
