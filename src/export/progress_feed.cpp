/*
 * Numbers each sample notification under one mutex. A bank's first is kept at once and its last
 * when the bank ends, while those between overwrite one another in `newest` until Take empties
 * both.
 */
#include "progress_feed.h"

QList<SampleProgress> ProgressFeed::Take()
{
    const std::lock_guard lock(mutex);
    QList<SampleProgress> taken;
    taken.swap(kept);
    // For a bank's notifications 1, 2 and 3, 1 is already kept and 3 is added here; BankFinished
    // then keeps nothing more, as 3 is handed out.
    if (newest && newest->number > handedOut) {
        taken.append(newest->progress);
        handedOut = newest->number;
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
    const Told progress{{bankText, k, n, samplesStarted}, ++notified};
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

// A notification told no later than the last one handed out has been
// handed out already.
void ProgressFeed::Keep(const Told& told)
{
    if (told.number <= handedOut)
        return;
    kept.append(told.progress);
    handedOut = told.number;
}
