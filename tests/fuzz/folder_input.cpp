/*
 * Turns raw fuzz bytes into a folder description, and builds such bytes from chosen values.
 * DecodeFolderInput splits the input, reads the actions from the first part, then takes each later
 * part through DecodeEntry and ResolveLink in input order, since names and links depend on the
 * entries before them. The two encoders write parts in the layout this decoding reads.
 */
#include "folder_input.h"

#include "fuzz_input.h"

#include <QSet>

namespace {

constexpr qsizetype NameBytes = 64;

FolderEntry::Kind KindOfMarker(QChar marker)
{
    if (marker == u'#')
        return FolderEntry::Kind::Folder;
    if (marker == u'@')
        return FolderEntry::Kind::Link;
    if (marker == u'!')
        return FolderEntry::Kind::DanglingLink;
    if (marker == u'|')
        return FolderEntry::Kind::Pipe;
    return FolderEntry::Kind::File;
}

// A name the file system takes, unique in the folder: no separator or NUL,
// never "." or "..", and a clash made unique by its position.
QString UsableName(QString name, int position, const QSet<QString>& taken)
{
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    // A part that is only "#" and a line break arrives here with an empty name; as the third entry
    // it becomes the folder bank3.pcm.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("bank%1.pcm").arg(position);
    if (taken.contains(name))
        name = QString::number(position) + name;
    return name;
}

FolderEntry DecodeEntry(const QByteArray& part, int position, const QSet<QString>& taken)
{
    FolderEntry entry;
    // The break must be among the first 64 bytes, so a name has at most 63, marker included. A
    // break at byte 0 leaves the name empty and the kind File.
    const qsizetype lineEnd = part.left(NameBytes).indexOf('\n');
    QString name = lineEnd < 0 ? QString() : QString::fromUtf8(part.left(lineEnd));
    entry.bytes = lineEnd < 0 ? part : part.mid(lineEnd + 1);
    if (!name.isEmpty()) {
        entry.kind = KindOfMarker(name.front());
        if (entry.kind != FolderEntry::Kind::File)
            name.remove(0, 1);
    }
    entry.name = UsableName(name, position, taken);
    return entry;
}

// Links take the bytes of the last plain file before them; with none to
// point at, a link points at nothing.
void ResolveLink(FolderEntry& entry, const FolderEntry* lastFile)
{
    // The early return keeps the copied bytes from the clear() at the end, which empties every
    // other entry that is not a file.
    if (entry.kind == FolderEntry::Kind::Link && lastFile) {
        entry.linkTarget = lastFile->name;
        entry.bytes = lastFile->bytes;
        return;
    }
    if (entry.kind == FolderEntry::Kind::Link || entry.kind == FolderEntry::Kind::DanglingLink) {
        entry.kind = FolderEntry::Kind::DanglingLink;
        entry.linkTarget = QStringLiteral("no such bank");
    }
    if (entry.kind != FolderEntry::Kind::File)
        entry.bytes.clear();
}

}  // namespace

FolderInput DecodeFolderInput(QByteArrayView input)
{
    // The extra part is for the actions. Separators inside the eighth entry stay in its bytes.
    // Empty input still yields one part, so first() is valid.
    const QList<QByteArray> parts = SplitFuzzInput(input, FolderInputMaxEntries + 1);
    FolderInput folder;
    const QByteArray& actions = parts.first();
    folder.selectedRows = actions.size() > 0 ? std::uint8_t(actions[0]) : 0;
    folder.search = FolderInput::Search(actions.size() > 1 ? std::uint8_t(actions[1]) % 3 : 0);
    folder.searchBytes = actions.mid(2);

    QSet<QString> taken;
    // An index rather than a pointer, because append() may move the entries.
    int lastFile = -1;
    for (int k = 1; k < parts.size(); ++k) {
        FolderEntry entry = DecodeEntry(parts[k], k, taken);
        ResolveLink(entry, lastFile >= 0 ? &folder.entries[lastFile] : nullptr);
        taken.insert(entry.name);
        if (entry.kind == FolderEntry::Kind::File)
            lastFile = int(folder.entries.size());
        folder.entries.append(entry);
    }
    return folder;
}

QByteArray EncodeFolderEntry(const QString& markedName, const QByteArray& bytes)
{
    return markedName.toUtf8() + '\n' + bytes;
}

QByteArray EncodeFolderActions(std::uint8_t selectedRows, FolderInput::Search search, const QByteArray& searchBytes)
{
    return QByteArray(1, char(selectedRows)) + char(int(search)) + searchBytes;
}
