/*
 * Feeds a run's notifications into a ProgressFeed and checks what is left of them when somebody
 * looks only now and then. A Script turns a row of text steps into calls on one feed and turns
 * each take into text, so a table row can be read as a small timeline beside its expected output.
 * A second test has a real thread notify while the test's own thread takes without pause. In both,
 * the samples a look passes over may be dropped, but a bank's first and last may not, and their
 * order has to hold.
 */
#include "export/progress_feed.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Plays a run's notifications into the feed from a script of steps:
// "A:5" starts bank A of 5 entries, "+2" notifies its next two samples,
// "." finishes it, "-2" takes two back from the run's count, as a bank
// whose FLAC file failed behind where the reading had got to does, and "|"
// takes what the feed holds, as the window's timer does. Each take is
// written down as "A 1/5 #1, A 3/5 #3".
class Script {
public:
    // The one-character steps are compared whole and the signed ones by their first character;
    // whatever is left counts as a bank's start, so a bank in a script cannot have a name
    // beginning with + or -.
    QStringList Play(const QStringList& steps)
    {
        QStringList takes;
        for (const QString& step : steps) {
            if (step == u'|') {
                takes.append(Text(feed.Take()));
            } else if (step == u'.') {
                // The bank finishes under the number it started with: BankStarted was given banks
                // + 1, and banks itself moves on only here.
                feed.BankFinished(BankExport{bank, {}}, ++banks, 0);
            } else if (step.startsWith(u'-')) {
                // The feed is told nothing at this point; it meets the lower count only with the
                // next SampleStarted.
                samplesStarted -= step.mid(1).toInt();
            } else if (step.startsWith(u'+')) {
                for (int count = step.mid(1).toInt(); count > 0; --count)
                    feed.SampleStarted(bank, ++k, n, ++samplesStarted);
            } else {
                // k begins again with each bank while samplesStarted runs on, so after three
                // samples of A the first of B is 1/1 but #4.
                bank = step.section(u':', 0, 0);
                n = step.section(u':', 1).toInt();
                k = 0;
                feed.BankStarted(bank, banks + 1, 0);
            }
        }
        return takes;
    }

    // An empty take becomes an empty string, which is how the rows write a look that finds nothing
    // new.
    static QString Text(const QList<SampleProgress>& taken)
    {
        QStringList parts;
        for (const SampleProgress& progress : taken)
            parts.append(QStringLiteral("%1 %2/%3 #%4")
                             .arg(progress.bankText)
                             .arg(progress.k)
                             .arg(progress.n)
                             .arg(progress.samplesStarted));
        return parts.join(QStringLiteral(", "));
    }

private:
    ProgressFeed feed;
    QString bank;
    int n = 0;
    int k = 0;
    int banks = 0;
    std::int32_t samplesStarted = 0;
};

}  // namespace

class TestProgressFeed : public QObject {
    Q_OBJECT

private slots:
    // Each "|" among the steps gives exactly one string in the second column, so the two lists
    // have to agree in number as well as in text.
    void takes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("takes");
        // A 2/3 #2 is passed over, being neither first nor last, and B's only sample is both but
        // is shown once.
        QTest::newRow("one look after the run: each bank's first and last")
            << QStringList{"A:3", "+3", ".", "B:1", "+1", ".", "C:2", "+2", ".", "|"}
            << QStringList{"A 1/3 #1, A 3/3 #3, B 1/1 #4, C 1/2 #5, C 2/2 #6"};
        QTest::newRow("a look after every sample: each once")
            << QStringList{"A:2", "+1", "|", "+1", "|", ".", "|", "B:1", "+1", "|", ".", "|"}
            << QStringList{"A 1/2 #1", "A 2/2 #2", "", "B 1/1 #3", ""};
        QTest::newRow("a look inside a bank: the newest, then the bank's last")
            << QStringList{"A:5", "+3", "|", "+2", ".", "|"} << QStringList{"A 1/5 #1, A 3/5 #3", "A 5/5 #5"};
        // The second look shows 6/9 alone: the bank's first went out with the look before, and 3
        // to 5 are out of date by then.
        QTest::newRow("a look inside a long bank: only the newest")
            << QStringList{"A:9", "+2", "|", "+4", "|", "+3", ".", "|"}
            << QStringList{"A 1/9 #1, A 2/9 #2", "A 6/9 #6", "A 9/9 #9"};
        QTest::newRow("a bank that ends early: its last is where it stopped")
            << QStringList{"A:5", "+2", ".", "B:1", "+1", ".", "|"} << QStringList{"A 1/5 #1, A 2/5 #2, B 1/1 #3"};
        QTest::newRow("a look between a bank's end and the next bank")
            << QStringList{"A:2", "+2", ".", "|", "B:3", "+3", "|", ".", "|"}
            << QStringList{"A 1/2 #1, A 2/2 #2", "B 1/3 #3, B 3/3 #5", ""};
        QTest::newRow("a bank without samples shows nothing")
            << QStringList{"A:0", ".", "|", "B:1", "+1", ".", "|"} << QStringList{"", "B 1/1 #1"};
        // After four samples the count drops to 2, so B's samples are #3 and #4, no higher than
        // the #4 already taken. A feed that let through only rising counts would lose both.
        QTest::newRow("the run's count taken back: the next bank is still shown")
            << QStringList{"A:5", "+4", "|", "-2", ".", "B:2", "+2", ".", "|"}
            << QStringList{"A 1/5 #1, A 4/5 #4", "B 1/2 #3, B 2/2 #4"};
        QTest::newRow("nothing yet") << QStringList{"|", "|"} << QStringList{"", ""};
    }
    void takes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, takes);
        Script script;
        QCOMPARE(script.Play(steps), takes);
    }

    // A run on another thread while this one looks as often as it can: what
    // it takes keeps the run's order, has every bank's first and last, and
    // ends with the run's last notification.
    void takenWhileTheRunGoes()
    {
        constexpr int Banks = 40;
        QList<int> sizes;
        // The upper bound is exclusive, so a bank has 1 to 1999 samples; with none it would have
        // no first sample to look for below.
        for (int bank = 0; bank < Banks; ++bank)
            sizes.append(int(QRandomGenerator::global()->bounded(1, 2000)));
        ProgressFeed feed;
        std::atomic<bool> done = false;
        std::unique_ptr<QThread> run(QThread::create([&] {
            std::int32_t samplesStarted = 0;
            for (int bank = 0; bank < Banks; ++bank) {
                const QString text = QString::number(bank);
                feed.BankStarted(text, bank + 1, Banks);
                for (int k = 1; k <= sizes[bank]; ++k)
                    feed.SampleStarted(text, k, sizes[bank], ++samplesStarted);
                feed.BankFinished(BankExport{text, {}}, bank + 1, Banks);
            }
            // Set after the last BankFinished, so once the other thread sees it, the whole run is
            // in the feed and one more take collects the rest.
            done = true;
        }));
        run->start();
        QList<SampleProgress> taken;
        while (!done)
            taken.append(feed.Take());
        // The flag is set from inside the thread, which may still be ending here; the wait sees it
        // out before the last take and before the unique_ptr lets it go.
        QVERIFY(run->wait(60000));
        taken.append(feed.Take());

        // Strictly rising counts rule out both a swapped order and a sample handed out twice; this
        // run never takes its count back.
        for (qsizetype i = 1; i < taken.size(); ++i)
            QVERIFY(taken[i].samplesStarted > taken[i - 1].samplesStarted);
        for (int bank = 0; bank < Banks; ++bank) {
            const QString text = QString::number(bank);
            const auto shown = [&](int k) {
                return std::any_of(taken.begin(), taken.end(), [&](const SampleProgress& p) {
                    return p.bankText == text && p.k == k && p.n == sizes[bank];
                });
            };
            QVERIFY2(shown(1), qPrintable(text));
            QVERIFY2(shown(sizes[bank]), qPrintable(text));
        }
        // One number is used up per sample, so the last count must be the sum of the sizes; a
        // lower one would mean that the end of the run was lost.
        int total = 0;
        for (int size : sizes)
            total += size;
        QCOMPARE(taken.last().samplesStarted, total);
    }
};

QTEST_GUILESS_MAIN(TestProgressFeed)
#include "test_progress_feed.moc"
