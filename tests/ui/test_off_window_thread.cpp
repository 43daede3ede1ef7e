#include "stall_watch.h"
#include "ui/off_window_thread.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestOffWindowThread : public QObject {
    Q_OBJECT

private slots:
    // Work that stalls runs on a thread of its own while the window's
    // thread answers: its timer fires, a click is handled and a busy cursor
    // shows. A quick wait begun meanwhile shows none of its own; when the
    // work ends its result comes back and no cursor stays behind.
    void windowAnswersWhileWorkStalls()
    {
        QPushButton button(QStringLiteral("Play"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QSignalSpy clicks(&button, &QPushButton::clicked);
        Stall stall;
        int inner = 0;
        const StallWatch watch(stall, [&] {
            QTest::mouseClick(&button, Qt::LeftButton);
            inner = RunOffWindowThread([] { return 7; });
        });
        const QThread* worker = nullptr;
        const int result = RunOffWindowThread([&] {
            worker = QThread::currentThread();
            stall.Hold();
            return 42;
        });
        QCOMPARE(result, 42);
        QVERIFY(worker != QThread::currentThread());
        QVERIFY(watch.Ran());
        QCOMPARE(watch.Cursor(), std::optional(Qt::BusyCursor));
        QVERIFY(watch.TicksWhileStalled() > 1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(inner, 7);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void quickWorkShowsNoCursor()
    {
        QCOMPARE(RunOffWindowThread([] { return QStringLiteral("listed"); }), QStringLiteral("listed"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestOffWindowThread)
#include "test_off_window_thread.moc"
