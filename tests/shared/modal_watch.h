#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Hands the next modal window to `handle` as soon as it shows. `handle` must
// close the window (accept or reject it) and should only record what it
// sees: checks belong after the modal call has returned. When no modal
// window shows within `patience` milliseconds (ten seconds unless a test
// waits on long work) the watch gives up.
inline void HandleNextModal(std::function<void(QWidget*)> handle, qint64 patience = 10000)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, patience, handle = std::move(handle)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && started->elapsed() < patience)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal != nullptr)
            handle(modal);
    });
    timer->start(10);
}
