/*
 * Opens message boxes through DesktopMessageBoxes and inspects each from a handler set before the
 * call, since the results are read as soon as Show or ShowList returns. Single messages are
 * checked property by property. Lists are recorded in a SeenListBox and compared with the
 * paragraphs passed in. For a long list the expected details come from ShortenMessage, which holds
 * the box and the shortening to the same text.
 */
#include "list_box_watch.h"
#include "modal_watch.h"
#include "shell/desktop_message_boxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace {

// The recorder is given the local record before the box opens, and the record is returned once
// ShowList is done. Callers check seen.seen first, because the other fields mean nothing if no box
// came up.
SeenListBox ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs)
{
    SeenListBox seen;
    HandleNextModal(RecordListBox(seen));
    DesktopMessageBoxes().ShowList(owner, paragraphs, MessageIcon::Warning);
    return seen;
}

// Numbers from 1, so a count of 3 gives RAM1.PCM to RAM3.PCM, each with the same reason after it.
QStringList Lines(int count, const QString& reason)
{
    QStringList lines;
    for (int k = 1; k <= count; ++k)
        lines.append(QStringLiteral("RAM%1.PCM: %2").arg(k).arg(reason));
    return lines;
}

}  // namespace

class TestDesktopMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void box_data()
    {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<QMessageBox::Icon>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("error") << MessageIcon::Error << QMessageBox::Critical << "Select one PCM at a time";
        QTest::newRow("warning") << MessageIcon::Warning << QMessageBox::Warning << "Nothing selected";
        QTest::newRow("information") << MessageIcon::Information << QMessageBox::Information
                                     << "Finished, 15 wave files were extracted";
        QTest::newRow("no icon") << MessageIcon::None << QMessageBox::NoIcon << "No soundcard detected !";
        // A bank or instrument name is never read as markup.
        QTest::newRow("markup in a name")
            << MessageIcon::Error << QMessageBox::Critical << "<font color=red>RAM1.PCM</font>: cannot be opened";
    }
    void box()
    {
        QFETCH(MessageIcon, icon);
        QFETCH(QMessageBox::Icon, shown);
        QFETCH(QString, text);
        QWidget owner;
        owner.show();

        QString seenTitle;
        QString seenText;
        // The row without an icon expects this same starting value, so sawBox has to prove that a
        // box was read at all.
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons seenButtons;
        // Starts at a value other than the expected PlainText, so the comparison passes only on
        // what the box reports.
        Qt::TextFormat seenFormat = Qt::AutoText;
        QWidget* seenParent = nullptr;
        bool sawBox = false;
        HandleNextModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                sawBox = true;
                seenTitle = box->windowTitle();
                seenText = box->text();
                seenIcon = box->icon();
                seenButtons = box->standardButtons();
                seenFormat = box->textFormat();
                seenParent = box->parentWidget();
            }
            // Closed whatever its type, so that Show can return and sawBox decides the outcome.
            modal->close();
        });

        DesktopMessageBoxes().Show(&owner, text, icon);

        QVERIFY(sawBox);
        QCOMPARE(seenTitle, QStringLiteral("Veltrane"));
        QCOMPARE(seenText, text);
        QCOMPARE(seenIcon, shown);
        QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // With Qt::AutoText the font tag in the markup row would be taken for rich text and would
        // vanish from the message.
        QCOMPARE(seenFormat, Qt::PlainText);
        QCOMPARE(seenParent, &owner);
    }

    // However long the list and its lines, the box stands on the screen,
    // folded or open, and the whole list is in its details and copies.
    void longListFitsTheScreen_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("short lines") << QStringLiteral("cannot be opened: permission denied");
        QTest::newRow("lines that wrap") << QStringLiteral(
            "the file is 120000 bytes long but its header says 524296; the samples past byte 120000 cannot be read, "
            "and this line goes on well past the width of any message box");
    }
    void longListFitsTheScreen()
    {
        QFETCH(QString, reason);
        QWidget owner;
        owner.show();
        const QList<MessageParagraph> paragraphs{
            {QStringLiteral("These PCM files could not be read whole; the instruments before the damage are listed:"),
             Lines(300, reason)},
            {QStringLiteral("9 instruments were left out: the catalogue holds at most 8000 instruments."), {}}};
        const SeenListBox seen = ShowList(&owner, paragraphs);

        QVERIFY(seen.seen);
        QVERIFY2(seen.height <= seen.available,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.height).arg(seen.available)));
        // The open box must be taller than the folded one, which shows that the details really
        // unfolded, and must still fit.
        QVERIFY2(seen.openHeight > seen.height && seen.openHeight <= seen.available,
                 qPrintable(QStringLiteral("%1 > %2").arg(seen.openHeight).arg(seen.available)));
        const QStringList shown = seen.text.split(u'\n');
        QCOMPARE(shown.first(), paragraphs[0].opening);
        QCOMPARE(shown.last(), paragraphs[1].opening);
        // Four lines are not list entries: the first opening, the line counting the rest, the
        // empty line between the paragraphs and the second opening. With 15 entries listed the
        // text has 19 lines, and shown[16] reads "… and 285 more".
        const qsizetype listed = shown.size() - 4;
        // Fewer than ListedLinesShown is accepted, since lines that wrap take more height, but at
        // least one entry must be listed.
        QVERIFY2(listed > 0 && listed <= ListedLinesShown, qPrintable(seen.text));
        QCOMPARE(shown[listed + 1], QStringLiteral("… and %1 more").arg(300 - listed));
        // A limit of 300 covers every line of the list, so the text of this call is the whole
        // message with nothing left out.
        QCOMPARE(seen.details, ShortenMessage(paragraphs, 300).text);
        QVERIFY(seen.copyButton);
        QVERIFY(seen.openAfterCopy);
        // Copying takes the full list from the details, not the shortened text on the face of the
        // box.
        QCOMPARE(seen.copied, seen.details);
        QCOMPARE(seen.icon, QMessageBox::Warning);
    }

    // A list that shows whole needs no details: the box is as it always was.
    void shortListShowsWhole()
    {
        QWidget owner;
        owner.show();
        const QList<MessageParagraph> paragraphs{
            {QStringLiteral("These instruments could not be handed over as WAV files:"),
             Lines(3, QStringLiteral("cannot be written: the disk is full"))}};
        const SeenListBox seen = ShowList(&owner, paragraphs);
        QVERIFY(seen.seen);
        // One paragraph with three lines gives four lines of text, with no counting line after
        // them.
        QCOMPARE(seen.text, (QStringList{paragraphs[0].opening} + paragraphs[0].lines).join(u'\n'));
        QVERIFY(seen.details.isEmpty());
        QVERIFY(!seen.copyButton);
    }

    void boxWithoutOwner()
    {
        bool sawBox = false;
        HandleNextModal([&](QWidget* modal) {
            // A null owner must give a box without a parent that still comes up as a modal one.
            sawBox = qobject_cast<QMessageBox*>(modal) != nullptr && modal->parentWidget() == nullptr;
            modal->close();
        });
        DesktopMessageBoxes().Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        QVERIFY(sawBox);
    }
};

QTEST_MAIN(TestDesktopMessageBoxes)
#include "test_desktop_message_boxes.moc"
