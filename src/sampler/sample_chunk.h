#pragma once

#include "instrument/key_mapping.h"

#include <QByteArray>

// The bytes of a WAV file's `smpl` chunk that tell samplers the key a
// sample sounds at: its root's MIDI note and, as a fraction of a semitone
// above it, the root's cents (a flat root is told as the note below and
// most of a semitone). It holds no loop: the banks keep none that the
// program reads.
QByteArray SampleChunk(int rate, const SampleRoot& root);

// Its size, header included, known before the root is.
inline constexpr int SampleChunkSize = 8 + 36;
