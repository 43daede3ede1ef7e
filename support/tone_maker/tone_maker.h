#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A made sound and the truth about it.
struct MadeSound {
    std::string kind;         // what it is, such as "missing fundamental" or "pink noise"
    std::string description;  // its kind, note, detuning, rate and length, for messages
    int rate = 44100;
    std::vector<std::int16_t> samples;
    std::optional<double> note;  // the MIDI note it sounds at, with a fraction; none for noise and drums
};

// Harmonic tones over MIDI 24 to 108 at 8000 to 48000 Hz, 0.05 s to 4 s
// long (but at least six periods), detuned by up to 49 cents either way,
// with varied partials (a missing or a weak fundamental among them),
// steady, decaying or attacked envelopes, and half of those at least
// 0.4 s long with a vibrato of 15 cents either way. The same seed makes the same sounds.
std::vector<MadeSound> MakeTones(int count, std::uint32_t seed);

// Sounds with no pitch: white and pink noise, kicks, snares, hats and
// silence, in turn.
std::vector<MadeSound> MakeUnpitchedSounds(int count, std::uint32_t seed);

// The kinds MakeTones and MakeUnpitchedSounds make, in the order they make them.
const std::vector<std::string>& ToneKinds();
const std::vector<std::string>& UnpitchedKinds();
