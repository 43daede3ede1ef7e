#pragma once

#include "pitch/pitch.h"

#include <QString>

// The name of MIDI note `note` with sharps, its octave counted so that
// middle C (60) is C4 and 69 is A4: "C-1" for 0, "G9" for 127.
QString NoteName(int note);

// The note and its tuning in whole cents, signed unless 0: "A4 +3 cents",
// "C#2 -41 cents", "E4 0 cents".
QString PitchText(const Pitch& pitch);
