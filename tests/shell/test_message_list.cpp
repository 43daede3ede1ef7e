/*
 * Checks how ShortenMessage shares a limited number of list lines among the paragraphs of a
 * message. A data row holds only line counts; the test builds the paragraphs from them and,
 * alongside, the shortened and the whole text it expects. Openings do not count towards the limit,
 * and lines are kept from the start of each paragraph.
 */
#include "shell/message_list.h"

#include <QTest>

namespace {

QStringList Numbered(const QString& stem, int count)
{
    QStringList lines;
    for (int k = 1; k <= count; ++k)
        lines.append(QStringLiteral("%1%2.pcm: damaged").arg(stem).arg(k));
    return lines;
}

}  // namespace

class TestMessageList : public QObject {
    Q_OBJECT

private slots:
    // How many lines of each paragraph show, and what closes it.
    void shortened_data()
    {
        QTest::addColumn<QList<int>>("sizes");  // lines per paragraph
        QTest::addColumn<QList<int>>("shown");  // lines shown per paragraph
        QTest::newRow("a short list shows whole") << QList<int>{3} << QList<int>{3};
        QTest::newRow("fifteen show whole") << QList<int>{15} << QList<int>{15};
        QTest::newRow("sixteen") << QList<int>{16} << QList<int>{15};
        QTest::newRow("three hundred") << QList<int>{300} << QList<int>{15};
        // The two lines fit whole and the long paragraph gets the remainder, 15 - 2 = 13, closed
        // by "… and 287 more".
        QTest::newRow("a short paragraph beside a long one") << QList<int>{300, 2} << QList<int>{13, 2};
        // Both exceed half of fifteen, so they split it and the odd line goes to the first: 8 and
        // 7, leaving out 292 and 33.
        QTest::newRow("two long ones share") << QList<int>{300, 40} << QList<int>{8, 7};
        QTest::newRow("a sentence alone takes no line") << QList<int>{0, 300, 0} << QList<int>{0, 15, 0};
    }
    void shortened()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, shown);
        QList<MessageParagraph> paragraphs;
        QStringList whole;
        QStringList expected;
        for (int k = 0; k < sizes.size(); ++k) {
            // Each paragraph has its own letter, a1.pcm or b1.pcm, so a line under the wrong
            // opening fails the comparison.
            const MessageParagraph paragraph{QStringLiteral("Opening %1:").arg(k),
                                             Numbered(QString(QChar(u'a' + k)), sizes[k])};
            paragraphs.append(paragraph);
            whole.append((QStringList{paragraph.opening} + paragraph.lines).join(u'\n'));
            QStringList lines = QStringList{paragraph.opening} + paragraph.lines.mid(0, shown[k]);
            // A paragraph shown whole gets no closing line; 16 lines with 15 shown end in "… and 1
            // more".
            if (shown[k] < sizes[k])
                lines.append(QStringLiteral("… and %1 more").arg(sizes[k] - shown[k]));
            expected.append(lines.join(u'\n'));
        }
        const ShortenedMessage message = ShortenMessage(paragraphs);
        QCOMPARE(message.text, expected.join(QStringLiteral("\n\n")));
        // The whole list is in the details exactly when lines are left out.
        QCOMPARE(message.details, sizes == shown ? QString() : whole.join(QStringLiteral("\n\n")));
    }

    // The second argument replaces the default limit of fifteen.
    void fewerLinesOnRequest()
    {
        const QList<MessageParagraph> paragraphs{{QStringLiteral("Banks:"), Numbered(QStringLiteral("b"), 4)}};
        QCOMPARE(ShortenMessage(paragraphs, 1).text, QStringLiteral("Banks:\nb1.pcm: damaged\n… and 3 more"));
        // Even a limit of zero keeps the opening and counts all four lines.
        QCOMPARE(ShortenMessage(paragraphs, 0).text, QStringLiteral("Banks:\n… and 4 more"));
    }
};

QTEST_GUILESS_MAIN(TestMessageList)
#include "test_message_list.moc"
