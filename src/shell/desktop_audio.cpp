#include "desktop_audio.h"

#include "shell/message_boxes.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

DesktopAudio::DesktopAudio(MessageBoxes& messages, DeviceTest hasOutputDevice)
    : messages(messages), hasOutputDevice(std::move(hasOutputDevice))
{
}

DesktopAudio::~DesktopAudio() = default;

bool DesktopAudio::HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void DesktopAudio::PlayWave(const QString& path)
{
    if (!hasOutputDevice()) {
        messages.Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        return;
    }
    ReleaseSound();
    // A fresh effect for every play: QSoundEffect keeps the samples of a
    // source it has loaded, and a preview file may have been rewritten
    // since under the same name.
    sound = std::make_unique<QSoundEffect>();
    sound->setSource(QUrl::fromLocalFile(path));
    // Playing before the file has loaded is queued until it has.
    sound->play();
}

void DesktopAudio::StopSound()
{
    if (!hasOutputDevice())
        return;
    ReleaseSound();
}

void DesktopAudio::ReleaseSound()
{
    if (!sound)
        return;
    sound->stop();
    sound.reset();
}
