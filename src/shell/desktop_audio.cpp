#include "desktop_audio.h"

#include "shell/message_boxes.h"
#include "shell/playback_format.h"
#include "shell/wave_layout.h"
#include "shell/wave_stream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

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
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        messages.Show(nullptr, CannotPlayMessage(file->errorString()), MessageIcon::Warning);
        return;
    }
    const std::expected<WaveLayout, QString> layout = ReadWaveLayout(*file);
    if (!layout) {
        messages.Show(nullptr, CannotPlayMessage(layout.error()), MessageIcon::Warning);
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        messages.Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        return;
    }
    const std::expected<QAudioFormat, QString> format = ChoosePlaybackFormat(device, layout->rate);
    if (!format) {
        messages.Show(nullptr, CannotPlayMessage(format.error()), MessageIcon::Warning);
        return;
    }
    std::expected<std::unique_ptr<WaveStream>, QString> opened = WaveStream::Open(std::move(file), *layout, *format);
    if (!opened) {
        messages.Show(nullptr, CannotPlayMessage(opened.error()), MessageIcon::Warning);
        return;
    }
    stream = std::move(*opened);
    sink = std::make_unique<QAudioSink>(device, *format);
    QAudioSink* playing = sink.get();
    const WaveStream* source = stream.get();
    // A sink that has played the whole stream lets its device go; an idle
    // sink whose stream goes on has only run dry for a moment.
    QObject::connect(playing, &QAudioSink::stateChanged, playing, [playing, source](QAudio::State state) {
        if (state == QAudio::IdleState && source->atEnd())
            playing->stop();
    });
    sink->start(stream.get());
    if (sink->error() == QAudio::OpenError) {
        ReleaseSound();
        messages.Show(nullptr, CannotPlayMessage(QStringLiteral("the sound device refused it")), MessageIcon::Warning);
    }
}

void DesktopAudio::StopSound()
{
    if (!hasOutputDevice())
        return;
    ReleaseSound();
}

void DesktopAudio::ReleaseSound()
{
    if (sink)
        sink->stop();
    sink.reset();
    stream.reset();
}
