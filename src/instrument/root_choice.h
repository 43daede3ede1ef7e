#pragma once

#include "instrument/key_mapping.h"
#include "pitch/pitch.h"

#include <optional>

// How sure the analysis must be of a pitch for it to stand against the
// note an entry's name carries.
inline constexpr double SurePitch = 0.5;

// The root a sample is mapped by: the measured pitch when the analysis is
// sure of it or the name carries no other note; the name's note (in tune)
// when the analysis is unsure or finds no pitch; nothing when neither
// tells one.
std::optional<SampleRoot> ChooseRoot(const std::optional<Pitch>& measured, std::optional<int> nameNote);
