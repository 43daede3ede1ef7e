// The libFuzzer target of veltrane-extract: every input is a command line
// and the fuzzed banks it may name, run in a private work folder.
#include "batch_check.h"
#include "fuzz_report.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ReportBreaches(CheckBatchBytes(QByteArrayView(data, qsizetype(size))));
}
