#pragma once

#include <QList>

#include <optional>

// Where a sample sounds: the MIDI key it is at and how far it is from that
// key's true pitch, in cents (-50 to +50, positive when sharp).
struct SampleRoot {
    int note = 60;
    double cents = 0;
};

// The keys one sample of an instrument plays.
struct KeyZone {
    int sample = 0;  // its place among the instrument's samples
    int lowKey = 0;
    int highKey = 127;
    // The key at which the sample plays at its own speed, and the tuning in
    // cents that puts it in tune there (the opposite of its root's cents).
    int keyCenter = 60;
    double tune = 0;
};

// How an instrument's samples lie on the keys 0 to 127.
struct KeyMap {
    // In key order; no key is in two zones.
    QList<KeyZone> zones;
    // Samples that play no key, by their place in the instrument: the later
    // samples of one root, the samples without a pitch in an instrument with
    // pitched ones, and the drums past key 127.
    QList<int> unmapped;
    // No sample has a pitch: one key each from C1 upward.
    bool drumKit = false;
};

// The first key of a drum kit: C1.
inline constexpr int FirstDrumKey = 36;

// Maps the samples whose roots are `roots` (in the instrument's order;
// nothing for a sample without a pitch). Pitched samples, sorted by root,
// each play from halfway below their root to halfway above: a key exactly
// between two roots goes to the upper sample, which then plays it a little
// slowed down rather than sped up. The lowest reaches down to key 0, the
// highest up to 127, so every key sounds exactly one sample. Of samples on
// one root the first keeps it and the others play nothing. Where no sample
// has a pitch, the instrument is a drum kit: each sample plays one key at
// its own speed, from C1 (36) upward in the instrument's order.
KeyMap MapKeys(const QList<std::optional<SampleRoot>>& roots);
