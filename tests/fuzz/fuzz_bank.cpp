// The libFuzzer target of the bank readers: every input is a bank, read by
// every reader of the program; any disagreement with the bytes is a
// finding, as is any crash or sanitizer report on the way.
#include "bank_check.h"
#include "fuzz_report.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ReportBreaches(CheckBankBytes(QByteArrayView(data, qsizetype(size))));
}
