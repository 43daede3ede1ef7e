#pragma once

// Runs a piece of a test in a forked child under conditions the test process
// itself must not take on: a small file-size limit standing in for a full
// disk, or an unprivileged user for whom permissions apply even when the
// tests run as the administrator.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildConditions {
    // Files may not grow beyond this many bytes; writes past it fail.
    std::optional<rlim_t> fileSizeLimit;
    // Run as "nobody" when started as the administrator.
    bool unprivileged = false;
};

// The text `work` returned in the child, or nothing when the child did not
// get to report (it crashed or could not take on the conditions).
inline std::optional<QString> RunInChild(const ChildConditions& conditions, const std::function<QString()>& work)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (conditions.unprivileged && ::geteuid() == 0) {
            constexpr uid_t Nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(2);
        }
        if (conditions.fileSizeLimit) {
            // Ignoring SIGXFSZ turns the limit into a failing write, as a full disk gives.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*conditions.fileSizeLimit, *conditions.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
        }
        const QByteArray report = work().toUtf8();
        qsizetype sent = 0;
        while (sent < report.size()) {
            const ssize_t n = ::write(pipeEnds[1], report.constData() + sent, size_t(report.size() - sent));
            if (n <= 0)
                ::_exit(3);
            sent += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(report);
}
