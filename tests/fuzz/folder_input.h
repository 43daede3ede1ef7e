#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

// A PCM folder and what the user does in it, carved from one fuzz input.
//
// The input is parts (see fuzz_input.h): first the actions, then one part
// a folder entry. The actions are a byte whose bit k selects bank list line
// k, a byte that says how the search text is made (FolderInput::Search),
// and the bytes the text is made from. An entry part is its name, a line
// break, and the file's bytes; a name that starts with '#' makes a folder,
// with '@' a link to the last plain file before it, with '!' a link to
// nothing, with '|' a named pipe (which no reader may wait on). A part with no line break in its first 64 bytes is all file,
// named after its position.
struct FolderEntry {
    enum class Kind { File, Folder, Link, DanglingLink, Pipe };
    Kind kind = Kind::File;
    QString name;
    QByteArray bytes;    // a file's bytes; a link's are those of its target
    QString linkTarget;  // the name a link points at
};

struct FolderInput {
    // The search text is the bytes as UTF-8, or cut from a catalogue name
    // (the bytes pick the name, the first character and the length, so a
    // search finds something), or that many spaces.
    enum class Search { Typed, FromName, Spaces };

    QList<FolderEntry> entries;
    std::uint8_t selectedRows = 0;
    Search search = Search::Typed;
    QByteArray searchBytes;
};

inline constexpr int FolderInputMaxEntries = 8;

FolderInput DecodeFolderInput(QByteArrayView input);

// The part of an input that stands for `entry`, named with its marker.
QByteArray EncodeFolderEntry(const QString& markedName, const QByteArray& bytes);
QByteArray EncodeFolderActions(std::uint8_t selectedRows, FolderInput::Search search, const QByteArray& searchBytes);
