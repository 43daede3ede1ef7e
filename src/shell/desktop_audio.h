#pragma once

#include "shell/audio.h"

#include <functional>
#include <memory>

class MessageBoxes;
class QSoundEffect;

// Sound through Qt Multimedia's QSoundEffect.
class DesktopAudio final : public Audio {
public:
    // Tells whether a sound output device exists; asked before every play
    // and stop, since devices come and go while the program runs.
    using DeviceTest = std::function<bool()>;

    explicit DesktopAudio(MessageBoxes& messages, DeviceTest hasOutputDevice = HasAudioOutput);
    ~DesktopAudio() override;

    // Without a device shows "No soundcard detected !" and plays nothing.
    void PlayWave(const QString& path) override;
    void StopSound() override;

    // The sound PlayWave started last and nothing has stopped since, if any.
    const QSoundEffect* CurrentSound() const { return sound.get(); }

    // True when the system offers at least one audio output.
    static bool HasAudioOutput();

private:
    void ReleaseSound();

    MessageBoxes& messages;
    DeviceTest hasOutputDevice;
    std::unique_ptr<QSoundEffect> sound;
};
