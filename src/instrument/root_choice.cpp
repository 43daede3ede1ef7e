/*
 * Tries the measured pitch first, then the name's note.
 */
#include "instrument/root_choice.h"

std::optional<SampleRoot> ChooseRoot(const std::optional<Pitch>& measured, std::optional<int> nameNote)
{
    // Agreement lets an unsure measurement keep its cents, which the name's note would set to 0.
    const bool agrees = measured && nameNote && measured->note == *nameNote;
    if (measured && (measured->confidence >= SurePitch || !nameNote || agrees))
        return SampleRoot{measured->note, measured->cents};
    if (nameNote)
        return SampleRoot{*nameNote, 0};
    return std::nullopt;
}
