/*
 * Wraps one libsoxr stream: Make creates it for a fixed pair of rates, Convert pushes samples
 * through it block by block, and the unique_ptr's deleter frees it. The filter's state carries
 * over between calls, so blocks must be passed in the order of the sound.
 */
#include "rate_converter.h"

#include <soxr.h>

void RateConverter::Deleter::operator()(soxr* converter) const
{
    soxr_delete(converter);
}

std::expected<RateConverter, QString> RateConverter::Make(int inputRate, int outputRate)
{
    const soxr_io_spec_t samples = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    // High quality: for a preview's single channel it costs little
    // processor time even at 48000 times up.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr* converter = soxr_create(inputRate, outputRate, 1, &error, &samples, &quality, nullptr);
    if (error) {
        soxr_delete(converter);
        return std::unexpected(QStringLiteral("its rate cannot be converted: ") + QString::fromUtf8(error));
    }
    return RateConverter(converter);
}

std::expected<RateConverter::Step, QString> RateConverter::Convert(std::span<const qint16> input, bool ended,
                                                                   std::span<qint16> output)
{
    size_t consumed = 0;
    size_t produced = 0;
    // A null input tells the converter that the sound has ended.
    const qint16* from = ended && input.empty() ? nullptr : input.data();
    // Either count may be 0 without an error: the filter can take input before it gives any
    // output, and a full `output` can leave input behind. The caller goes on after `consumed`.
    const soxr_error_t error =
        soxr_process(converter.get(), from, input.size(), &consumed, output.data(), output.size(), &produced);
    if (error)
        return std::unexpected(QStringLiteral("its rate cannot be converted: ") + QString::fromUtf8(error));
    return Step{qsizetype(consumed), qsizetype(produced)};
}
