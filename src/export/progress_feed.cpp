#include "progress_feed.h"

QList<SampleProgress> ProgressFeed::Take()
{
    const std::lock_guard lock(mutex);
    QList<SampleProgress> taken;
    taken.swap(kept);
    if (newest && newest->samplesStarted > handedOut) {
        taken.append(*newest);
        handedOut = newest->samplesStarted;
    }
    newest.reset();
    return taken;
}

void ProgressFeed::BankStarted(const QString&, int, int)
{
    const std::lock_guard lock(mutex);
    bankBegun = false;
    bankLast.reset();
}

void ProgressFeed::SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted)
{
    const std::lock_guard lock(mutex);
    const SampleProgress progress{bankText, k, n, samplesStarted};
    if (!bankBegun) {
        bankBegun = true;
        Keep(progress);
    }
    newest = progress;
    bankLast = progress;
}

void ProgressFeed::BankFinished(const BankExport&, int, int)
{
    const std::lock_guard lock(mutex);
    if (bankLast)
        Keep(*bankLast);
    bankLast.reset();
}

// The run counts every sample it starts, so a notification that counts no
// more than the last one handed out has been handed out already.
void ProgressFeed::Keep(const SampleProgress& progress)
{
    if (progress.samplesStarted <= handedOut)
        return;
    kept.append(progress);
    handedOut = progress.samplesStarted;
}
