#pragma once

#include "encode/sample_format.h"

#include <QString>
#include <QStringList>

#include <expected>

// What the command line asks for.
struct BatchOptions {
    enum class Mode { Export, List, Help, Version };

    Mode mode = Mode::Export;
    // The window's two prefix boxes, both checked at its start.
    bool includeSequence = true;
    bool includeBankName = true;
    QString outputFolder = QStringLiteral("wav");
    SampleFormat format = SampleFormat::Wav;
    // Names or 0-based positions of the entries to export; every entry
    // when empty.
    QStringList only;
    QStringList banks;  // paths to bank files, as given
    // With --list: the pitch of every sample (--pitch), and one JSON array
    // in place of the tab-separated lines (--json).
    bool pitch = false;
    bool json = false;
};

// Reads the arguments (the program's own name first, as the process gets
// them). A wrong command line gives the reason, worded for standard error.
std::expected<BatchOptions, QString> ParseBatchArguments(const QStringList& arguments);

// The text printed for --help.
QString BatchHelpText();

// The line printed for --version: the program, the project's title and version.
QString BatchVersionText();

// The line that follows the reason for a wrong command line.
QString BatchUsageHint();
