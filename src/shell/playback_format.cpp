/*
 * Chooses a format by asking `takes` about candidates in order of preference and returning the
 * first one accepted. The overload for a QAudioDevice only supplies the preferred format and the
 * test, so the choice itself needs no sound device.
 */
#include "playback_format.h"

#include <QAudioDevice>

#include <algorithm>
#include <array>

namespace {

// Where a device prefers no rate a playable one, the rate of most devices.
constexpr int CommonDeviceRate = 48000;

QAudioFormat Format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

}  // namespace

std::expected<QAudioFormat, QString> ChoosePlaybackFormat(const QAudioFormat& preferred, const FormatTest& takes,
                                                          int rate)
{
    const QAudioFormat own = Format(rate, 1, QAudioFormat::Int16);
    if (rate >= LowestDeviceRate && takes(own))
        return own;
    // An unset preferred format has rate 0 and 0 channels; these two lines turn it into 48000 Hz
    // and 1 channel, so every candidate below is a usable format.
    const int deviceRate = preferred.sampleRate() >= LowestDeviceRate ? preferred.sampleRate() : CommonDeviceRate;
    const int channels = std::max(preferred.channelCount(), 1);
    // For a stereo device the order is 16-bit mono, 16-bit stereo, float mono, float stereo.
    for (const QAudioFormat::SampleFormat sampleFormat : {QAudioFormat::Int16, QAudioFormat::Float}) {
        for (const int count : std::array{1, channels}) {
            const QAudioFormat format = Format(deviceRate, count, sampleFormat);
            if (takes(format))
                return format;
        }
    }
    return std::unexpected(QStringLiteral("the sound device takes no format it could be played in"));
}

std::expected<QAudioFormat, QString> ChoosePlaybackFormat(const QAudioDevice& device, int rate)
{
    return ChoosePlaybackFormat(
        device.preferredFormat(), [&device](const QAudioFormat& format) { return device.isFormatSupported(format); },
        rate);
}
