#pragma once

#include "base/error.h"

#include <QString>

#include <optional>

// The folder the program works in: where it looks for banks at every
// start-up and under which it makes "wav" for the exports.
struct ProgramFolder {
    QString path;
    // True for an installed copy, whose own folder (/usr/bin) is no place
    // for the user's files.
    bool installed = false;
    // Why an installed copy's folder could not be made; the program still
    // works on that path, and each export then says what fails there.
    std::optional<Error> problem;
};

// The name of the folder, inside the user's music folder, that an installed
// copy works in.
inline constexpr char UserFolderName[] = "Veltrane";

// True when the executable in `executableFolder` is an installed copy: it
// sits in a folder named "bin" whose sibling "share" holds the program's
// desktop entry, as every installation puts it.
bool IsInstalledCopy(const QString& executableFolder);

// An installed copy works in "Veltrane" inside `musicFolder`, made when
// missing; any other copy works in its own folder, as it always has.
ProgramFolder ChooseProgramFolder(const QString& executableFolder, const QString& musicFolder);
