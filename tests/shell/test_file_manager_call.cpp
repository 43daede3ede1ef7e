/*
 * Runs ShowInFileManager against a D-Bus daemon started for the test alone. initTestCase writes
 * the daemon's configuration, starts it and makes its address the session bus of this process.
 * Each row then puts a FakeFileManager on that bus, or leaves the name unowned, makes the call,
 * and takes connection and thread down before reading what arrived. cleanupTestCase ends the
 * daemon after the last row.
 */
#include "shell/file_manager_call.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Stands in for the desktop's file manager on a bus of the test's own. It
// answers from a thread of its own, as a file manager answers from its own
// process, while the call under test waits.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Set before the object's thread starts and only read from then on, so it needs no lock.
    bool refuse = false;
    QStringList shown;  // read once its thread has ended
    QString startupId;

public slots:
    void ShowItems(const QStringList& uris, const QString& startup)
    {
        if (refuse) {
            // The error goes out in place of the empty reply a void slot would send, so the caller
            // sees a failed call and shown stays empty.
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show them"));
            return;
        }
        shown += uris;
        startupId = startup;
    }
};

class TestFileManagerCall : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QProcess daemon;
    QString address;

private slots:
    // A bus with no service files, so no real file manager is ever started.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile configuration(folder.filePath(QStringLiteral("bus.conf")));
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen><auth>EXTERNAL</auth>\n"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(folder.path())
                .toUtf8());
        // Closing flushes the text to disk, which must happen before the daemon reads the file.
        configuration.close();
        // With --nofork the daemon stays the very process QProcess started, so terminate() reaches
        // it later. --print-address=1 writes the address to standard output, where the test picks
        // it up.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--config-file=") + configuration.fileName()});
        QVERIFY2(daemon.waitForStarted(), "dbus-daemon (package dbus-daemon) is needed");
        // A started process has not necessarily printed its address yet, and readLine() would
        // return nothing if called too early.
        QTRY_VERIFY(daemon.canReadLine());
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Before the first use of the session bus, which reads it once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }

    void cleanupTestCase()
    {
        daemon.terminate();
        daemon.waitForFinished();
    }

    void answersAsTheFileManagerDoes_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("shown");

        QTest::newRow("shows the folder") << true << false << true;
        QTest::newRow("refuses") << true << true << false;
        QTest::newRow("no file manager") << false << false << false;
    }
    void answersAsTheFileManagerDoes()
    {
        QFETCH(bool, present);
        QFETCH(bool, refuse);
        QFETCH(bool, shown);

        // The space and the # must reach the file manager as %20 and %23; a bare # would begin a
        // URL fragment and cut the folder name short.
        const QUrl item = QUrl::fromLocalFile(QStringLiteral("/home/someone/Music/Veltrane/wav #1"));
        QThread thread;
        FakeFileManager fake;
        fake.refuse = refuse;
        // QtDBus calls an exported slot in the thread its object lives in, so the fake can answer
        // while this thread is held up in ShowInFileManager.
        fake.moveToThread(&thread);
        thread.start();
        const QString name = QStringLiteral("file-manager");
        {
            // The fake has a named connection separate from the session bus. The local handle ends
            // with this block, but the connection stays open under its name until
            // disconnectFromBus.
            QDBusConnection bus = QDBusConnection::connectToBus(address, name);
            QVERIFY(bus.isConnected());
            if (present) {
                QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
                QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                           QDBusConnection::ExportAllSlots));
            }
        }

        QCOMPARE(ShowInFileManager(item), shown);

        // Connection and thread are ended before fake is read, so no slot can still be writing to
        // it. The wait also matters because a QThread must not be destroyed while it runs.
        QDBusConnection::disconnectFromBus(name);
        thread.quit();
        QVERIFY(thread.wait());
        QCOMPARE(fake.shown,
                 shown ? QStringList{QStringLiteral("file:///home/someone/Music/Veltrane/wav%20%231")} : QStringList());
        QCOMPARE(fake.startupId, QString());
    }
};

QTEST_GUILESS_MAIN(TestFileManagerCall)
#include "test_file_manager_call.moc"
