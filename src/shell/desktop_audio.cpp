#include "desktop_audio.h"

#include "shell/message_boxes.h"
#include "shell/playback_format.h"
#include "shell/wave_layout.h"
#include "shell/wave_stream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

namespace {

struct OpenedWave {
    std::unique_ptr<QFile> file;
    WaveLayout layout;
};

// The WAV file at `path`, open and its sound data found.
std::expected<OpenedWave, QString> OpenWave(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return std::unexpected(file->errorString());
    const std::expected<WaveLayout, QString> layout = ReadWaveLayout(*file);
    if (!layout)
        return std::unexpected(layout.error());
    return OpenedWave{std::move(file), *layout};
}

}  // namespace

DesktopAudio::DesktopAudio(MessageBoxes& messages, DeviceTest hasOutputDevice)
    : messages(messages), hasOutputDevice(std::move(hasOutputDevice))
{
}

DesktopAudio::~DesktopAudio()
{
    ReleaseSound();
}

bool DesktopAudio::HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString DesktopAudio::CannotPlayMessage(const QString& reason)
{
    return QStringLiteral("This sample cannot be played: ") + reason + u'.';
}

void DesktopAudio::PlayWave(const QString& path)
{
    if (!hasOutputDevice()) {
        messages.Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        return;
    }
    ReleaseSound();
    Start(path);
}

void DesktopAudio::Start(const QString& path)
{
    std::expected<OpenedWave, QString> wave = OpenWave(path);
    if (!wave) {
        ShowCannotPlay(wave.error());
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        messages.Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        return;
    }
    const std::expected<QAudioFormat, QString> format = ChoosePlaybackFormat(device, wave->layout.rate);
    if (!format) {
        ShowCannotPlay(format.error());
        return;
    }
    std::expected<std::unique_ptr<WaveStream>, QString> opened =
        WaveStream::Open(std::move(wave->file), wave->layout, *format);
    if (!opened) {
        ShowCannotPlay(opened.error());
        return;
    }
    stream = std::move(*opened);
    StartSink(device, *format);
}

void DesktopAudio::StartSink(const QAudioDevice& device, const QAudioFormat& format)
{
    sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* playing = sink.get();
    const WaveStream* source = stream.get();
    // A sink that has played the whole stream lets its device and the file
    // go; an idle sink whose stream goes on has only run dry for a moment.
    // Both are released from a queued call, never inside the sink's own
    // signal, and the call is dropped with the sink should another sound
    // replace it first.
    watch = QObject::connect(playing, &QAudioSink::stateChanged, playing, [this, playing, source](QAudio::State state) {
        if (state == QAudio::IdleState && source->atEnd())
            QMetaObject::invokeMethod(playing, [this] { ReleaseSound(); }, Qt::QueuedConnection);
        // Some sound servers refuse a stream only once it has begun to connect.
        else if (state == QAudio::StoppedState && playing->error() != QAudio::NoError)
            QMetaObject::invokeMethod(playing, [this] { Refused(); }, Qt::QueuedConnection);
    });
    sink->start(stream.get());
    if (sink->state() == QAudio::StoppedState && sink->error() != QAudio::NoError)
        Refused();
}

void DesktopAudio::Refused()
{
    ReleaseSound();
    ShowCannotPlay(QStringLiteral("the sound device refused it"));
}

void DesktopAudio::ShowCannotPlay(const QString& reason)
{
    messages.Show(nullptr, CannotPlayMessage(reason), MessageIcon::Warning);
}

// Asks no device: a sound begun while a device was there is released
// even when the device has gone since.
void DesktopAudio::StopSound()
{
    ReleaseSound();
}

void DesktopAudio::ReleaseSound()
{
    if (sink) {
        // Stopped on purpose, the sink has nothing more to tell.
        QObject::disconnect(watch);
        sink->stop();
    }
    sink.reset();
    stream.reset();
}
