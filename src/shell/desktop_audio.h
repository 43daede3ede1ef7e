#pragma once

#include "shell/audio.h"

#include <functional>
#include <memory>

class MessageBoxes;
class QAudioDevice;
class QAudioFormat;
class QAudioSink;
class WaveStream;

// Sound through Qt Multimedia's QAudioSink, fed from the file as it plays
// and converted to a rate the device takes.
class DesktopAudio final : public Audio {
public:
    // Tells whether a sound output device exists; asked before every play
    // and stop, since devices come and go while the program runs.
    using DeviceTest = std::function<bool()>;

    explicit DesktopAudio(MessageBoxes& messages, DeviceTest hasOutputDevice = HasAudioOutput);
    ~DesktopAudio() override;

    // Without a device shows "No soundcard detected !" and plays nothing; a
    // file that cannot be played (a rate of 0 Hz, a damaged header) is told
    // in a warning.
    void PlayWave(const QString& path) override;
    void StopSound() override;

    // The sink of the sound PlayWave started last, while nothing has
    // stopped it; it stops by itself at the sound's end.
    const QAudioSink* CurrentSink() const { return sink.get(); }

    // True when the system offers at least one audio output.
    static bool HasAudioOutput();

    // The warning for a file that cannot be played, for `reason`.
    static QString CannotPlayMessage(const QString& reason);

private:
    void ReleaseSound();
    void Start(const QString& path);
    void StartSink(const QAudioDevice& device, const QAudioFormat& format);
    void ShowCannotPlay(const QString& reason);

    MessageBoxes& messages;
    DeviceTest hasOutputDevice;
    // The sink reads the stream, so it goes first.
    std::unique_ptr<WaveStream> stream;
    std::unique_ptr<QAudioSink> sink;
};
