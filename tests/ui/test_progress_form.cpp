/*
 * Checks a small progress window against a real main window: its fixed layout and placement, how
 * far its bar fills for a percentage, and that it lets events run but refuses to close. Before
 * each test the fixture sets a tiny font and shows a fresh main window, and afterwards it takes
 * both back. The tests reach the bar through its child widgets' object names, so those names must
 * stay as they are.
 */
#include "ui/progress_form.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The bar's inside: the border of 297 x 25 pixels less its 2-pixel outline.
constexpr int InsideLeft = 10;
// The border stands at 8,16, so the inside starts at 8 + 2 = 10 and 16 + 2 = 18; it is 297 - 4 =
// 293 wide and 25 - 4 = 21 high.
constexpr int InsideTop = 18;
constexpr int InsideWidth = 293;
constexpr int InsideHeight = 21;

}  // namespace

class TestProgressForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> mainWindow;
    // Read when the test object is made, which QTEST_MAIN does once the application exists; init()
    // then replaces the font and cleanup() puts this one back.
    const QFont desktopFont = QApplication::font();

    // Null when no child has that name: layout() checks for this, while fill() uses the result
    // straight away.
    static QWidget* Fill(const ProgressForm& form) { return form.findChild<QWidget*>("ShapeProgress"); }

private slots:
    void init()
    {
        // Small enough that the window keeps its laid-out size.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(5);
        QApplication::setFont(font);
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle(QStringLiteral("main"));
        mainWindow->setGeometry(100, 200, 407, 450);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    }

    void cleanup()
    {
        mainWindow.reset();
        QApplication::setFont(desktopFont);
    }

    void layout()
    {
        ProgressForm form(*mainWindow);
        QCOMPARE(form.windowTitle(), QStringLiteral("Converting"));
        QCOMPARE(form.size(), QSize(312, 53));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        auto* border = form.findChild<QFrame*>("ShapeBorder");
        QVERIFY(border);
        QCOMPARE(border->geometry(), QRect(8, 16, 297, 25));
        QCOMPARE(border->lineWidth(), 2);
        QWidget* fill = Fill(form);
        QVERIFY(fill);
        QCOMPARE(fill->geometry(), QRect(InsideLeft, InsideTop, 0, InsideHeight));
    }

    void placedOverTheMainWindowButNotItsChild()
    {
        ProgressForm form(*mainWindow);
        QVERIFY(form.isWindow());
        QCOMPARE(form.parentWidget(), nullptr);
        // Shown over a disabled main window, it stays usable.
        mainWindow->setEnabled(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.isEnabled());

        // Its outer top edge 80 pixels below the main window's, and both
        // share a vertical centre line.
        const QRect main = mainWindow->frameGeometry();
        const QRect own = form.frameGeometry();
        QCOMPARE(own.y(), main.y() + 80);
        QCOMPARE(own.x() + own.width() / 2, main.x() + main.width() / 2);
    }

    void fill_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("width");
        QTest::newRow("0: empty") << 0 << 0;
        // The width is 293 * percent / 100 rounded down: 2.93 gives 2 here, 146.5 gives 146 at 50
        // and 290.07 gives 290 at 99.
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("50: half") << 50 << 146;
        QTest::newRow("99") << 99 << 290;
        QTest::newRow("100: the whole inside") << 100 << InsideWidth;
        QTest::newRow("101: clamped") << 101 << InsideWidth;
        QTest::newRow("267: clamped") << 267 << InsideWidth;
    }
    void fill()
    {
        QFETCH(int, percent);
        QFETCH(int, width);
        ProgressForm form(*mainWindow);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetProgress(percent);
        // The number is kept as given, 267 included; only the drawn width is clamped.
        QCOMPARE(form.Percent(), percent);
        QCOMPARE(Fill(form)->geometry(), QRect(InsideLeft, InsideTop, width, InsideHeight));

        // What is drawn: the fill colour up to the fill's right edge, the
        // window's own colour beyond it, inside the border.
        const QImage image = form.grab().toImage();
        const QColor fillColour = Fill(form)->palette().color(QPalette::Window);
        const QColor background = form.palette().color(QPalette::Window);
        // With equal colours the pixel checks below would prove nothing.
        QVERIFY(fillColour != background);
        const int middle = InsideTop + InsideHeight / 2;
        // At 0 there is no last filled column, and from 100 on no empty one, so each check is
        // skipped where its pixel does not exist.
        if (width > 0)
            QCOMPARE(image.pixelColor(InsideLeft + width - 1, middle), fillColour);
        if (width < InsideWidth)
            QCOMPARE(image.pixelColor(InsideLeft + width, middle), background);
        // Never over the border or past it.
        QVERIFY(image.pixelColor(InsideLeft + InsideWidth, middle) != fillColour);
        // Column 303, checked above, is the first of the border's right outline, which covers 303
        // and 304; column 305 is the first past it.
        QVERIFY(image.pixelColor(InsideLeft + InsideWidth + 2, middle) != fillColour);
    }

    void setProgressLetsPendingEventsRun()
    {
        ProgressForm form(*mainWindow);
        form.show();
        bool ran = false;
        // No event loop runs in this test, so the timer can fire only if SetProgress() handles
        // pending events before it returns.
        QTimer::singleShot(0, &form, [&ran] { ran = true; });
        form.SetProgress(40);
        QVERIFY(ran);
    }

    void refusesToClose()
    {
        ProgressForm form(*mainWindow);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        // Hidden, it is still there for the next export.
        QPointer<ProgressForm> guard(&form);
        form.hide();
        QVERIFY(!form.close());
        // The pointer turns null if closing deleted the form.
        QVERIFY(guard);
    }
};

QTEST_MAIN(TestProgressForm)
#include "test_progress_form.moc"
