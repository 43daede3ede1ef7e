#pragma once

#include <QAudioFormat>
#include <QString>

#include <expected>
#include <functional>

class QAudioDevice;

// The lowest rate handed to a device as the sample has it. Qt Multimedia
// sizes its buffers from the rate and, below 50 Hz, divides by zero in them
// (SIGFPE, in QSoundEffect and QAudioSink alike), and devices seldom take
// less than 8000 Hz; a slower sample is converted to the device's rate.
inline constexpr int LowestDeviceRate = 8000;

// Tells whether a device takes a format, as QAudioDevice::isFormatSupported.
using FormatTest = std::function<bool(const QAudioFormat&)>;

// The format a device that prefers `preferred` and takes what `takes`
// accepts plays a mono 16-bit sample of `rate` Hz in: the sample's own
// where the device takes it, otherwise the device's preferred rate and
// channels, in 16-bit or float samples. `takes` is never asked about a rate
// below LowestDeviceRate. The reason when the device takes none of these.
std::expected<QAudioFormat, QString> ChoosePlaybackFormat(const QAudioFormat& preferred, const FormatTest& takes,
                                                          int rate);
// The same for `device`.
std::expected<QAudioFormat, QString> ChoosePlaybackFormat(const QAudioDevice& device, int rate);
