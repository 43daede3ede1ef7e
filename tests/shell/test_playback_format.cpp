#include "shell/playback_format.h"

#include <QTest>

namespace {

// A device that takes any rate from `lowest` to `highest` Hz in 16-bit or
// float samples, mono or stereo, and prefers stereo float at 44100 Hz, or
// at its only rate; it notes every rate it is asked about.
struct FakeDevice {
    int lowest = 0;
    int highest = 0;
    QList<int> askedRates;

    QAudioFormat Preferred() const
    {
        QAudioFormat format;
        format.setSampleRate(lowest == highest ? lowest : 44100);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        return format;
    }

    FormatTest Takes()
    {
        return [this](const QAudioFormat& format) {
            askedRates.append(format.sampleRate());
            return format.sampleRate() >= lowest && format.sampleRate() <= highest && format.channelCount() <= 2;
        };
    }
};

}  // namespace

class TestPlaybackFormat : public QObject {
    Q_OBJECT

private slots:
    // Every rate a bank can hold: handed to the device as it is where the
    // device takes it and it is not too slow, converted otherwise, and a
    // rate below 8000 Hz never reaches the device, not even as a question.
    void rateHandedToTheDevice_data()
    {
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("deviceRate");
        QTest::addColumn<bool>("converted");
        QTest::newRow("wide device, 1 Hz") << 8000 << 192000 << 1 << 44100 << true;
        QTest::newRow("wide device, 49 Hz") << 8000 << 192000 << 49 << 44100 << true;
        QTest::newRow("wide device, 50 Hz") << 8000 << 192000 << 50 << 44100 << true;
        QTest::newRow("wide device, 8000 Hz") << 8000 << 192000 << 8000 << 8000 << false;
        QTest::newRow("wide device, 44100 Hz") << 8000 << 192000 << 44100 << 44100 << false;
        QTest::newRow("wide device, 65535 Hz") << 8000 << 192000 << 65535 << 65535 << false;
        QTest::newRow("48000 Hz device, 1 Hz") << 48000 << 48000 << 1 << 48000 << true;
        QTest::newRow("48000 Hz device, 49 Hz") << 48000 << 48000 << 49 << 48000 << true;
        QTest::newRow("48000 Hz device, 50 Hz") << 48000 << 48000 << 50 << 48000 << true;
        QTest::newRow("48000 Hz device, 8000 Hz") << 48000 << 48000 << 8000 << 48000 << true;
        QTest::newRow("48000 Hz device, 44100 Hz") << 48000 << 48000 << 44100 << 48000 << true;
        QTest::newRow("48000 Hz device, 65535 Hz") << 48000 << 48000 << 65535 << 48000 << true;
    }

    void rateHandedToTheDevice()
    {
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(int, rate);
        QFETCH(int, deviceRate);
        QFETCH(bool, converted);
        FakeDevice device{lowest, highest, {}};
        const std::expected<QAudioFormat, QString> format =
            ChoosePlaybackFormat(device.Preferred(), device.Takes(), rate);
        QVERIFY2(format, qPrintable(format.error()));
        QCOMPARE(format->sampleRate(), deviceRate);
        QCOMPARE(format->sampleRate() != rate, converted);
        QCOMPARE(format->channelCount(), 1);
        QCOMPARE(format->sampleFormat(), QAudioFormat::Int16);
        for (const int asked : device.askedRates)
            QVERIFY2(asked >= LowestDeviceRate, qPrintable(QString::number(asked)));
    }

    // A device preferring no usable rate is offered the common 48000 Hz;
    // one taking nothing gives the reason.
    void deviceWithoutAPlayableFormat()
    {
        FakeDevice slow{48000, 48000, {}};
        QAudioFormat none;
        const std::expected<QAudioFormat, QString> common = ChoosePlaybackFormat(none, slow.Takes(), 22050);
        QVERIFY(common);
        QCOMPARE(common->sampleRate(), 48000);

        FakeDevice refusing{96000, 96000, {}};
        const std::expected<QAudioFormat, QString> refused = ChoosePlaybackFormat(none, refusing.Takes(), 22050);
        QVERIFY(!refused);
        QCOMPARE(refused.error(), QStringLiteral("the sound device takes no format it could be played in"));
        for (const int asked : refusing.askedRates)
            QVERIFY(asked >= LowestDeviceRate);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackFormat)
#include "test_playback_format.moc"
