#pragma once

#include "shell/audio.h"

#include <QMetaObject>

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
    // Tells whether a sound output device exists; asked before every play,
    // since devices come and go while the program runs.
    using DeviceTest = std::function<bool()>;

    explicit DesktopAudio(MessageBoxes& messages, DeviceTest hasOutputDevice = HasAudioOutput);
    ~DesktopAudio() override;

    // Without a device shows "No soundcard detected !" and plays nothing; a
    // file that cannot be played (a rate of 0 Hz, a damaged header, a device
    // refusing it now or once it has begun) is told in a warning.
    void PlayWave(const QString& path) override;
    void StopSound() override;

    // The sink of the sound PlayWave started last, while nothing has
    // stopped it; it stops and is released by itself soon after the
    // sound's end, closing the file.
    const QAudioSink* CurrentSink() const { return sink.get(); }

    // True when the system offers at least one audio output.
    static bool HasAudioOutput();

    // The warning for a file that cannot be played, for `reason`.
    static QString CannotPlayMessage(const QString& reason);

private:
    void ReleaseSound();
    void Start(const QString& path);
    void StartSink(const QAudioDevice& device, const QAudioFormat& format);
    // Releases the sound the device would not play and says so.
    void Refused();
    void ShowCannotPlay(const QString& reason);

    MessageBoxes& messages;
    DeviceTest hasOutputDevice;
    // The sink reads the stream, so it goes first.
    std::unique_ptr<WaveStream> stream;
    std::unique_ptr<QAudioSink> sink;
    // The sink's state watched for its end and for a late refusal.
    QMetaObject::Connection watch;
};
