#pragma once

#include "export/export_run.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

// One progress notification of a run: sample `k` of the bank's `n` is about
// to be written, the `samplesStarted`-th sample of the run.
struct SampleProgress {
    QString bankText;
    int k = 0;
    int n = 0;
    std::int32_t samplesStarted = 0;

    friend bool operator==(const SampleProgress&, const SampleProgress&) = default;
};

// Collects a run's notifications on the thread that runs it, for another
// thread to show at a pace of its own. Between two looks it keeps the
// newest notification and, for every bank, the first and the last, so a
// bank that goes by in between is still shown with its name and its final
// count. Every notification is handed out at most once, in the run's order.
class ProgressFeed final : public ExportObserver {
public:
    // What came since the last call, oldest first: each bank's first and
    // last notification, then the newest; empty when nothing new came.
    QList<SampleProgress> Take();

    void BankStarted(const QString& bankText, int number, int count) override;
    void SampleStarted(const QString& bankText, int k, int n, std::int32_t samplesStarted) override;
    void BankFinished(const BankExport& bank, int number, int count) override;

private:
    // A notification with its place among all the feed was told: the run's
    // own count can go back when a bank ends behind where it had read to.
    struct Told {
        SampleProgress progress;
        std::int64_t number = 0;
    };

    void Keep(const Told& told);

    std::mutex mutex;
    QList<SampleProgress> kept;    // the banks' first and last, not taken yet
    std::optional<Told> newest;    // the newest, not taken yet
    std::optional<Told> bankLast;  // the newest of the bank running
    std::int64_t notified = 0;     // notifications so far
    std::int64_t handedOut = 0;    // the number of the last one kept or taken
    bool bankBegun = false;
};
