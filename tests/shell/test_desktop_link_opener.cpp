#include "shell/desktop_link_opener.h"

#include <QDesktopServices>
#include <QTest>

// Stands in for the browser: takes every address of the test's own scheme.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& address) { opened.append(address); }
};

class TestDesktopLinkOpener : public QObject {
    Q_OBJECT

private slots:
    void opensTheAddress()
    {
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("veltrane-test"), &catcher, "Open");
        const QUrl address(QStringLiteral("veltrane-test://maker.example/page?x=1"));

        QVERIFY(DesktopLinkOpener().OpenLink(address));

        QDesktopServices::unsetUrlHandler(QStringLiteral("veltrane-test"));
        QCOMPARE(catcher.opened, QList<QUrl>{address});
    }
};

QTEST_MAIN(TestDesktopLinkOpener)
#include "test_desktop_link_opener.moc"
