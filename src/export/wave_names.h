#pragma once

#include "encode/sample_format.h"

#include <QString>

#include <optional>

// The folder the exported WAV files go to: "wav" inside the program's folder.
QString OutputFolder(const QString& programFolder);

// A sequence number as names carry it: two digits at least, 00 to 09, then 10 to 255.
QString SequenceText(int sequence);

// Which prefixes lead an exported name: the entry's sequence text, then the
// bank text, as the two check boxes of the main window choose.
struct NameChoices {
    bool includeSequence = true;
    bool includeBankName = true;
};

// The exported file name of a directory entry: its cleaned name, led by the
// sequence text and then by the bank text when `choices` ask for them, plus
// the format's extension (RAM1.PCM_07_Strings.wav; an empty name alone
// gives ".wav").
QString WaveFileName(const QString& entryName, int sequence, const QString& bankText, const NameChoices& choices,
                     SampleFormat format = SampleFormat::Wav);

// Why the file system of `folder` would refuse `fileName`, or nothing when it
// takes it: a name longer than the file system's limit (255 bytes on most)
// is refused with that limit.
std::optional<QString> FileNameRefusal(const QString& folder, const QString& fileName);
