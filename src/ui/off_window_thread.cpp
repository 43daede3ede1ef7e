#include "off_window_thread.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>

namespace {

// Work that ends sooner shows no cursor at all, so quick reads do not flicker.
constexpr std::chrono::milliseconds BusyAfter{200};

}  // namespace

void WaitAnswering(QThread& worker, const std::function<void()>& whenSlow)
{
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    bool busy = false;
    QTimer busyCursor;
    busyCursor.setSingleShot(true);
    QObject::connect(&busyCursor, &QTimer::timeout, &loop, [&busy, &whenSlow] {
        // The window still answers, so the pointer keeps its arrow beside the busy sign.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        busy = true;
        if (whenSlow)
            whenSlow();
    });
    busyCursor.start(BusyAfter);
    // A worker that ended before the loop began has sent its signal already.
    if (!worker.isFinished())
        loop.exec();
    // The loop also ends when the program quits; the work ends all the same.
    worker.wait();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
}
