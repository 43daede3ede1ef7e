#pragma once

#include <QByteArrayView>
#include <QStringList>

// Runs veltrane-extract's whole command (RunBatchCommand) on the command
// line that `input` describes (batch_input.h), in a fresh private work
// folder holding whole, damaged and fuzzed banks, a link to a bank, a link
// to nothing, a folder named like a bank and a bank named ":Colon.pcm".
// Returns every way the run disagrees with the files: an exit status other
// than 0, 1 and 2 or one that does not match what happened, output or
// messages that do not say what was done, a file written that is not the
// whole WAV file its sample gives (for FLAC and AIFF: does not decode to
// its rate and samples), an entry written that --only did not pick, a file
// written outside the output folder, a file that should be there and is
// not, or anything else changed. Empty when all agree.
QStringList CheckBatchBytes(QByteArrayView input);
