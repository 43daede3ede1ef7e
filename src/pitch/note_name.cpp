/*
 * Turns note numbers and tunings into display text, PitchText building on NoteName.
 */
#include "pitch/note_name.h"

#include <array>
#include <cmath>

QString NoteName(int note)
{
    static constexpr std::array<const char*, 12> Names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
    // A negative note is not allowed, as its remainder would index outside Names.
    const int octave = note / 12 - 1;
    return QString::fromLatin1(Names[std::size_t(note % 12)]) + QString::number(octave);
}

QString PitchText(const Pitch& pitch)
{
    // Rounded before the sign is chosen, so 0.4 gives "0" and not "+0".
    const long cents = std::lround(pitch.cents);
    const QString tuning = cents > 0 ? QStringLiteral("+%1").arg(cents) : QString::number(cents);
    return NoteName(pitch.note) + QLatin1Char(' ') + tuning + QStringLiteral(" cents");
}
