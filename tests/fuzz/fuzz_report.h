#pragma once

#include <QStringList>

// What every fuzz target does with the breaches of its checks: none lets
// the fuzzer go on; any are printed and the run stops as a finding.
int ReportBreaches(const QStringList& breaches);
