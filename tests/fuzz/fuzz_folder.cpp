// The libFuzzer target of the folder scan and the instrument list: every
// input is a folder of banks and the user's selection and search in it.
#include "folder_check.h"
#include "fuzz_report.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ReportBreaches(CheckFolderBytes(QByteArrayView(data, qsizetype(size))));
}
