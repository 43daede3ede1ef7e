#pragma once

#include "base/error.h"
#include "pitch/pitch.h"

#include <QString>

#include <expected>
#include <optional>

// The pitch of the 16-bit mono WAV file at `path` (a preview cache file),
// read in one pass with a small buffer at the rate its header gives; no
// pitch (std::nullopt) for noise, drums, silence and too short a sample.
std::expected<std::optional<Pitch>, Error> ReadWavePitch(const QString& path);
