/*
 * Checks how a command line becomes a StartArguments and what is then answered. Three of the four
 * tests call the functions in this process; wrongLineWithoutADisplay runs the built program as a
 * child. Their rows come from the matching _data slots. They share one temporary folder, filled
 * once before the first test and left unchanged by the code here, so rows may name its entries in
 * whatever order they run.
 */
#include "build_settings.h"
#include "start/start_arguments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
    // Qt Test runs this once before the tests, and a failed check here keeps them from running.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("banks")));
        // Spelled like an option so that the row with "--" can show that a word after it is taken
        // as a path.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("--help")));
        // The files stay empty, yet the rows expect the first two to be taken as banks: the name
        // decides, not the content. The last one is called pcm but has no dot, so it has no
        // extension.
        for (const char* name : {"banks/RAM1.PCM", "banks/ram2.pcm", "banks/notes.txt", "banks/pcm"}) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Ends like a bank but is a folder; its row expects it as the folder, with no bank.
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
        // The line has an unknown option and two paths, and help is still expected, even as the
        // last word.
        QTest::newRow("help wins over a wrong line")
            << QStringList{"--bogus", "{}/a", "{}/b", "--help"} << Action::Help << "" << "" << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::WrongCommandLine << "" << ""
                                        << "Unknown option 'bogus'";
        // Both paths exist, so their number is the sole reason for refusing the line.
        QTest::newRow("two paths") << QStringList{"{}/banks", "{}/banks/RAM1.PCM"} << Action::WrongCommandLine << ""
                                   << "" << "one FOLDER or BANK at most, not 2";
        QTest::newRow("folder") << QStringList{"{}/banks"} << Action::Start << "{}/banks" << "" << "";
        QTest::newRow("folder with a trailing slash")
            << QStringList{"{}/banks/"} << Action::Start << "{}/banks" << "" << "";
        // Relative paths count from the current folder, which parse() sets to the temporary one,
        // so "banks" is expected back as the full path.
        QTest::newRow("relative folder") << QStringList{"banks"} << Action::Start << "{}/banks" << "" << "";
        QTest::newRow("folder named as an option, after --")
            << QStringList{"--", "--help"} << Action::Start << "{}/--help" << "" << "";
        QTest::newRow("bank") << QStringList{"{}/banks/RAM1.PCM"} << Action::Start << "{}/banks" << "RAM1.PCM" << "";
        QTest::newRow("bank in lower case, relative")
            << QStringList{"banks/ram2.pcm"} << Action::Start << "{}/banks" << "ram2.pcm" << "";
        QTest::newRow("folder ending in .pcm")
            << QStringList{"{}/banks/folder.pcm"} << Action::Start << "{}/banks/folder.pcm" << "" << "";
        // A path that cannot be opened does not make the command line wrong: the action stays
        // Start, folder and bank stay empty, and the reason goes into the problem text.
        QTest::newRow("other file") << QStringList{"{}/banks/notes.txt"} << Action::Start << "" << ""
                                    << "Cannot open \"{}/banks/notes.txt\": it is neither a folder nor a bank";
        QTest::newRow("file named pcm, no extension") << QStringList{"{}/banks/pcm"} << Action::Start << "" << ""
                                                      << "it is neither a folder nor a bank";
        // The ending is a bank's, but a missing file is reported as missing, not as the wrong
        // kind.
        QTest::newRow("missing") << QStringList{"{}/gone.pcm"} << Action::Start << "" << ""
                                 << "Cannot open \"{}/gone.pcm\": there is no such file or folder.";
        // An empty argument is still a path that was given, so it is reported, unlike the first
        // row, which has no argument at all.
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
        // The parser gets the whole line, so the program's name stands first, as in argv.
        QStringList line{QStringLiteral("veltrane")};
        for (const QString& argument : arguments)
            line.append(Place(argument));
        // The old folder is put back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and the next row would otherwise start in the wrong folder.
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const StartArguments start = ParseStartArguments(line);
        QVERIFY(QDir::setCurrent(current));

        QCOMPARE(start.action, action);
        QCOMPARE(start.pcmFolder, Place(pcmFolder));
        QCOMPARE(start.bank, bank);
        // Every string contains the empty one, so a row without a problem needs an exact
        // comparison to catch an unexpected message.
        if (problem.isEmpty())
            QCOMPARE(start.problem, QString());
        else
            QVERIFY2(start.problem.contains(Place(problem)), qPrintable(start.problem));
    }

    // A wrong line is answered before the toolkit starts when the toolkit
    // could take none of it; otherwise only the line it leaves can tell.
    void answeredBeforeToolkit_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::newRow("help") << QStringList{"--help"} << true;
        QTest::newRow("version") << QStringList{"-v"} << true;
        // Help is answered at once even beside a Qt option, while the wrong lines below that hold
        // one have to wait.
        QTest::newRow("help beside a Qt option") << QStringList{"-style", "fusion", "--help"} << true;
        QTest::newRow("unknown option") << QStringList{"--bogus"} << true;
        QTest::newRow("unknown option with a value") << QStringList{"--bogus=1"} << true;
        // A single unknown letter is answered at once; compare "-bogus" below, a whole word after
        // one dash, which is not.
        QTest::newRow("unknown letter") << QStringList{"-x"} << true;
        QTest::newRow("two paths") << QStringList{"a", "b"} << true;
        QTest::newRow("-platform") << QStringList{"-platform", "offscreen", "--bogus"} << false;
        QTest::newRow("--platform=") << QStringList{"--platform=offscreen", "--bogus"} << false;
        QTest::newRow("-style and two paths") << QStringList{"-style", "fusion", "a", "b"} << false;
        QTest::newRow("--display") << QStringList{"--display", ":1", "a", "b"} << false;
        QTest::newRow("-style= inside another option") << QStringList{"--my-style=fusion"} << false;
        QTest::newRow("a word after one dash may be a plugin's") << QStringList{"-bogus"} << false;
        // Read as it stands, the line has two paths, "-reverse" and "a". If the toolkit takes
        // "-reverse" for itself, one path is left and the line is right, so no early answer may be
        // given.
        QTest::newRow("a Qt option after --") << QStringList{"--", "-reverse", "a"} << false;
        QTest::newRow("a line that starts the window") << QStringList{"a"} << false;
    }
    void answeredBeforeToolkit()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        // The function needs the parsed result and the raw line too, since the words the toolkit
        // could take have to be looked up in the line.
        const QStringList line = QStringList{QStringLiteral("veltrane")} + arguments;
        QCOMPARE(AnsweredBeforeToolkit(ParseStartArguments(line), line), answered);
    }

    // The program itself, where no display is: a wrong line ends with status
    // 2 and its reason, and Qt's own options keep working before it.
    void wrongLineWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        QTest::newRow("two paths") << QStringList{"a", "b"} << "one FOLDER or BANK at most, not 2";
        // AnsweredBeforeToolkit is false for this line, so the reason has to come after Qt has
        // started on the offscreen platform.
        QTest::newRow("after -platform") << QStringList{"-platform", "offscreen", "--bogus"}
                                         << "Unknown option 'bogus'.";
    }
    void wrongLineWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // Without these variables the child finds no display, and no platform inherited from the
        // test run can help it start.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(VELTRANE_PATH), arguments);
        // Also false when the program could not be started, not just after 30 seconds.
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the status, since an exit code means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        // Other lines may come before the message, but it must be the last thing written. The
        // reason therefore has to be complete up to its last character, unlike the part that
        // parse() looks for.
        QVERIFY2(errors.endsWith(QStringLiteral("veltrane: ") + reason + u'\n' + StartUsageHint() + u'\n'),
                 qPrintable(errors));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");   // -1: the window starts
        QTest::addColumn<QString>("out");  // its start
        QTest::addColumn<QString>("err");

        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: veltrane [FOLDER | BANK]\n" << "";
        // Put together from the build settings, so the row follows a change of version.
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("Veltrane %1.%2.%3\n")
                                        .arg(BuildSettings::Major)
                                        .arg(BuildSettings::Minor)
                                        .arg(BuildSettings::Revision)
                                 << "";
        QTest::newRow("wrong") << QStringList{"-x"} << 2 << ""
                               << "veltrane: Unknown option 'x'.\nTry 'veltrane --help' for more information.\n";
        // The path is wrong, but nothing is written here: the problem is left for the window to
        // show.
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
        // An empty answer means that the window has to start; the rows write it as -1.
        QCOMPARE(answer.value_or(-1), status);
        QCOMPARE(outText.left(out.size()), out);
        // With an empty expectation the line above compares nothing with nothing, so this one
        // catches output where none is due.
        QCOMPARE(outText.isEmpty(), out.isEmpty());
        QCOMPARE(errText, err);
    }
};

// Makes a QCoreApplication, so the tests run without a display, and none of them may create a
// widget.
QTEST_GUILESS_MAIN(TestStartArguments)
#include "test_start_arguments.moc"
