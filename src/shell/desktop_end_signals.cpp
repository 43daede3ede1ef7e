/*
 * Carries a signal to the event loop through a pipe: WriteSignal puts its number in, the notifier
 * wakes Drain, and Drain emits it. Separately, one stored function runs at exit or at a fatal Qt
 * message, whichever comes first. The pipe and that function belong to the process, not to an
 * object.
 */
#include "desktop_end_signals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> EndingSignals{SIGTERM, SIGINT, SIGHUP};

// Global because a signal handler receives no object pointer.
int pipeEnds[2] = {-1, -1};

// Only what a signal handler may do: one write, errno kept.
extern "C" void WriteSignal(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    (void)!::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

std::function<void()>& LastWork()
{
    static std::function<void()> last;
    return last;
}

void RunLastWork()
{
    // Emptied before the call, so an exit that follows a fatal message finds nothing left to run.
    if (const std::function<void()> last = std::exchange(LastWork(), {}))
        last();
}

QtMessageHandler previousHandler = nullptr;

void FatalFirst(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Must come before the message is passed on, since a fatal message normally aborts and skips
    // the atexit functions.
    if (type == QtFatalMsg)
        RunLastWork();
    if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

DesktopEndSignals::DesktopEndSignals(QObject* parent) : QObject(parent)
{
    // Without a pipe the signals keep their actions, and the null notifier tells the destructor
    // so.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DesktopEndSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : EndingSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

DesktopEndSignals::~DesktopEndSignals()
{
    // Whatever it was to run refers to objects that are going now.
    LastWork() = {};
    if (!notifier)
        return;
    // The handlers go before the pipe closes, so none writes to a closed descriptor.
    for (const int signalNumber : EndingSignals)
        ::signal(signalNumber, SIG_DFL);
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void DesktopEndSignals::Drain()
{
    char bytes[16];
    // The non-blocking read fails once the pipe is empty, which ends the loop.
    for (ssize_t n; (n = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0;) {
        for (ssize_t k = 0; k < n; ++k)
            emit EndRequested(int(bytes[k]));
    }
}

void DesktopEndSignals::AtLostDisplay(std::function<void()> last)
{
    static bool installed = false;
    LastWork() = std::move(last);
    if (std::exchange(installed, true))
        return;
    // LastWork's static was created above, before this registration, so at exit it is destroyed
    // only after RunLastWork has run.
    std::atexit(RunLastWork);
    previousHandler = qInstallMessageHandler(FatalFirst);
}
