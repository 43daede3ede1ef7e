#include "bank_builder.h"
#include "fake_shell.h"
#include "preview/preview_cache.h"
#include "shell/desktop_audio.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioSink>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#if defined(__linux__)
#include <csignal>
#include <sys/prctl.h>
#endif

#include <optional>

namespace {

// How long the server may take to answer, and a stream to show up or go.
constexpr int ServerStartMilliseconds = 10000;
constexpr int StreamMilliseconds = 10000;
constexpr int PactlMilliseconds = 3000;
const QString SinkName = QStringLiteral("veltrane_null");

// Whether this process holds the file at `path` open.
bool IsOpen(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget() == wanted)
            return true;
    return false;
}

}  // namespace

// A PulseAudio server of the test's own, with a null sink as its only
// output, so a preview can play for real on a machine without a sound card.
// Its socket lives in a private folder, and the server goes with the test:
// stopped at the end, killed should the test die first.
class PulseServer {
public:
    PulseServer() : address(QStringLiteral("unix:") + runtime.filePath(QStringLiteral("pulse/native"))) {}
    ~PulseServer() { Stop(); }

    // Points this process's sound at the server. Must run before Qt
    // Multimedia first looks for devices.
    void DirectThisProcess() const
    {
        qputenv("PULSE_SERVER", address.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    // Starts the server and waits until it answers; the empty text then,
    // otherwise why there is no server.
    QString Start()
    {
        if (!runtime.isValid())
            return QStringLiteral("no private runtime folder: ") + runtime.errorString();
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            return QStringLiteral("pulseaudio or pactl is not installed");
        server.setProcessEnvironment(Environment());
        server.setProgram(program);
        server.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                             QStringLiteral("--load=module-null-sink sink_name=") + SinkName,
                             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=")
                                 + runtime.filePath(QStringLiteral("pulse/native"))});
#if defined(__linux__)
        server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        server.start();
        if (!server.waitForStarted(ServerStartMilliseconds))
            return QStringLiteral("pulseaudio did not start: ") + server.errorString();
        return WaitUntilAnswering();
    }

    void Stop()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(PactlMilliseconds)) {
            server.kill();
            server.waitForFinished(PactlMilliseconds);
        }
    }

    // `pactl` with `arguments` against this server; no value when it fails.
    std::optional<QString> Pactl(const QStringList& arguments) const
    {
        QProcess pactl;
        pactl.setProcessEnvironment(Environment());
        pactl.start(QStringLiteral("pactl"), arguments);
        if (!pactl.waitForFinished(PactlMilliseconds)) {
            pactl.kill();
            pactl.waitForFinished(PactlMilliseconds);
            return std::nullopt;
        }
        if (pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(pactl.readAllStandardOutput());
    }

    // The lines of a short listing split into their tab-separated columns.
    QList<QStringList> List(const QString& kind) const
    {
        QList<QStringList> rows;
        const std::optional<QString> listing = Pactl({QStringLiteral("list"), QStringLiteral("short"), kind});
        if (!listing)
            return rows;
        for (const QString& line : listing->split(u'\n', Qt::SkipEmptyParts))
            rows.append(line.split(u'\t'));
        return rows;
    }

    QString Output() { return QString::fromLocal8Bit(server.readAllStandardError()); }

private:
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The server keeps its cookie and settings here, not in the user's home.
        environment.insert(QStringLiteral("HOME"), runtime.path());
        environment.insert(QStringLiteral("PULSE_SERVER"), address);
        return environment;
    }

    QString WaitUntilAnswering()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ServerStartMilliseconds) {
            if (Pactl({QStringLiteral("info")}))
                return {};
            // Doubles as the pause between tries, and sees the server give up.
            if (server.waitForFinished(100))
                return QStringLiteral("pulseaudio stopped at once: ") + Output().trimmed();
        }
        Stop();
        return QStringLiteral("pulseaudio did not answer within %1 ms").arg(ServerStartMilliseconds);
    }

    QTemporaryDir runtime;
    QString address;
    QProcess server;
};

class TestRealPlayback : public QObject {
    Q_OBJECT

public:
    TestRealPlayback(PulseServer& server, const QString& noServer) : server(server), noServer(noServer) {}

private:
    PulseServer& server;
    QString noServer;
    QTemporaryDir folder;

    QString SinkIndex() const
    {
        for (const QStringList& sink : server.List(QStringLiteral("sinks"))) {
            if (sink.size() > 1 && sink[1] == SinkName)
                return sink[0];
        }
        return {};
    }

    // The streams playing into the null sink, by their index.
    QStringList Streams() const
    {
        QStringList streams;
        for (const QStringList& input : StreamLines())
            streams.append(input[0]);
        return streams;
    }

    // The sample formats of those streams, such as "s16le 1ch 44100Hz".
    QStringList StreamSampleFormats() const
    {
        QStringList sampleFormats;
        for (const QStringList& input : StreamLines())
            sampleFormats.append(input.value(4));
        return sampleFormats;
    }

    QList<QStringList> StreamLines() const
    {
        const QString sink = SinkIndex();
        QList<QStringList> lines;
        for (const QStringList& input : server.List(QStringLiteral("sink-inputs"))) {
            if (input.size() > 1 && input[1] == sink)
                lines.append(input);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        if (!noServer.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no sound server to play through: ") + noServer));
        QVERIFY(folder.isValid());
        QVERIFY2(!SinkIndex().isEmpty(), "the server has no null sink");
    }

    // Two preview files, as the cache holds them, each about 1.5 s long.
    void previewPlaysThroughTheSoundServer()
    {
        BankBuilder bank;
        bank.Add("Sine A", 0, 44100, SineSamples(66150, 440.0, 44100));
        bank.Add("Sine E", 0, 44100, SineSamples(66150, 660.0, 44100));
        bank.Write(folder.path(), QStringLiteral("Demo.pcm"));
        PreviewInfo info;
        QVERIFY(ExtractPcmPreview(folder.path(), QStringLiteral("Demo.pcm"), 0, folder.path(), info, nullptr));

        QVERIFY2(DesktopAudio::HasAudioOutput(), "Qt Multimedia sees no output on the sound server");
        QStringList outputs;
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            outputs.append(QString::fromUtf8(device.id()));
        QVERIFY2(outputs.contains(SinkName), qPrintable(outputs.join(u' ')));

        FakeMessageBoxes messages;
        bool present = true;
        DesktopAudio audio(messages, [&present] { return present; });
        const QString firstFile = PreviewCacheFile(folder.path(), 0, 0);
        const QString secondFile = PreviewCacheFile(folder.path(), 0, 1);
        audio.PlayWave(firstFile);
        QTRY_COMPARE_WITH_TIMEOUT(Streams().size(), 1, StreamMilliseconds);
        const QString first = Streams().value(0);
        QVERIFY(IsOpen(firstFile));

        // The next preview cuts the first one off.
        audio.PlayWave(secondFile);
        QTRY_VERIFY_WITH_TIMEOUT(Streams().size() == 1 && Streams()[0] != first, StreamMilliseconds);
        QVERIFY(!IsOpen(firstFile));
        QVERIFY(IsOpen(secondFile));

        // A device gone meanwhile still lets the sound and its file go.
        present = false;
        audio.StopSound();
        QVERIFY(audio.CurrentSink() == nullptr);
        QVERIFY(!IsOpen(secondFile));
        QTRY_VERIFY_WITH_TIMEOUT(Streams().isEmpty(), StreamMilliseconds);
        QVERIFY(messages.boxes.isEmpty());
    }

    // Every rate a bank can hold plays whole and lets the device and the
    // file go at its end; one the device is not handed as it is (Qt
    // Multimedia divides by zero below 50 Hz) is converted to the device's
    // own rate, 44100 Hz on the null sink.
    void everyRatePlaysToItsEnd_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("sampleFormat");
        QTest::newRow("1 Hz") << 1 << QStringLiteral("s16le 1ch 44100Hz");
        QTest::newRow("49 Hz") << 49 << QStringLiteral("s16le 1ch 44100Hz");
        QTest::newRow("50 Hz") << 50 << QStringLiteral("s16le 1ch 44100Hz");
        QTest::newRow("8000 Hz") << 8000 << QStringLiteral("s16le 1ch 8000Hz");
        QTest::newRow("44100 Hz") << 44100 << QStringLiteral("s16le 1ch 44100Hz");
        QTest::newRow("65535 Hz") << 65535 << QStringLiteral("s16le 1ch 65535Hz");
    }

    void everyRatePlaysToItsEnd()
    {
        QFETCH(int, rate);
        QFETCH(QString, sampleFormat);
        // A second of sound, a single sample at 1 Hz.
        BankBuilder bank;
        bank.Add("Tone", 0, rate, SineSamples(rate, rate / 8.0, rate));
        const QString bankName = QStringLiteral("Rate%1.pcm").arg(rate);
        bank.Write(folder.path(), bankName);
        PreviewInfo info;
        QVERIFY(ExtractPcmPreview(folder.path(), bankName, 0, folder.path(), info, nullptr));

        FakeMessageBoxes messages;
        DesktopAudio audio(messages);
        const QString file = PreviewCacheFile(folder.path(), 0, 0);
        QElapsedTimer playing;
        playing.start();
        audio.PlayWave(file);
        QVERIFY(audio.CurrentSink());
        qint64 releasedAt = -1;
        QObject::connect(audio.CurrentSink(), &QObject::destroyed, [&] { releasedAt = playing.elapsed(); });
        QTRY_COMPARE_WITH_TIMEOUT(StreamSampleFormats(), QStringList{sampleFormat}, StreamMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(audio.CurrentSink() == nullptr, StreamMilliseconds);
        QVERIFY(!IsOpen(file));
        // The null sink plays in real time: a sink released before the
        // second was through would have cut the sound short.
        QVERIFY2(releasedAt >= 1000, qPrintable(QString::number(releasedAt)));
        QTRY_VERIFY_WITH_TIMEOUT(Streams().isEmpty(), StreamMilliseconds);
        QVERIFY(messages.boxes.isEmpty());
    }
};

// The sound is pointed at the server before anything of Qt runs, so that Qt
// Multimedia, which connects on first use, finds it.
int main(int argc, char** argv)
{
    PulseServer server;
    server.DirectThisProcess();
    QApplication application(argc, argv);
    const QString noServer = server.Start();
    TestRealPlayback test(server, noServer);
    const int status = QTest::qExec(&test, argc, argv);
    server.Stop();
    return status;
}

#include "test_real_playback.moc"
