// The libFuzzer target: every input is a bank, read by every reader of the
// program; any disagreement with the bytes is a finding, as is any crash or
// sanitizer report on the way.
#include "bank_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList breaches = CheckBankBytes(QByteArrayView(data, qsizetype(size)));
    if (breaches.isEmpty())
        return 0;
    for (const QString& breach : breaches)
        std::fprintf(stderr, "breach: %s\n", qPrintable(breach));
    std::abort();
}
