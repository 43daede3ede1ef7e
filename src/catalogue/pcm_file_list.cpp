#include "pcm_file_list.h"

#include "files/failure_reason.h"
#include "files/file_handle.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace {

// Hidden files are no banks, as file managers do not show them either.
bool HasBankName(const QByteArray& name)
{
    return !name.startsWith('.') && name.toLower().endsWith(".pcm");
}

// Only a regular file, directly or through links, is ever opened as a bank:
// never a folder, a pipe, a device, a link to nothing or a loop of links.
bool IsRegularFile(const NameStatus& status)
{
    using Kind = NameStatus::Kind;
    return status.kind == Kind::RegularFile || (status.kind == Kind::Link && status.target == Kind::RegularFile);
}

void SortNaturally(QStringList& names)
{
    // The C locale ignores numeric mode, so a fixed locale keeps the order
    // the same on every machine.
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The order is total, so a plain sort gives the one order there is.
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        // Names equal but for case still get one fixed order.
        return order != 0 ? order < 0 : a < b;
    });
}

}  // namespace

std::expected<PcmFileList, Error> ListPcmFiles(const QString& folder, FileSystem& files)
{
    const auto failed = [&](SystemError failure) {
        return std::unexpected(
            Error{QDir::toNativeSeparators(folder),
                  QStringLiteral("the folder cannot be listed: ") + FileFailureReason(failure.number)});
    };
    const auto opened = files.OpenFolder(QFile::encodeName(folder));
    if (!opened)
        return failed(opened.error());
    const FileHandle handle(files, *opened);
    const auto names = files.List(handle.Descriptor());
    if (!names)
        return failed(names.error());
    PcmFileList banks;
    for (const QByteArray& name : *names) {
        if (!HasBankName(name))
            continue;
        // A bank that cannot be looked at is listed, so that reading it
        // tells what is wrong with it.
        const auto status = files.Status(handle.Descriptor(), name);
        if (status && !IsRegularFile(*status))
            continue;
        const QString decoded = QFile::decodeName(name);
        // Such a name decodes to another one (old archives carry Latin-1
        // names), and opening that would find nothing.
        if (QFile::encodeName(decoded) != name)
            banks.unnamable.append(
                Error{decoded,
                      QStringLiteral("cannot be opened: its file name is not in UTF-8, this system's character "
                                     "encoding; rename the file to read it")});
        else
            banks.names.append(decoded);
    }
    SortNaturally(banks.names);
    return banks;
}
