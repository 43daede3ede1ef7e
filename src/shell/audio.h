#pragma once

#include <QString>

// Plays the preview's WAV files.
class Audio {
public:
    virtual ~Audio() = default;
    // Starts playing the WAV file at `path` and returns at once; a sound
    // still playing is cut off first.
    virtual void PlayWave(const QString& path) = 0;
    // Stops the sound that PlayWave started; harmless when nothing plays.
    virtual void StopSound() = 0;
};
