#pragma once

#include <QString>

#include <optional>

// An entry name split into the instrument it belongs to and what tells its
// samples apart. The part at the end that tells them apart is one of:
// - a note with its octave, `C2`, `F#2`, `Db3`, `C-1`, `Gs4` (s for sharp),
//   after a space, `_` or `-`, or straight after a lower-case letter
//   (`PianoC2`); it gives the note, C4 being MIDI 60;
// - a counter or octave number, after a space, `_` or `-` (`PIANO_3`,
//   `Strings 12`), or of one or two digits straight after a letter
//   (`Kick1`, but `TR808` stays whole).
// Separators left at the end of the stem go; a name with no such ending is
// its own stem, so `Piano` and `Piano 2` belong together.
struct EntryNameParts {
    QString stem;
    // The MIDI note the name carries, 0 to 127.
    std::optional<int> note;
};

EntryNameParts SplitEntryName(const QString& name);

// The MIDI note a note name stands for (`C4` is 60, `A4` 69, `C-1` 0), or
// nothing when `text` is no whole note name or falls outside 0 to 127.
std::optional<int> NoteNamed(const QString& text);
