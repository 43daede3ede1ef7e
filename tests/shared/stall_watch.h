#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// A place where work stops until the test lets it go on, as a read from a
// slow disk or network mount stops: the worker calls Hold, the test Release.
class Stall {
public:
    void Hold()
    {
        std::unique_lock hold(lock);
        reached = true;
        released.wait(hold, [this] { return open; });
    }
    void Release()
    {
        {
            const std::lock_guard hold(lock);
            open = true;
        }
        released.notify_all();
    }
    bool Reached() const
    {
        const std::lock_guard hold(lock);
        return reached;
    }

private:
    mutable std::mutex lock;
    std::condition_variable released;
    bool reached = false;
    bool open = false;
};

// Watches from the window's thread while work stands at `stall`: once the
// work is there and the busy cursor shows, it records the cursor, runs
// `meanwhile` (a click the window is to handle while it waits) and lets the
// work go on. When either does not come within ten seconds it lets the work
// go on all the same, having recorded nothing, so a failing test ends.
// Made before the call that waits.
class StallWatch {
public:
    StallWatch(Stall& stall, std::function<void()> meanwhile) : stall(stall), meanwhile(std::move(meanwhile))
    {
        started.start();
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        timer.start(10);
    }
    ~StallWatch() { stall.Release(); }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // The cursor shown while the work stood still; no value when none was.
    std::optional<Qt::CursorShape> Cursor() const { return cursor; }
    // The timer fired on the window's thread while the work stood still.
    int TicksWhileStalled() const { return ticksWhileStalled; }
    bool Ran() const { return ran; }

private:
    void Tick()
    {
        if (!stall.Reached())
            return;
        ++ticksWhileStalled;
        const QCursor* shown = QGuiApplication::overrideCursor();
        if (!shown && started.elapsed() < 10000)
            return;
        timer.stop();
        if (shown) {
            cursor = shown->shape();
            ran = true;
            meanwhile();
        }
        stall.Release();
    }

    Stall& stall;
    std::function<void()> meanwhile;
    QTimer timer;
    QElapsedTimer started;
    std::optional<Qt::CursorShape> cursor;
    int ticksWhileStalled = 0;
    bool ran = false;
};
