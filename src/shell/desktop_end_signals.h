#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM at a logout, SIGINT
// from a terminal's Ctrl+C, SIGHUP when its terminal goes) into EndRequested,
// delivered through the event loop of the thread that made the object: the
// signal handler itself only writes a byte into a pipe. One object a
// process; it gives the signals back their default actions when it goes,
// and forgets what AtLostDisplay was given.
class DesktopEndSignals : public QObject {
    Q_OBJECT

public:
    explicit DesktopEndSignals(QObject* parent = nullptr);
    ~DesktopEndSignals() override;

    // Runs `last` when the process ends without returning from main(): the
    // X11 platform calls exit() when its display connection breaks, and the
    // Wayland one reports a fatal error. Runs at most once.
    void AtLostDisplay(std::function<void()> last);

signals:
    void EndRequested(int signalNumber);

private:
    void Drain();

    QSocketNotifier* notifier = nullptr;
};
