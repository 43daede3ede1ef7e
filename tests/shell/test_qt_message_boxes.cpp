/*
 * Opens boxes through QtMessageBoxes and reads them from a handler registered before Show is
 * called. The handler copies the properties out and closes the box, and the comparisons follow
 * once Show has returned. Each data row pairs a MessageIcon with the QMessageBox icon it must turn
 * into.
 */
#include "modal_watch.h"
#include "shell/qt_message_boxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>

class TestQtMessageBoxes : public QObject {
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
    }
    void box()
    {
        QFETCH(MessageIcon, icon);
        QFETCH(QMessageBox::Icon, shown);
        QFETCH(QString, text);
        QWidget owner;
        owner.show();

        // Filled inside the handler, because the box itself may be gone by the time Show has
        // returned.
        QString seenTitle;
        QString seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons seenButtons;
        QWidget* seenParent = nullptr;
        bool sawBox = false;
        HandleNextModal([&](QWidget* modal) {
            // The cast gives null for any other widget, which leaves sawBox false and fails the
            // test.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                sawBox = true;
                seenTitle = box->windowTitle();
                seenText = box->text();
                seenIcon = box->icon();
                seenButtons = box->standardButtons();
                seenParent = box->parentWidget();
            }
            // Outside the type check, so that an unexpected modal is closed too and cannot hold up
            // the test.
            modal->close();
        });

        QtMessageBoxes().Show(&owner, text, icon);

        QVERIFY(sawBox);
        QCOMPARE(seenTitle, QStringLiteral("Veltrane"));
        QCOMPARE(seenText, text);
        QCOMPARE(seenIcon, shown);
        // Ok must be the only button, so the message offers no choice.
        QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seenParent, &owner);
    }

    void boxWithoutOwner()
    {
        bool sawBox = false;
        HandleNextModal([&](QWidget* modal) {
            // Both conditions count: the modal must be a message box, and a null owner must leave
            // it without a parent.
            sawBox = qobject_cast<QMessageBox*>(modal) != nullptr && modal->parentWidget() == nullptr;
            modal->close();
        });
        QtMessageBoxes().Show(nullptr, QStringLiteral("No soundcard detected !"), MessageIcon::None);
        QVERIFY(sawBox);
    }
};

QTEST_MAIN(TestQtMessageBoxes)
#include "test_qt_message_boxes.moc"
