#include "program_folder.h"

#include "build_settings.h"
#include "files/make_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString DesktopEntryPath(const QString& executableFolder)
{
    return QDir(executableFolder)
        .filePath(QStringLiteral("../share/applications/%1.desktop").arg(QString::fromUtf8(BuildSettings::DesktopId)));
}

}  // namespace

bool IsInstalledCopy(const QString& executableFolder)
{
    if (QFileInfo(executableFolder).fileName() != QLatin1String("bin"))
        return false;
    return QFileInfo(DesktopEntryPath(executableFolder)).isFile();
}

ProgramFolder ChooseProgramFolder(const QString& executableFolder, const QString& musicFolder)
{
    if (!IsInstalledCopy(executableFolder))
        return ProgramFolder{executableFolder, false, std::nullopt};
    // Without a home there is no user folder to make; the program's own
    // folder is then the only one left, and exports say why they fail there.
    if (musicFolder.isEmpty())
        return ProgramFolder{executableFolder, true,
                             Error{QString(), QStringLiteral("the user's music folder is not known")}};
    const QString path = QDir(musicFolder).filePath(QString::fromLatin1(UserFolderName));
    auto made = MakeFolder(path, QStringLiteral("the folder for banks and exports"));
    return ProgramFolder{path, true, made ? std::nullopt : std::optional<Error>(made.error())};
}
