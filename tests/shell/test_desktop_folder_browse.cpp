/*
 * Drives the folder picker without a user. A handler given to HandleNextModal beforehand records
 * what the dialog shows and then accepts or rejects it, which lets BrowseForFolder return. Both
 * data rows expect the same title, start folder and parent; only the returned path differs.
 */
#include "modal_watch.h"
#include "shell/desktop_folder_browse.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class TestDesktopFolderBrowse : public QObject {
    Q_OBJECT

private slots:
    void picker_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void picker()
    {
        QFETCH(bool, accept);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("banks"));
        // Resolved here because the temporary path may run through a symbolic link, and the
        // comparisons below are between canonical paths.
        const QString initial = QDir(root.filePath("banks")).canonicalPath();
        QWidget owner;
        owner.show();

        bool sawPicker = false;
        QString seenTitle;
        QString seenFolder;
        QWidget* seenParent = nullptr;
        HandleNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog) {
                sawPicker = dialog->fileMode() == QFileDialog::Directory;
                seenTitle = dialog->windowTitle();
                seenFolder = dialog->directory().canonicalPath();
                seenParent = dialog->parentWidget();
                // QFileDialog::accept() is protected, so it is called by name through the
                // meta-object; reject() is public.
                if (accept)
                    QMetaObject::invokeMethod(dialog, "accept");
                else
                    dialog->reject();
            } else {
                // Another kind of modal is closed as well, so the call can return and sawPicker
                // reports the failure.
                modal->close();
            }
        });

        const QString chosen =
            DesktopFolderBrowse().BrowseForFolder(&owner, initial, QStringLiteral("Please select a folder:"));

        QVERIFY(sawPicker);
        QCOMPARE(seenTitle, QStringLiteral("Please select a folder:"));
        QCOMPARE(seenFolder, initial);
        QCOMPARE(seenParent, &owner);
        if (accept)
            QCOMPARE(QDir(chosen).canonicalPath(), initial);
        else
            QCOMPARE(chosen, QString());
    }
};

QTEST_MAIN(TestDesktopFolderBrowse)
#include "test_desktop_folder_browse.moc"
