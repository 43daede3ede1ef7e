#pragma once

#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Waits for `worker`, already started, to end while the window's thread
// goes on handling its events (repaints, timers, clicks), and shows a busy
// cursor once the wait has lasted longer than a moment, when `whenSlow`
// runs too. What runs meanwhile must leave alone whatever the worker reads.
void WaitAnswering(QThread& worker, const std::function<void()>& whenSlow = {});

// Runs `work` on a thread of its own, waits for it as WaitAnswering does and
// returns its result: for reads that a slow disk or mount could stall.
template <typename Work>
auto RunOffWindowThread(Work work, const std::function<void()>& whenSlow = {}) -> std::invoke_result_t<Work&>
{
    std::optional<std::invoke_result_t<Work&>> result;
    const std::unique_ptr<QThread> worker(QThread::create([&] { result.emplace(work()); }));
    worker->start();
    WaitAnswering(*worker, whenSlow);
    return std::move(*result);
}
