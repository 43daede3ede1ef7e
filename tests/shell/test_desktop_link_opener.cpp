/*
 * Checks two ways of opening an address. A URL with the test's own scheme goes through
 * QDesktopServices to a LinkCatcher, and a local folder goes through two callables handed to the
 * DesktopLinkOpener constructor in place of the file manager and xdg-open. The callables note the
 * order in which they are tried and answer as the data row says.
 */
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
        // QDesktopServices calls the handler by slot name, so Open has to stay a slot taking one
        // QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("veltrane-test"), &catcher, "Open");
        const QUrl address(QStringLiteral("veltrane-test://maker.example/page?x=1"));

        QVERIFY(DesktopLinkOpener().OpenLink(address));

        QDesktopServices::unsetUrlHandler(QStringLiteral("veltrane-test"));
        QCOMPARE(catcher.opened, QList<QUrl>{address});
    }

    // A folder goes to the file manager first, to xdg-open only when the
    // file manager cannot show it, and fails when neither can.
    void showsFoldersThroughTheFileManagerFirst_data()
    {
        QTest::addColumn<bool>("fileManagerWorks");
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<bool>("shown");

        QTest::newRow("file manager") << true << true << QStringList{"file manager"} << true;
        // The file manager answers false, so xdg-open is asked next and its true becomes the
        // result.
        QTest::newRow("xdg-open") << false << true << QStringList{"file manager", "xdg-open"} << true;
        QTest::newRow("neither") << false << false << QStringList{"file manager", "xdg-open"} << false;
    }
    void showsFoldersThroughTheFileManagerFirst()
    {
        QFETCH(bool, fileManagerWorks);
        QFETCH(bool, openerWorks);
        QFETCH(QStringList, tried);
        QFETCH(bool, shown);

        const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/music/wav"));
        QStringList calls;
        DesktopLinkOpener opener(
            [&](const QUrl& address) {
                calls.append(QStringLiteral("file manager"));
                // A changed address counts as a refusal, so the first row also proves that the
                // folder arrives as it was given.
                return address == folder && fileManagerWorks;
            },
            [&](const QUrl& address) {
                calls.append(QStringLiteral("xdg-open"));
                return address == folder && openerWorks;
            });

        QCOMPARE(opener.OpenLink(folder), shown);
        // In the first row xdg-open would work too, yet it must not be called once the file
        // manager has succeeded.
        QCOMPARE(calls, tried);
    }
};

QTEST_MAIN(TestDesktopLinkOpener)
#include "test_desktop_link_opener.moc"
