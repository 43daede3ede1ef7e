#include "bank_builder.h"
#include "ui/main_form.h"
#include "ui/waveform_view.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

constexpr std::int16_t High = 32767;
constexpr std::int16_t Low = -32768;

// `count` big-endian samples, each given by `value(i)`.
template <typename Value>
QByteArray Samples(int count, Value value)
{
    QByteArray bytes(count * 2, '\0');
    for (int i = 0; i < count; ++i)
        qToBigEndian<std::int16_t>(std::int16_t(value(i)), bytes.data() + 2 * i);
    return bytes;
}

// The painted rows of pixel column `x`: those not of the background.
QList<int> PaintedRows(const QImage& image, int x, QRgb background)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != background)
            rows.append(y);
    }
    return rows;
}

QList<int> AllRows(int height)
{
    QList<int> rows;
    for (int y = 0; y < height; ++y)
        rows.append(y);
    return rows;
}

}  // namespace

class TestWaveformView : public QObject, public WindowFixture {
    Q_OBJECT

private:
    // One bank, A.pcm: lines 0 to 4 as below, each long enough to give
    // every pixel column many samples.
    void WriteBank()
    {
        BankBuilder bank;
        bank.Add("Square", 0, 44100, Samples(44100, [](int i) { return i % 2 == 0 ? High : Low; }));
        bank.Add("Silence", 1, 44100, Samples(20000, [](int) { return 0; }));
        bank.Add("Empty", 2, 44100, QByteArray());
        bank.Add("Half Up", 3, 44100, Samples(20000, [](int) { return 16384; }));
        bank.Add("Rising", 4, 8000, Samples(32768, [](int i) { return i * 2 - 32768; }));
        bank.Write(programFolder->path(), QStringLiteral("A.pcm"));
    }

    static void Preview(MainForm& form, int line)
    {
        const MainControls& c = form.Controls();
        if (c.listInstruments->count() == 0)
            ClickRow(c.listPcm, 0);
        ClickRow(c.listInstruments, line);
        QCOMPARE(c.labelSequence->text(), QString::number(line));
    }

    static WaveformView* Picture(const MainForm& form) { return form.Controls().pictureWaveform; }

    // The picture holds nothing but the zero line, across its whole width.
    static void VerifyZeroLineAlone(WaveformView* picture)
    {
        const QImage image = picture->grab().toImage();
        const QRgb background = picture->palette().color(QPalette::Base).rgb();
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(PaintedRows(image, x, background), QList<int>{picture->ZeroRow()});
    }

private slots:
    void init()
    {
        StartFixture();
        WriteBank();
    }

    void cleanup() { EndFixture(); }

    // Inside the info frame, between "Sequence : " and "Auto Play", with no
    // picture before the first preview.
    void place()
    {
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        WaveformView* picture = c.frameInfo->findChild<WaveformView*>(QStringLiteral("PictureWaveform"));
        QCOMPARE(picture, Picture(*form));
        QCOMPARE(picture->parentWidget(), c.frameInfo);
        QVERIFY(picture->isVisible());
        QVERIFY(picture->y() > c.labelSequence->geometry().bottom());
        QVERIFY(picture->geometry().bottom() < c.checkAutoPlay->y());
        QVERIFY(c.frameInfo->rect().contains(picture->geometry()));
        QVERIFY(picture->width() > 100 && picture->height() > 40);
        QVERIFY(picture->Columns().empty());
        VerifyZeroLineAlone(picture);
    }

    void fullScaleSquareFillsEveryColumn()
    {
        auto form = OpenMainForm();
        Preview(*form, 0);
        WaveformView* picture = Picture(*form);
        QCOMPARE(int(picture->Columns().size()), picture->width());
        for (const WaveformColumn& column : picture->Columns()) {
            QCOMPARE(column.minimum, Low);
            QCOMPARE(column.maximum, High);
        }
        QCOMPARE(picture->RowOf(High), 0);
        QCOMPARE(picture->RowOf(Low), picture->height() - 1);
        const QImage image = picture->grab().toImage();
        const QRgb background = picture->palette().color(QPalette::Base).rgb();
        const QRgb ink = picture->palette().color(QPalette::Text).rgb();
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(PaintedRows(image, x, background), AllRows(image.height()));
            QCOMPARE(image.pixel(x, 0), ink);
            QCOMPARE(image.pixel(x, image.height() - 1), ink);
        }
    }

    // Silence and an empty sample both leave the zero line alone; silence
    // has columns (all at zero), the empty sample none.
    void zeroLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("hasColumns");
        QTest::newRow("silence") << 1 << true;
        QTest::newRow("empty sample") << 2 << false;
    }
    void zeroLine()
    {
        QFETCH(int, line);
        QFETCH(bool, hasColumns);
        auto form = OpenMainForm();
        Preview(*form, 0);
        Preview(*form, line);
        WaveformView* picture = Picture(*form);
        QCOMPARE(picture->Columns().empty(), !hasColumns);
        for (const WaveformColumn& column : picture->Columns()) {
            QCOMPARE(column.minimum, 0);
            QCOMPARE(column.maximum, 0);
        }
        VerifyZeroLineAlone(picture);
    }

    // A steady half-level sample sits halfway between the zero line and the
    // top; a ramp from the lowest to the highest value climbs column by column.
    void centredOnTheZeroLine()
    {
        auto form = OpenMainForm();
        Preview(*form, 3);
        WaveformView* picture = Picture(*form);
        const QImage half = picture->grab().toImage();
        const QRgb background = picture->palette().color(QPalette::Base).rgb();
        const int zero = picture->ZeroRow();
        QVERIFY(qAbs(zero - picture->height() / 2) <= 1);
        QCOMPARE(picture->RowOf(0), zero);
        const int halfRow = picture->RowOf(16384);
        QVERIFY2(qAbs(halfRow - zero / 2) <= 1, qPrintable(QString::number(halfRow)));
        for (int x = 0; x < half.width(); ++x)
            QCOMPARE(PaintedRows(half, x, background), (QList<int>{halfRow, zero}));

        Preview(*form, 4);
        const std::vector<WaveformColumn>& ramp = picture->Columns();
        QCOMPARE(int(ramp.size()), picture->width());
        QCOMPARE(ramp.front().minimum, Low);
        QCOMPARE(ramp.back().maximum, std::int16_t(32766));
        for (size_t x = 1; x < ramp.size(); ++x) {
            QCOMPARE(ramp[x].minimum, std::int16_t(ramp[x - 1].maximum + 2));
            QVERIFY(ramp[x].maximum > ramp[x].minimum);
        }
    }

    // Like the labels, the picture stays until the next preview: a rescan
    // empties the cache it was read from, a refused preview changes nothing.
    void keptUntilTheNextPreview()
    {
        auto form = OpenMainForm();
        const MainControls& c = form->Controls();
        Preview(*form, 0);
        const std::vector<WaveformColumn> square = Picture(*form)->Columns();
        QVERIFY(!square.empty());

        BankBuilder second;
        second.Add("Other", 0, 44100, Samples(100, [](int) { return 0; }));
        second.Write(programFolder->path(), QStringLiteral("B.pcm"));
        fakes->folderBrowse.answer = programFolder->path();
        form->ChoosePcmFolder();
        QVERIFY(!QFile::exists(PreviewFolder() + "0_0.wav"));
        QCOMPARE(c.labelSequence->text(), QStringLiteral("0"));
        QCOMPARE(Picture(*form)->Columns().size(), square.size());
        QCOMPARE(Picture(*form)->Columns().front().maximum, High);

        // Two banks selected: the preview refuses and shows nothing new.
        ClickRow(c.listPcm, 0);
        QTest::mouseClick(c.listPcm->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          c.listPcm->visualItemRect(c.listPcm->item(1)).center());
        ClickRow(c.listInstruments, 1);
        QCOMPARE(fakes->messageBoxes.boxes.size(), 1);
        QCOMPARE(Picture(*form)->Columns().front().maximum, High);
        QCOMPARE(Picture(*form)->Columns().front().minimum, Low);

        ClickRow(c.listPcm, 0);
        Preview(*form, 1);
        QCOMPARE(Picture(*form)->Columns().front().maximum, 0);
    }

    // A folder in the place of the second cache file: that preview shows no
    // statistics, and no picture either.
    void noCacheFileClearsThePicture()
    {
        QVERIFY(QDir().mkpath(PreviewFolder() + "0_1.wav"));
        auto form = OpenMainForm();
        Preview(*form, 0);
        QVERIFY(!Picture(*form)->Columns().empty());
        Preview(*form, 1);
        QCOMPARE(form->Controls().labelWaveSize->text(), QStringLiteral("Size : "));
        QVERIFY(Picture(*form)->Columns().empty());
        VerifyZeroLineAlone(Picture(*form));
    }
};

QTEST_MAIN(TestWaveformView)
#include "test_waveform_view.moc"
