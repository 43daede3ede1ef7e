/*
 * Checks the About window by opening it from a real main window, as the menu does, and looking at
 * its texts, places, state and ways of closing. The main window is built afresh for every test and
 * data row on the fixture's fakes, so a click on the link is recorded rather than opening a
 * browser. Tests reach the controls by object name. The main window has to be destroyed before the
 * fixture ends, which cleanup sees to.
 */
#include "build_settings.h"
#include "ui/about_form.h"
#include "ui/main_form.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class TestAboutForm : public QObject, public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> form;

    // Looks through the application's top-level windows, since the About window has no parent to
    // search from. Hidden ones are passed over, so one that is closed but not yet deleted does not
    // count. Gives null when none shows; with several it warns and returns the last one found.
    static AboutForm* FindAbout()
    {
        AboutForm* found = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<AboutForm*>(window); about && about->isVisible()) {
                if (found != nullptr)
                    qWarning("more than one About window shows");
                found = about;
            }
        }
        return found;
    }

    // "About" from the main window's menu, as the user chooses it.
    AboutForm* OpenAbout()
    {
        // FindAbout follows directly, so the action must have shown the window by the time
        // trigger() returns.
        form->Menus().about->trigger();
        AboutForm* about = FindAbout();
        // Warns instead of using QVERIFY, whose bare return does not fit a function that returns a
        // pointer. Callers check for null themselves.
        if (about != nullptr && !QTest::qWaitForWindowExposed(about))
            qWarning("the About window was not exposed");
        return about;
    }

    // Null unless a descendant has both this type and exactly this object name, capitals included.
    template <typename Control>
    static Control* Find(AboutForm* about, const char* name)
    {
        return about->findChild<Control*>(QString::fromLatin1(name));
    }

private slots:
    // Runs before every test function and every data row, so no test sees a window another one has
    // used.
    void init()
    {
        StartFixture();
        form = std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles);
        form->move(200, 150);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Runs after a failed test too. Resetting an already empty pointer does nothing, which
    // goesWithTheMainWindow relies on. No About window may still show once the main window is
    // gone.
    void cleanup()
    {
        form.reset();
        QCOMPARE(FindAbout(), nullptr);
        EndFixture();
    }

    void texts()
    {
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Veltrane"));
        // The version is written out here, so raising it means changing this line as well.
        QCOMPARE(Find<QLabel>(about, "lblTitle")->text(), QStringLiteral("Veltrane - Ver. 1.0.35\n\nby Tamsel"));
        QCOMPARE(Find<QLabel>(about, "lblDescription")->text(),
                 QStringLiteral("This Tool can be used to extract wave files out of PA1X/PA2X/PA800 PCM files."));
        QCOMPARE(Find<QLabel>(about, "lblLicence")->text(),
                 QStringLiteral("Free software under the GPL-3.0-or-later; it comes with no warranty."));
        QCOMPARE(Find<QPushButton>(about, "cmdLicence")->text(), QStringLiteral("Licence..."));
        QCOMPARE(Find<QPushButton>(about, "cmdOK")->text(), QStringLiteral("OK"));
        QVERIFY(Find<QPushButton>(about, "cmdOK")->isDefault());

        QLabel* url = Find<QLabel>(about, "LabelUrl");
        QVERIFY(url);
        QCOMPARE(url->text(), QString::fromUtf8(BuildSettings::Url));
        QVERIFY(url->text().startsWith(QStringLiteral("https://")));
        QVERIFY(url->font().bold());
        QCOMPARE(url->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(url->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(url->toolTip(), QStringLiteral("Click me"));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        // Left, top, width and height inside a window of 344 by 220. The places leave gaps:
        // lblDescription ends at 75 + 45 = 120, before lblLicence at 122, and cmdLicence ends at
        // 166 + 84 = 250, before cmdOK at 256.
        QTest::addColumn<QRect>("place");
        QTest::newRow("picIcon") << "picIcon" << QRect(16, 16, 32, 32);
        QTest::newRow("lblTitle") << "lblTitle" << QRect(70, 16, 259, 56);
        QTest::newRow("lblDescription") << "lblDescription" << QRect(70, 75, 259, 45);
        QTest::newRow("lblLicence") << "lblLicence" << QRect(70, 122, 259, 34);
        QTest::newRow("cmdLicence") << "cmdLicence" << QRect(166, 192, 84, 23);
        QTest::newRow("LabelUrl") << "LabelUrl" << QRect(64, 168, 273, 17);
        QTest::newRow("cmdOK") << "cmdOK" << QRect(256, 192, 84, 23);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        // In a font that needs no more room than laid out, the places are the layout's.
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        // Opened after the font is set, so that the window is laid out in it.
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        // Searched as a plain QWidget, because the rows name both labels and buttons.
        QWidget* control = about->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QVERIFY(about->rect().contains(control->geometry()));
    }

    void icon()
    {
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        const QPixmap pixmap = Find<QLabel>(about, "picIcon")->pixmap();
        QCOMPARE(pixmap.size(), QSize(32, 32));
        // A picture, not an empty square: it has several colours and is
        // opaque in its middle.
        const QImage image = pixmap.toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        // A blank pixmap would give a single colour here, and a transparent one would fail the
        // check of the middle pixel below.
        QVERIFY(colours.size() >= 4);
        QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
    }

    // A window of its own over the main window, which it disables.
    void window()
    {
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), LaidOutPoints);
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        // Without a parent, Qt does not delete it along with the main window;
        // goesWithTheMainWindow checks that it goes all the same.
        QCOMPARE(about->parentWidget(), nullptr);
        QVERIFY(about->isWindow());
        QCOMPARE(about->windowType(), Qt::Dialog);
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(about->size(), QSize(344, 220));
        // Equal limits mean that the user cannot resize it.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        // The main window is blocked by being disabled, not by modality, so it has to be enabled
        // again when the About window closes; closing() checks that.
        QVERIFY(!about->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        QVERIFY(!form->isEnabled());
        QVERIFY(about->isEnabled());
        QVERIFY(Find<QPushButton>(about, "cmdOK")->isEnabled());

        const QRect main = form->frameGeometry();
        const QRect own = about->frameGeometry();
        QCOMPARE(own.top(), main.top() + 80);
        // Centred across the main window, with each half rounded down by itself: widths of 700 and
        // 345 give 350 - 172 = 178, where (700 - 345) / 2 would give 177.
        QCOMPARE(own.left(), main.left() + main.width() / 2 - own.width() / 2);
    }

    void closing_data()
    {
        // Qt Test compares the type of each value with its column's, so the lambdas are wrapped in
        // std::function explicitly.
        QTest::addColumn<std::function<void(AboutForm*)>>("close");
        QTest::newRow("Escape") << std::function<void(AboutForm*)>(
            [](AboutForm* about) { QTest::keyClick(about, Qt::Key_Escape); });
        QTest::newRow("Enter") << std::function<void(AboutForm*)>(
            [](AboutForm* about) { QTest::keyClick(about, Qt::Key_Return); });
        QTest::newRow("OK") << std::function<void(AboutForm*)>(
            [](AboutForm* about) { QTest::mouseClick(Find<QPushButton>(about, "cmdOK"), Qt::LeftButton); });
        QTest::newRow("title bar") << std::function<void(AboutForm*)>([](AboutForm* about) { about->close(); });
    }
    void closing()
    {
        QFETCH(std::function<void(AboutForm*)>, close);
        // A QPointer turns null when the window is deleted, which is how the test sees that
        // closing destroys it and does not just hide it.
        QPointer<AboutForm> about = OpenAbout();
        QVERIFY(about);
        QVERIFY(!form->isEnabled());
        close(about);
        // The main window must be usable as soon as the closing call returns. The deletion may
        // come later from the event loop, so the next line waits for it.
        QVERIFY(form->isEnabled());
        QTRY_VERIFY(about.isNull());
        // It can be shown again, and closed again.
        about = OpenAbout();
        QVERIFY(about);
        QVERIFY(!form->isEnabled());
        // The second round would show state left behind by the first, such as a main window that
        // stays disabled.
        close(about);
        QVERIFY(form->isEnabled());
        QTRY_VERIFY(about.isNull());
    }

    void linkOpensThePage()
    {
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        QTest::mouseClick(Find<QLabel>(about, "LabelUrl"), Qt::LeftButton);
        // Compares the whole list, so one click must open exactly one address.
        QCOMPARE(fakes->linkOpener.opened, QList<QUrl>{QUrl(QString::fromUtf8(BuildSettings::Url))});
        // The link leaves the About window as it was.
        QVERIFY(about->isVisible());
        QVERIFY(!form->isEnabled());
        // A click on another label must open nothing, so the count stays at 1.
        QTest::mouseClick(Find<QLabel>(about, "lblTitle"), Qt::LeftButton);
        QCOMPARE(fakes->linkOpener.opened.size(), 1);
    }

    // The wrapped texts take no more lines than their places hold, in both
    // fonts Linux desktops use most at their usual size.
    void wrappedTextsFit_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("DejaVu Sans") << "DejaVu Sans";
        QTest::newRow("Liberation Sans") << "Liberation Sans";
    }
    void wrappedTextsFit()
    {
        QFETCH(QString, family);
        const ApplicationFont font(family, 9);
        // A missing family would be replaced by another font, and the measurement would then say
        // nothing about this one.
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        for (const char* name : {"lblDescription", "lblLicence"}) {
            const QLabel* label = Find<QLabel>(about, name);
            // The height the text needs when wrapped at the label's width must not exceed the
            // label's own. The name is the failure message, to tell which text is too long.
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
        }
    }

    // The licence's whole text, in a window over the About window that
    // closes on its own.
    void licenceShowsItsText()
    {
        AboutForm* about = OpenAbout();
        QVERIFY(about);
        QTest::mouseClick(Find<QPushButton>(about, "cmdLicence"), Qt::LeftButton);
        // The licence window is a child of the About window, so it is looked for there and not
        // among the top-level windows.
        QPointer<QDialog> licence = about->findChild<QDialog*>(QStringLiteral("LicenceForm"));
        QVERIFY(licence);
        QTRY_VERIFY(licence->isVisible());
        auto* text = licence->findChild<QPlainTextEdit*>(QStringLiteral("txtLicence"));
        QVERIFY(text->isReadOnly());
        const QString licenceText = text->toPlainText();
        QVERIFY(licenceText.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")));
        QVERIFY(licenceText.contains(QStringLiteral("Version 3, 29 June 2007")));
        QVERIFY(licenceText.contains(QStringLiteral("THERE IS NO WARRANTY FOR THE PROGRAM")));

        // The key goes to the licence window and must close that one alone: the About window
        // stays, and with it the main window stays disabled.
        QTest::keyClick(licence, Qt::Key_Escape);
        QTRY_VERIFY(licence.isNull());
        QVERIFY(about->isVisible());
        QVERIFY(!form->isEnabled());
    }

    void goesWithTheMainWindow()
    {
        QPointer<AboutForm> about = OpenAbout();
        QVERIFY(about);
        form.reset();
        // Checked without waiting, so the About window has to be deleted while the main window is
        // destroyed, not by a later event.
        QVERIFY(about.isNull());
    }
};

// Makes a full QApplication, which the widgets need, so a Qt platform has to be available to run
// these tests.
QTEST_MAIN(TestAboutForm)
#include "test_about_form.moc"
