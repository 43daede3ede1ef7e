// Plays a WAV file through the real sound service, for measuring the
// memory playback takes (under /usr/bin/time -v) against the file's length:
//
//   veltrane-play-bench WAV SECONDS    plays WAV for SECONDS, or to its end
//
// It needs a sound server; a PulseAudio null sink serves.

#include "shell/desktop_audio.h"
#include "shell/message_boxes.h"

#include <QApplication>
#include <QAudioSink>
#include <QTimer>

#include <cstdio>

namespace {

// Prints every box the service would show instead of blocking on it.
class PrintedMessages final : public MessageBoxes {
public:
    void Show(QWidget*, const QString& text, MessageIcon) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ShowList(QWidget*, const QList<MessageParagraph>& paragraphs, MessageIcon) override
    {
        for (const MessageParagraph& paragraph : paragraphs)
            Show(nullptr, paragraph.opening, MessageIcon::None);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: veltrane-play-bench WAV SECONDS\n", stderr);
        return 2;
    }
    PrintedMessages messages;
    DesktopAudio audio(messages);
    audio.PlayWave(arguments[1]);
    if (!audio.CurrentSink())
        return 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&audio] {
        if (audio.CurrentSink()->state() == QAudio::StoppedState)
            QCoreApplication::quit();
    });
    poll.start(100);
    QTimer::singleShot(int(arguments[2].toDouble() * 1000), &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("played %.1f s\n", double(audio.CurrentSink()->processedUSecs()) / 1e6);
    return 0;
}
