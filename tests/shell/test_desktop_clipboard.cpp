#include "shell/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

class TestDesktopClipboard : public QObject {
    Q_OBJECT

private slots:
    // The text is the desktop clipboard's, as a paste elsewhere reads it,
    // replacing what was there.
    void putsTheTextOnTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        DesktopClipboard clipboard;
        clipboard.SetText(QStringLiteral("Grand Piano \u00e9"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Grand Piano \u00e9"));
    }
};

QTEST_MAIN(TestDesktopClipboard)
#include "test_desktop_clipboard.moc"
