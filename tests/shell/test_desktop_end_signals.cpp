#include "shell/desktop_end_signals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The signals that ask the program to end arrive as EndRequested on the
// event loop; the process itself is not ended by them while the object
// lives, and is again once it has gone.
class TestDesktopEndSignals : public QObject {
    Q_OBJECT

private:
    static bool DefaultAction(int signalNumber)
    {
        struct sigaction current = {};
        ::sigaction(signalNumber, nullptr, &current);
        return current.sa_handler == SIG_DFL;
    }

private slots:
    void signalArrivesOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalArrivesOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        {
            DesktopEndSignals endSignals;
            QSignalSpy requested(&endSignals, &DesktopEndSignals::EndRequested);
            QVERIFY(!DefaultAction(signalNumber));
            QCOMPARE(::raise(signalNumber), 0);
            // Nothing happens inside the handler: the request waits for the loop.
            QCOMPARE(requested.count(), 0);
            QVERIFY(requested.wait(5000));
            QCOMPARE(requested.count(), 1);
            QCOMPARE(requested.first().first().toInt(), signalNumber);
        }
        QVERIFY(DefaultAction(signalNumber));
    }

    // The display's platform ends the process with exit() when its
    // connection breaks: what is to run then runs, unless the object has
    // gone already, as at a normal end of main(), where it would refer to
    // what has gone. Checked in a child process, which ends either way.
    void lostDisplayWorkRunsAtExit_data()
    {
        QTest::addColumn<bool>("objectGone");
        QTest::addColumn<int>("status");
        QTest::newRow("while the object lives") << false << 3;
        QTest::newRow("after it has gone") << true << 0;
    }
    void lostDisplayWorkRunsAtExit()
    {
        QFETCH(bool, objectGone);
        QFETCH(int, status);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Runs after the work's own handler, and ends the child before a
            // leak check at exit could change its status.
            std::atexit([] { ::_exit(0); });
            auto endSignals = std::make_unique<DesktopEndSignals>();
            endSignals->AtLostDisplay([] { ::_exit(3); });
            if (objectGone)
                endSignals.reset();
            std::exit(0);
        }
        int ended = 0;
        QCOMPARE(::waitpid(child, &ended, 0), child);
        QVERIFY(WIFEXITED(ended));
        QCOMPARE(WEXITSTATUS(ended), status);
    }
};

QTEST_GUILESS_MAIN(TestDesktopEndSignals)
#include "test_desktop_end_signals.moc"
