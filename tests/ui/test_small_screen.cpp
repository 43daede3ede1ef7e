/*
 * Opens the main window on a screen too small for it, in three font families at two sizes, and
 * proves that scrolling makes up for the missing room. For each listed control the test moves the
 * scroll bars with ScrollTo(), measures with Seen() how much of it then shows, and compares that
 * with the most the viewport can hold. A final click proves that a control scrolled to also works.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

// A 1024 x 768 screen at a scale factor of 2 (CTest sets both): the window
// stands within the screen, and every control of it can be scrolled into
// view and used.
class TestSmallScreen : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void init() { StartFixture(); }
    void cleanup() { EndFixture(); }

    void everyControlCanBeReached_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
            for (const int points : {9, 11})
                QTest::addRow("%s %d", family, points) << QString::fromLatin1(family) << points;
        }
    }
    void everyControlCanBeReached()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        // At a scale factor of 2 Qt counts this screen as 512 x 384, so the size is multiplied
        // back. Run without CTest's settings, the row ends here.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size() * qRound(qApp->devicePixelRatio()),
                 QSize(1024, 768));
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = OpenMainForm();
        const QRect room = form->screen()->availableGeometry();
        // The window's smallest arrangement is larger than the screen here.
        QVERIFY(form->Client()->minimumHeight() > room.height());
        QTRY_VERIFY2(room.contains(form->frameGeometry()),
                     qPrintable(QStringLiteral("%1 on %2").arg(Text(form->frameGeometry()), Text(room))));

        QScrollArea* scroll = form->ClientScroll();
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        const MainControls& c = form->Controls();
        // "Play" is not in the list: it is laid out below the client area's bottom edge.
        const QList<QWidget*> controls{c.labelMsg,
                                       c.labelNoInstruments,
                                       c.listPcm,
                                       c.listInstruments,
                                       c.frameInfo,
                                       c.labelWaveSize,
                                       c.labelSequence,
                                       c.checkAutoPlay,
                                       c.checkSelectAll,
                                       c.textSearch,
                                       c.buttonConvertAllWave,
                                       c.buttonConvertSelectedlWave,
                                       c.buttonConvertSelectedlKsf,
                                       c.checkRam,
                                       c.checkSeq};
        for (QWidget* control : controls) {
            ScrollTo(*scroll, *control);
            const QRect shown = Seen(*scroll, *control);
            // A control larger than the viewport cannot show whole: one 600 wide in a viewport 500
            // wide has to show only 500.
            const QSize whole = control->size().boundedTo(scroll->viewport()->size());
            QVERIFY2(shown.width() >= whole.width() && shown.height() >= whole.height(),
                     qPrintable(control->objectName() + ": " + Text(shown) + " of " + Text(control->rect())));
        }
        // An export button, scrolled to, answers a click.
        ScrollTo(*scroll, *c.buttonConvertSelectedlWave);
        QTest::mouseClick(c.buttonConvertSelectedlWave, Qt::LeftButton);
        QCOMPARE(Boxes(fakes->messageBoxes), QStringList{"warning: Nothing selected"});
    }

private:
    // Scrolls as little as brings the whole of `control`, or as much of it
    // as the inside holds, into view.
    static void ScrollTo(QScrollArea& scroll, const QWidget& control)
    {
        const QRect place(control.mapTo(scroll.widget(), QPoint(0, 0)), control.size());
        const QSize inside = scroll.viewport()->size();
        // Raises the value until the end shows, then lowers it if that would pass the start. With
        // 300 shown and a control from 400 to 430, a value of 0 becomes 130 and one of 500 becomes
        // 400. For a control from 100 to 500 the end asks for 200, but the start wins with 100.
        const auto bring = [](QScrollBar* bar, int start, int end, int shown) {
            bar->setValue(std::min(start, std::max(bar->value(), end - shown)));
        };
        // left() + width() is the edge just past the control; QRect's right() would be one pixel
        // less.
        bring(scroll.horizontalScrollBar(), place.left(), place.left() + place.width(), inside.width());
        bring(scroll.verticalScrollBar(), place.top(), place.top() + place.height(), inside.height());
    }

    // The part of `control` the scroll area's inside shows, in the control's coordinates.
    static QRect Seen(const QScrollArea& scroll, const QWidget& control)
    {
        const QWidget* inside = scroll.viewport();
        // The viewport as seen from the control: with the top 20 pixels of a 30-pixel control
        // scrolled away, the view starts at y 20 and the overlap is 10 high.
        const QRect view(control.mapFrom(inside, QPoint(0, 0)), inside->size());
        return control.rect().intersected(view);
    }

    static QString Text(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
};

QTEST_MAIN(TestSmallScreen)
#include "test_small_screen.moc"
