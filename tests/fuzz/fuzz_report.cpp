/*
 * Returns 0 without breaches; otherwise prints each to stderr and aborts the process.
 */
#include "fuzz_report.h"

#include <cstdio>
#include <cstdlib>

int ReportBreaches(const QStringList& breaches)
{
    if (breaches.isEmpty())
        return 0;
    for (const QString& breach : breaches)
        std::fprintf(stderr, "breach: %s\n", qPrintable(breach));
    std::abort();
}
