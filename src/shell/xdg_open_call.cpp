#include "xdg_open_call.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

constexpr int FinishMilliseconds = 5000;

}  // namespace

bool OpenWithXdgOpen(const QUrl& address)
{
    // Owned by the application, so a process that outlives the wait is not
    // killed with its object; it removes itself when it ends.
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Every xdg-open reads a plain path; not every one reads a file: address.
    process->start(QStringLiteral("xdg-open"),
                   {address.isLocalFile() ? address.toLocalFile() : address.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted())
        return false;
    if (!process->waitForFinished(FinishMilliseconds))
        return process->state() == QProcess::Running;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}
