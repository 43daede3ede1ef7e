#include "bank_builder.h"
#include "ui/about_form.h"
#include "ui/elided_name_label.h"
#include "ui/largest_values.h"
#include "ui/main_form.h"
#include "ui/progress_form.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <memory>

// Every caption and every value the main window can show stands whole, in
// the fonts Linux desktops use at the sizes they use, with the controls
// still arranged as laid out.
class TestValuesFit : public QObject, public WindowFixture {
    Q_OBJECT

private:
    static QStringList Families()
    {
        return {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")};
    }
    static QList<int> Sizes() { return {9, 10, 11}; }

    // The controls of one parent, by name; the splitter under the columns
    // is none.
    static QList<QWidget*> Children(const QWidget* parent)
    {
        QList<QWidget*> controls = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        controls.removeIf([](const QWidget* control) { return qobject_cast<const QSplitter*>(control); });
        return controls;
    }

    static QString Name(const QWidget* widget) { return widget->objectName(); }

    // The text a tooltip of `text` reads as: rich text is drawn, anything
    // else shows as it is, as the tooltip's label decides.
    static QString Read(const QString& text)
    {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }

    // The pointer rests at `point` of `widget`: `expected` shows as its
    // tooltip, read as the tooltip draws it, or none shows when it is empty.
    static void VerifyToolTip(QWidget* widget, const QPoint& point, const QString& expected)
    {
        // A tooltip already showing the same text would prove nothing.
        if (QToolTip::isVisible() && Read(QToolTip::text()) == expected) {
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &help);
        if (expected.isEmpty()) {
            QTRY_VERIFY(!QToolTip::isVisible());
        } else {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(Read(QToolTip::text()), expected);
        }
    }

    static void VerifyNoOverlaps(const QList<QWidget*>& controls)
    {
        for (qsizetype a = 0; a < controls.size(); ++a) {
            for (qsizetype b = a + 1; b < controls.size(); ++b) {
                QVERIFY2(!controls[a]->geometry().intersects(controls[b]->geometry()),
                         qPrintable(Name(controls[a]) + " overlaps " + Name(controls[b])));
            }
        }
    }

    // Whatever stood left of, or above, another control as laid out still
    // does; edges that lined up still line up; nothing is smaller.
    static void VerifyArrangement(const QList<QWidget*>& controls, const QWidget* laidOutParent)
    {
        for (const QWidget* control : controls) {
            const auto* laidOut = laidOutParent->findChild<const QWidget*>(Name(control), Qt::FindDirectChildrenOnly);
            QVERIFY2(laidOut, qPrintable(Name(control)));
            QVERIFY2(control->width() >= laidOut->width() && control->height() >= laidOut->height(),
                     qPrintable(Name(control)));
            QVERIFY2(control->x() >= laidOut->x() && control->y() >= laidOut->y(), qPrintable(Name(control)));
            for (const QWidget* other : controls) {
                const auto* laidOutOther =
                    laidOutParent->findChild<const QWidget*>(Name(other), Qt::FindDirectChildrenOnly);
                const QString pair = Name(control) + " and " + Name(other);
                if (laidOut->geometry().right() < laidOutOther->x())
                    QVERIFY2(control->geometry().right() < other->x(), qPrintable(pair));
                if (laidOut->geometry().bottom() < laidOutOther->y())
                    QVERIFY2(control->geometry().bottom() < other->y(), qPrintable(pair));
                if (laidOut->x() == laidOutOther->x())
                    QVERIFY2(control->x() == other->x(), qPrintable(pair));
                if (laidOut->y() == laidOutOther->y())
                    QVERIFY2(control->y() == other->y(), qPrintable(pair));
            }
        }
    }

    // Check boxes and buttons show their whole caption.
    static void VerifyCaptionsFit(const QWidget* client)
    {
        for (const QAbstractButton* button : client->findChildren<QAbstractButton*>()) {
            const QSize need = button->sizeHint();
            QVERIFY2(need.width() <= button->width() && need.height() <= button->height(), qPrintable(Name(button)));
        }
    }

    // A bank of `name` whose instruments are `names`, each a short sample.
    void WriteBank(const QString& name, const QByteArrayList& names) const
    {
        BankBuilder bank;
        for (const QByteArray& instrument : names)
            bank.Add(instrument, 0, 22050, BigEndianSamples({1, -1}));
        bank.Write(programFolder->path(), name);
    }

private slots:
    void init() { StartFixture(); }

    void cleanup() { EndFixture(); }

    void labelShowsItsLargestValue_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");

        // Counts of six digits: a folder of thousands of banks, or many
        // full banks selected at once. The largest record the reader takes
        // holds 2147483611 data bytes, at any rate from 1 to 65535 Hz; both
        // views word its size and duration in their own way.
        const QList<std::pair<QString, QString>> values{
            {"LabelMsg", "999999 PCM files"},
            {"LabelNoInstruments", "999999 Instruments"},
            {"LabelPCMInfo", "PCM Info"},
            {"LabelPCMSize", "Size : 4294967303 bytes"},
            {"LabelWaveInfo", "Wave Info"},
            {"LabelWaveSize", "Size : 1073741805.5 samples"},
            {"LabelWaveSize", "Size : 1073741806 samples"},
            {"LabelWaveRate", "Rate : 65535 Hz"},
            {"LabelWaveDutartion", "Dutartion : 1073741805.5 sec"},
            {"LabelWaveDutartion", "Dutartion : 1073741806.000 sec"},
            // Pitches of two-letter notes at the lowest octave and of the
            // widest letters, at either end of the tuning.
            {"LabelWavePitch", "Pitch : C#-1 -50 cents"},
            {"LabelWavePitch", "Pitch : D#-1 +50 cents"},
            {"LabelWavePitch", "Pitch : G#-1 -50 cents"},
            {"LabelWavePitch", "Pitch : A#-1 +50 cents"},
            {"LabelWavePitch", "Pitch : none"},
            {"LabelInstrumentInfo", "Instrument Info"},
            // Bank names of 32 characters, of the widest letters.
            {"LabelPCMFile", QString(28, u'W') + ".PCM"},
            {"LabelPCMFile", QString(28, u'M') + ".PCM"},
            {"LabelPCMFile", QString(28, u'm') + ".pcm"},
            {"LabelPCMFile", "USER STRINGS ENSEMBLE 2 (1).PCM"},
            {"LabelSequence", "1364"},
        };
        for (const QString& family : Families()) {
            for (const int points : Sizes()) {
                for (const auto& [label, value] : values) {
                    QTest::addRow("%s %d: %s %s", qPrintable(family), points, qPrintable(label), qPrintable(value))
                        << family << points << label << value;
                }
            }
        }
    }
    void labelShowsItsLargestValue()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(QString, label);
        QFETCH(QString, value);
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        // The places are made with the window; it need not show for them.
        const MainForm form(fakes->shell(), programFolder->path());
        auto* control = form.findChild<QLabel*>(label);
        QVERIFY(control);
        QCOMPARE(QFontInfo(control->font()).family(), family);
        QCOMPARE(QFontInfo(control->font()).pointSize(), points);

        const QFontMetrics metrics = control->fontMetrics();
        const QRect inside = control->contentsRect();
        QVERIFY2(metrics.horizontalAdvance(value) <= inside.width(),
                 qPrintable(QStringLiteral("%1 wide in %2").arg(metrics.horizontalAdvance(value)).arg(inside.width())));
        QVERIFY2(metrics.height() <= inside.height(),
                 qPrintable(QStringLiteral("%1 tall in %2").arg(metrics.height()).arg(inside.height())));
        if (auto* name = qobject_cast<ElidedNameLabel*>(control)) {
            name->setText(value);
            QCOMPARE(name->ShownText(), value);
        }
    }

    void windowKeepsItsArrangement_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        for (const QString& family : Families()) {
            for (const int points : Sizes())
                QTest::addRow("%s %d", qPrintable(family), points) << family << points;
        }
    }
    void windowKeepsItsArrangement()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        std::unique_ptr<MainForm> laidOut;
        {
            const ApplicationFont small(family, LaidOutPoints);
            laidOut = OpenMainForm();
        }
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        QWidget* client = form->Client();
        const QList<QWidget*> controls = Children(client);
        const QList<QWidget*> inFrame = Children(c.frameInfo);

        for (QWidget* control : controls) {
            if (control != c.buttonPlay)
                QVERIFY2(client->rect().contains(control->geometry()), qPrintable(Name(control)));
        }
        // "Play" stays below the visible part of the window, as laid out.
        QVERIFY(c.buttonPlay->y() > client->height());
        // The frame's controls stand below its caption.
        for (QWidget* control : inFrame) {
            QVERIFY2(c.frameInfo->contentsRect().contains(control->geometry()), qPrintable(Name(control)));
            QVERIFY2(!control->isHidden(), qPrintable(Name(control)));
        }
        VerifyNoOverlaps(controls);
        VerifyNoOverlaps(inFrame);
        VerifyCaptionsFit(client);
        VerifyArrangement(controls, laidOut->Client());
        VerifyArrangement(inFrame, laidOut->Controls().frameInfo);
        QVERIFY(client->width() >= laidOut->Client()->width());
        QVERIFY(client->height() >= laidOut->Client()->height());
        // The export buttons stand in one column, of one height.
        QCOMPARE(c.buttonConvertAllWave->height(), c.buttonConvertSelectedlWave->height());
        QCOMPARE(c.buttonConvertSelectedlKsf->height(), c.buttonConvertSelectedlWave->height());
    }

    // The case that showed labels cut: a real-looking bank previewed in both
    // views, in the widest font at its largest size.
    void realBankShowsWhole()
    {
        BankBuilder bank;
        bank.Add("Ensemble Long", 0, 44100, QByteArray(2 * 2500000, '\1'));
        for (int k = 1; k < 150; ++k)
            bank.Add("Strings " + QByteArray::number(k), k, 44100, BigEndianSamples({1, 2}));
        bank.Write(programFolder->path(), "USER STRINGS ENSEMBLE.PCM");
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), 11);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        const QList<QLabel*> labels = form->Client()->findChildren<QLabel*>();

        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(WaveLabels(*form),
                 (QStringList{"Size : 2500000 samples", "Rate : 44100 Hz", "Dutartion : 56.689 sec"}));
        Click(c.checkSelectAll);
        ClickRow(c.listInstruments, 0);
        QCOMPARE(c.labelWaveDutartion->text(), QStringLiteral("Dutartion : 56.689 sec"));
        QCOMPARE(c.labelNoInstruments->text(), QStringLiteral("150 Instruments"));
        QCOMPARE(c.labelPcmFile->text(), QStringLiteral("USER STRINGS ENSEMBLE.PCM"));
        for (const QLabel* label : labels) {
            if (!label->isVisibleTo(form.get()))
                continue;
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(Name(label) + ": " + label->text()));
        }
    }

    // Up to 32 characters a bank name shows whole; a longer one keeps its
    // start and its end, and tells the whole name as its tooltip.
    void longBankNameIsElidedInTheMiddle_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("shown");
        QTest::newRow("32 characters") << "USER STRINGS ENSEMBLE 2 (V1).PCM" << "USER STRINGS ENSEMBLE 2 (V1).PCM";
        QTest::newRow("33 characters") << "USER STRINGS ENSEMBLE 2 (V12).PCM"
                                       << QStringLiteral("USER STRINGS EN\u2026MBLE 2 (V12).PCM");
        QTest::newRow("60 characters") << QString(52, u'a') + "RAM1.PCM"
                                       << QString(15, u'a') + QStringLiteral("\u2026") + QString(8, u'a') + "RAM1.PCM";
        // A name that looks like markup is shown as it is, in the tooltip too.
        QTest::newRow("markup") << "<font color=red>STRINGS & BRASS.PCM"
                                << QStringLiteral("<font color=red\u2026INGS & BRASS.PCM");
    }
    void longBankNameIsElidedInTheMiddle()
    {
        QFETCH(QString, bank);
        QFETCH(QString, shown);
        WriteBank(bank, {"Violins"});
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, 0);
        auto* label = qobject_cast<ElidedNameLabel*>(c.labelPcmFile);
        QVERIFY(label);
        QCOMPARE(label->text(), bank);
        QCOMPARE(label->ShownText(), shown);
        QVERIFY(label->ShownText().size() <= 32);
        VerifyToolTip(label, label->rect().center(), shown == bank ? QString() : bank);
    }

    // The About window's texts stand whole, none over another, inside it.
    void aboutFits_data() { windowKeepsItsArrangement_data(); }
    void aboutFits()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        QWidget mainWindow;
        const AboutForm about(mainWindow, fakes->linkOpener);
        const QList<QWidget*> controls = Children(&about);
        QCOMPARE(controls.size(), 7);
        for (const QWidget* control : controls) {
            QVERIFY2(about.rect().contains(control->geometry()), qPrintable(Name(control)));
            const auto* label = qobject_cast<const QLabel*>(control);
            if (!label || !label->pixmap().isNull())
                continue;
            const QSize inside = label->contentsRect().size();
            const QSize text = label->wordWrap()
                ? QSize(0, label->heightForWidth(label->width()))
                : label->fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft, label->text()).size();
            QVERIFY2(text.width() <= inside.width() && text.height() <= inside.height(),
                     qPrintable(Name(label) + ": " + label->text()));
        }
        VerifyCaptionsFit(&about);
        VerifyNoOverlaps(controls);
        QVERIFY(about.findChild<QLabel*>("lblTitle")->text().endsWith(QStringLiteral("by Tamsel")));
    }

    // The progress window's line names a bank of 32 of the widest letters
    // and the largest count whole, above the bar.
    void progressFits_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("bank");
        for (const QString& family : Families()) {
            for (const int points : Sizes()) {
                for (const char* letter : {"W", "M", "m"}) {
                    const QString bank = QString(28, QLatin1Char(*letter)) + (*letter == 'm' ? ".pcm" : ".PCM");
                    QTest::addRow("%s %d %s", qPrintable(family), points, letter) << family << points << bank;
                }
            }
        }
    }
    void progressFits()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(QString, bank);
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        QWidget mainWindow;
        ProgressForm progress(mainWindow);
        progress.ShowSample(bank, 1365, 1365);
        auto* line = progress.findChild<QLabel*>("LabelProgress");
        QVERIFY(line);
        QCOMPARE(line->text(), bank + QStringLiteral(": 1365 of 1365"));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
        QVERIFY(line->fontMetrics().height() <= line->contentsRect().height());
        const QWidget* border = progress.findChild<QWidget*>("ShapeBorder");
        QVERIFY(progress.rect().contains(line->geometry()));
        QVERIFY(progress.rect().contains(border->geometry()));
        QVERIFY(line->geometry().bottom() < border->y());
        // A longer name keeps its start, its end and the count.
        progress.ShowSample(QStringLiteral("X") + bank, 7, 9);
        QVERIFY(line->text().startsWith(QStringLiteral("X")));
        QVERIFY(line->text().endsWith(bank.right(4) + QStringLiteral(": 7 of 9")));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
    }

    // Names of 16 characters, of the widest letters too, show whole in both
    // lists beside a vertical scroll bar, with no sideways scrolling.
    void sixteenCharacterNamesShowWhole_data() { windowKeepsItsArrangement_data(); }
    void sixteenCharacterNamesShowWhole()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        const ApplicationFont font(family, points);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        const QFontMetrics metrics(QFont(family, points));
        QString widest(16, WidestLetter(metrics));
        QByteArrayList names{"Strings Ens Lon", widest.toLatin1(), "MMMMMMMMMMMMMMMM"};
        for (int k = 0; k < 60; ++k)
            names.append("Piano " + QByteArray::number(k));
        const QString bank = QString(12, WidestLetter(metrics)) + ".PCM";
        WriteBank(bank, names);
        for (int k = 0; k < 40; ++k)
            WriteBank(QStringLiteral("BANK%1.PCM").arg(k, 4, 10, QLatin1Char('0')), {"Oboe"});
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        const QList<QListWidgetItem*> bankLine = c.listPcm->findItems(bank, Qt::MatchExactly);
        QCOMPARE(bankLine.size(), 1);
        ClickRow(c.listPcm, c.listPcm->row(bankLine[0]));
        const QList<std::pair<QListWidget*, QStringList>> shown{
            {c.listPcm, {bank}}, {c.listInstruments, {"Strings Ens Lon", widest, "MMMMMMMMMMMMMMMM"}}};
        for (const auto& [list, texts] : shown) {
            QTRY_VERIFY2(list->verticalScrollBar()->isVisible(), qPrintable(Name(list)));
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            for (const QString& text : texts) {
                const QList<QListWidgetItem*> lines = list->findItems(text, Qt::MatchExactly);
                QCOMPARE(lines.size(), 1);
                const int textWidth = list->fontMetrics().horizontalAdvance(text);
                QVERIFY2(
                    list->visualItemRect(lines[0]).width() <= list->viewport()->width()
                        && textWidth < list->viewport()->width(),
                    qPrintable(
                        QStringLiteral("%1: %2 wide in %3").arg(text).arg(textWidth).arg(list->viewport()->width())));
            }
        }
    }

    // Lines keep their whole text and the list scrolls sideways; a line not
    // wholly in view tells its text, never read as markup, any other the
    // list's own tooltip.
    void listLinesShowWhole()
    {
        const QString longBank = QStringLiteral("<font color=red>A BANK NAME FAR TOO LONG FOR THE LIST.PCM");
        WriteBank(longBank, {"<b>WWWWWWWWWWWWW", "Flute"});
        WriteBank("B.PCM", {"Oboe"});
        const ApplicationFont font(QStringLiteral("DejaVu Sans"), 11);
        QVERIFY2(font.Missing().isEmpty(), qPrintable(font.Missing()));
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        ClickRow(c.listPcm, 0);
        QCOMPARE(Lines(c.listInstruments), (QStringList{"<b>WWWWWWWWWWWWW", "Flute"}));

        // An instrument name, 16 characters at most, always fits its list;
        // a bank's file name may be of any length.
        for (QListWidget* list : {c.listPcm}) {
            const QListWidgetItem* wide = list->item(0);
            const int textWidth = list->fontMetrics().horizontalAdvance(wide->text());
            QVERIFY2(textWidth > list->viewport()->width(), qPrintable(Name(list)));
            QVERIFY2(list->visualItemRect(wide).width() >= textWidth, qPrintable(Name(list)));
            QVERIFY2(list->horizontalScrollBar()->maximum() > 0, qPrintable(Name(list)));
            const QPoint onWide = list->visualItemRect(wide).topLeft() + QPoint(5, 5);
            VerifyToolTip(list->viewport(), onWide, wide->text());
            const QPoint onShort = list->visualItemRect(list->item(1)).topLeft() + QPoint(5, 5);
            VerifyToolTip(list->viewport(), onShort, list->toolTip());
            // Scrolled to the end of the long line, the short one is out of view.
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
            QVERIFY(list->visualItemRect(list->item(1)).x() < 0);
            VerifyToolTip(list->viewport(), QPoint(5, onShort.y()), list->item(1)->text());
        }
    }
};

QTEST_MAIN(TestValuesFit)
#include "test_values_fit.moc"
