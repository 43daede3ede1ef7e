#include "build_settings.h"
#include "start/start_arguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using Action = StartArguments::Action;

// The command line of the window program: what each line starts on, and
// what it says when it cannot.
class TestStartArguments : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // "{}" in a test row stands for the temporary folder.
    QString Place(QString text) const { return text.replace(QStringLiteral("{}"), folder.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("banks")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("--help")));
        for (const char* name : {"banks/RAM1.PCM", "banks/ram2.pcm", "banks/notes.txt", "banks/pcm"}) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("banks/folder.pcm")));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("pcmFolder");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("problem");  // a part of it

        QTest::newRow("nothing") << QStringList{} << Action::Start << "" << "" << "";
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help << "" << "" << "";
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help << "" << "" << "";
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version << "" << "" << "";
        QTest::newRow("-v") << QStringList{"-v"} << Action::Version << "" << "" << "";
        QTest::newRow("help wins over a wrong line")
            << QStringList{"--bogus", "{}/a", "{}/b", "--help"} << Action::Help << "" << "" << "";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << Action::WrongCommandLine << "" << "" << "Unknown option 'bogus'";
        QTest::newRow("two paths") << QStringList{"{}/banks", "{}/banks/RAM1.PCM"} << Action::WrongCommandLine
                                   << "" << "" << "one FOLDER or BANK at most, not 2";
        QTest::newRow("folder") << QStringList{"{}/banks"} << Action::Start << "{}/banks" << "" << "";
        QTest::newRow("folder with a trailing slash")
            << QStringList{"{}/banks/"} << Action::Start << "{}/banks" << "" << "";
        QTest::newRow("relative folder") << QStringList{"banks"} << Action::Start << "{}/banks" << "" << "";
        QTest::newRow("folder named as an option, after --")
            << QStringList{"--", "--help"} << Action::Start << "{}/--help" << "" << "";
        QTest::newRow("bank") << QStringList{"{}/banks/RAM1.PCM"} << Action::Start << "{}/banks" << "RAM1.PCM" << "";
        QTest::newRow("bank in lower case, relative")
            << QStringList{"banks/ram2.pcm"} << Action::Start << "{}/banks" << "ram2.pcm" << "";
        QTest::newRow("folder ending in .pcm")
            << QStringList{"{}/banks/folder.pcm"} << Action::Start << "{}/banks/folder.pcm" << "" << "";
        QTest::newRow("other file") << QStringList{"{}/banks/notes.txt"} << Action::Start << "" << ""
                                    << "Cannot open \"{}/banks/notes.txt\": it is neither a folder nor a bank";
        QTest::newRow("file named pcm, no extension") << QStringList{"{}/banks/pcm"} << Action::Start << "" << ""
                                                      << "it is neither a folder nor a bank";
        QTest::newRow("missing") << QStringList{"{}/gone.pcm"} << Action::Start << "" << ""
                                 << "Cannot open \"{}/gone.pcm\": there is no such file or folder.";
        QTest::newRow("empty path") << QStringList{""} << Action::Start << "" << ""
                                    << "Cannot open \"\": there is no such file or folder.";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, pcmFolder);
        QFETCH(QString, bank);
        QFETCH(QString, problem);
        QStringList line{QStringLiteral("veltrane")};
        for (const QString& argument : arguments)
            line.append(Place(argument));
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const StartArguments start = ParseStartArguments(line);
        QVERIFY(QDir::setCurrent(current));

        QCOMPARE(start.action, action);
        QCOMPARE(start.pcmFolder, Place(pcmFolder));
        QCOMPARE(start.bank, bank);
        if (problem.isEmpty())
            QCOMPARE(start.problem, QString());
        else
            QVERIFY2(start.problem.contains(Place(problem)), qPrintable(start.problem));
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");  // -1: the window starts
        QTest::addColumn<QString>("out");  // its start
        QTest::addColumn<QString>("err");

        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: veltrane [FOLDER | BANK]\n" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("Veltrane %1.%2.%3\n")
                                        .arg(BuildSettings::Major)
                                        .arg(BuildSettings::Minor)
                                        .arg(BuildSettings::Revision)
                                 << "";
        QTest::newRow("wrong") << QStringList{"-x"} << 2 << ""
                               << "veltrane: Unknown option 'x'.\nTry 'veltrane --help' for more information.\n";
        QTest::newRow("missing path: the window starts and says so")
            << QStringList{"/nonexistent/bank.pcm"} << -1 << "" << "";
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QString outText;
        QString errText;
        QTextStream outStream(&outText);
        QTextStream errStream(&errText);
        const auto answer = AnswerWithoutWindow(
            ParseStartArguments(QStringList{QStringLiteral("veltrane")} + arguments), outStream, errStream);
        QCOMPARE(answer.value_or(-1), status);
        QCOMPARE(outText.left(out.size()), out);
        QCOMPARE(outText.isEmpty(), out.isEmpty());
        QCOMPARE(errText, err);
    }
};

QTEST_GUILESS_MAIN(TestStartArguments)
#include "test_start_arguments.moc"
