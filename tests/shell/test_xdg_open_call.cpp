/*
 * Checks that OpenWithXdgOpen reports success only when xdg-open ends with status 0, and that the
 * path reaches it as one plain argument. Each row fills a fresh folder, points PATH at it, makes
 * the call and restores PATH before comparing anything.
 */
#include "shell/xdg_open_call.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// xdg-open is a stand-in script first on PATH that keeps its arguments and
// ends with the status the row gives.
class TestXdgOpenCall : public QObject {
    Q_OBJECT

private slots:
    void tellsWhetherItOpened_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opened");

        QTest::newRow("opens") << true << 0 << true;
        // What xdg-open does where no program takes folders.
        QTest::newRow("finds no program") << true << 3 << false;
        QTest::newRow("not installed") << false << 0 << false;
    }
    void tellsWhetherItOpened()
    {
        QFETCH(bool, installed);
        QFETCH(int, status);
        QFETCH(bool, opened);

        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString arguments = bin.filePath(QStringLiteral("arguments"));
        if (installed) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >'%1'\nexit %2\n")
                             .arg(arguments)
                             .arg(status)
                             .toUtf8());
            // Writes out what is buffered; Linux also refuses to run a file that is still open for
            // writing.
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // Without the script PATH holds the empty folder alone, so the machine's own xdg-open
        // cannot be found.
        qputenv("PATH", bin.path().toUtf8() + (installed ? ":" + path : QByteArray()));

        const bool result = OpenWithXdgOpen(QUrl::fromLocalFile(QStringLiteral("/music/my wav")));

        // Comes before the checks, since a failed one returns at once and would leave PATH changed
        // for later rows.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
        if (installed) {
            QFile kept(arguments);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // Two lines would mean the path was split at its space.
            QCOMPARE(kept.readAll(), QByteArray("/music/my wav\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestXdgOpenCall)
#include "test_xdg_open_call.moc"
