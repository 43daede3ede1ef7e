/*
 * Checks DesktopAudio through the message boxes it raises and the sink it holds. Each test builds
 * the service on a FakeMessageBoxes, which records the boxes, and a function that answers whether
 * a device is present, so the machine's own hardware does not decide the outcome. The WAV files
 * come from ExpectedWave and go into a temporary folder that the tests of the class share, so each
 * test uses file names of its own.
 */
#include "fake_shell.h"
#include "shell/desktop_audio.h"
#include "wave_expectations.h"

#include <QTemporaryDir>
#include <QTest>

// The service without a sound server: what it tells before any device is
// opened. Playing for real is test_real_playback's.
class TestDesktopAudio : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;

    QString WaveFile(const QString& name, int rate)
    {
        const QString path = folder.filePath(name);
        // 882 zero bytes are 441 samples of 16 bits: 10 ms of silence at 44100 Hz.
        Put(path, ExpectedWave(QByteArray(882, '\0'), rate));
        return path;
    }

private slots:
    void noDeviceShowsAPlainBoxAndPlaysNothing()
    {
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return false; });
        audio.PlayWave(WaveFile("a.wav", 44100));
        // QCOMPARE leaves the test on a mismatch, so boxes[0] is read only when it exists.
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("No soundcard detected !"));
        QCOMPARE(messages.boxes[0].icon, MessageIcon::None);
        QVERIFY(audio.CurrentSink() == nullptr);
    }

    void stopIsHarmless_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("without a device") << false;
        QTest::newRow("with nothing playing") << true;
    }

    void stopIsHarmless()
    {
        QFETCH(bool, device);
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [device] { return device; });
        audio.StopSound();
        audio.StopSound();
        QVERIFY(audio.CurrentSink() == nullptr);
        QVERIFY(messages.boxes.isEmpty());
    }

    void unplayableFileIsTold_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rate 0") << ExpectedWave(QByteArray(4, '\1'), 0) << QStringLiteral("its rate is 0 Hz");
        QTest::newRow("not a WAV file") << QByteArray("PA1X bank") << QStringLiteral("it is not a WAV file");
        // Empty contents mean that no file is written at all.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("No such file or directory");
    }

    void unplayableFileIsTold()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        // The row's name is the file name, so no row finds a file left by another.
        const QString path = folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
        if (!contents.isEmpty())
            Put(path, contents);
        FakeMessageBoxes messages;
        DesktopAudio audio(messages, [] { return true; });
        audio.PlayWave(path);
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes[0].text, QStringLiteral("This sample cannot be played: ") + reason + u'.');
        QCOMPARE(messages.boxes[0].icon, MessageIcon::Warning);
        QVERIFY(audio.CurrentSink() == nullptr);
    }

    void deviceTestIsAskedEveryTime()
    {
        FakeMessageBoxes messages;
        bool present = true;
        // Captured by reference, so the change to `present` below reaches the service already
        // built.
        DesktopAudio audio(messages, [&present] { return present; });
        // Rate 0 gets the file refused with a warning, so the first call opens no sink although a
        // device is reported.
        const QString silent = WaveFile("b.wav", 0);
        audio.PlayWave(silent);
        present = false;
        audio.PlayWave(silent);
        QCOMPARE(messages.boxes.size(), 2);
        QCOMPARE(messages.boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(messages.boxes[1].text, QStringLiteral("No soundcard detected !"));
    }
};

QTEST_MAIN(TestDesktopAudio)
#include "test_desktop_audio.moc"
