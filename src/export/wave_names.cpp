/*
 * Builds the names of exported files and checks finished ones. WaveFileName joins the parts
 * without testing the result; FileNameRefusal tests a whole name, extension included, against the
 * limit NameLimit finds for the destination folder.
 */
#include "wave_names.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr long CommonNameLimit = 255;

long NameLimit(const QString& folder)
{
#ifdef Q_OS_UNIX
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf gives -1 both on an error, such as a folder that does not exist, and where no limit
    // is set; the common limit then applies.
    if (limit > 0)
        return limit;
#else
    Q_UNUSED(folder);
#endif
    return CommonNameLimit;
}

}  // namespace

QString OutputFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("/wav");
}

QString SequenceText(int sequence)
{
    return QStringLiteral("%1").arg(sequence, 2, 10, QLatin1Char('0'));
}

QString WaveFileName(const QString& entryName, int sequence, const QString& bankText, const NameChoices& choices,
                     SampleFormat format)
{
    QString name = entryName;
    if (choices.includeSequence)
        name = SequenceText(sequence) + QLatin1Char('_') + name;
    if (choices.includeBankName)
        name = bankText + QLatin1Char('_') + name;
    return name + FormatExtension(format);
}

std::optional<QString> FileNameRefusal(const QString& folder, const QString& fileName)
{
#ifdef Q_OS_WIN
    // These survive the cleaning of entry names but Windows takes none of them.
    for (const QChar c : fileName)
        if (QStringLiteral("\\*?<>|").contains(c) || c.unicode() < 32)
            return QStringLiteral("the file system refuses the character \"%1\" in a name").arg(c);
#endif
    const long limit = NameLimit(folder);
    // Counted in encoded bytes, not characters: 90 kanji take 270 bytes in UTF-8, so they exceed a
    // limit of 255.
    const auto length = QFile::encodeName(fileName).size();
    if (length > limit)
        return QStringLiteral("the name is too long for the file system (%1 bytes, at most %2)").arg(length).arg(limit);
    return std::nullopt;
}
