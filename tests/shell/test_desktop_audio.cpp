#include "fake_shell.h"
#include "shell/desktop_audio.h"

#include <QFile>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

class TestDesktopAudio : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;

    // A short, silent mono 16-bit WAV file.
    QString WaveFile(const QString& name)
    {
        const int samples = 441;
        QByteArray bytes("RIFF----WAVEfmt ");
        auto append32 = [&bytes](quint32 value) {
            for (int k = 0; k < 4; ++k)
                bytes.append(char((value >> (8 * k)) & 0xFF));
        };
        auto append16 = [&bytes](quint16 value) {
            bytes.append(char(value & 0xFF));
            bytes.append(char(value >> 8));
        };
        append32(16);
        append16(1);
        append16(1);
        append32(44100);
        append32(88200);
        append16(2);
        append16(16);
        bytes.append("data");
        append32(samples * 2);
        bytes.append(QByteArray(samples * 2, '\0'));
        const quint32 riff = quint32(bytes.size() - 8);
        for (int k = 0; k < 4; ++k)
            bytes[4 + k] = char((riff >> (8 * k)) & 0xFF);
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void noDeviceShowsAPlainBoxAndPlaysNothing()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return false; });
        audio.PlayWave(WaveFile("a.wav"));
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("No soundcard detected !"));
        QCOMPARE(messages.boxes[0].icon, MessageIcon::None);
        QVERIFY(audio.CurrentSound() == nullptr);
    }

    void stopWithoutDeviceIsSilent()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return false; });
        audio.StopSound();
        audio.StopSound();
        QVERIFY(messages.boxes.isEmpty());
    }

    void stopWhenNothingPlaysIsHarmless()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return true; });
        audio.StopSound();
        QVERIFY(audio.CurrentSound() == nullptr);
        QVERIFY(messages.boxes.isEmpty());
    }

    void newPlayCutsOffTheSoundBefore()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return true; });
        const QString first = WaveFile("first.wav");
        const QString second = WaveFile("second.wav");

        audio.PlayWave(first);
        QPointer<const QSoundEffect> earlier = audio.CurrentSound();
        QVERIFY(earlier);
        QCOMPARE(earlier->source(), QUrl::fromLocalFile(first));

        audio.PlayWave(second);
        // The earlier sound is stopped and gone, the new one has the new file.
        QVERIFY(earlier.isNull());
        QVERIFY(audio.CurrentSound());
        QCOMPARE(audio.CurrentSound()->source(), QUrl::fromLocalFile(second));

        audio.StopSound();
        QVERIFY(audio.CurrentSound() == nullptr);
        QVERIFY(messages.boxes.isEmpty());
    }

    void replayingARewrittenFileLoadsItAfresh()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return true; });
        const QString path = WaveFile("same.wav");
        audio.PlayWave(path);
        QPointer<const QSoundEffect> earlier = audio.CurrentSound();
        audio.PlayWave(path);
        QVERIFY(earlier.isNull());
        QCOMPARE(audio.CurrentSound()->source(), QUrl::fromLocalFile(path));
    }

    void deviceTestIsAskedEveryTime()
    {
        FakeMessageBoxes messages;
        bool present = true;
        DesktopAudio audio(messages, [&present] { return present; });
        audio.PlayWave(WaveFile("b.wav"));
        QVERIFY(messages.boxes.isEmpty());
        present = false;
        audio.PlayWave(WaveFile("b.wav"));
        QCOMPARE(messages.boxes.size(), 1);
    }
};

QTEST_MAIN(TestDesktopAudio)
#include "test_desktop_audio.moc"
