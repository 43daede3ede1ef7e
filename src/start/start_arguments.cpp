/*
 * Turns the process's argument list into a StartArguments and answers the lines that need no
 * window. ParseStartArguments sorts the line into one of four actions, handing a lone path to
 * StartOnPath. AnsweredBeforeToolkit then tells whether that result already holds while the
 * toolkit's own options are still among the arguments. AnswerWithoutWindow prints the answer and
 * gives the exit status, or nothing when the window is to start.
 */
#include "start_arguments.h"

#include "build_settings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

StartArguments Wrong(const QString& reason)
{
    // The values follow the declared order of the fields: action, pcmFolder, bank, problem. The
    // last three are all strings, so a reordered struct would still compile and put the reason
    // elsewhere.
    return StartArguments{StartArguments::Action::WrongCommandLine, {}, {}, reason};
}

}  // namespace

// A folder is listed as it is; a bank is listed in its folder and selected
// there, as the folder scan would list it: a file ending in ".pcm".
StartArguments StartOnPath(const QString& path)
{
    // The action stays Start in every branch below; a bad path only fills `problem` and does not
    // turn into a wrong command line.
    StartArguments start;
    const QFileInfo info(path);
    const QString shown = QStringLiteral("Cannot open \"%1\": ").arg(path);
    if (path.isEmpty() || !info.exists()) {
        start.problem = shown + QStringLiteral("there is no such file or folder.");
    } else if (info.isDir()) {
        // From /data, "./banks/" becomes "/data/banks".
        start.pcmFolder = QDir::cleanPath(info.absoluteFilePath());
    } else if (info.isFile() && info.fileName().endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive)) {
        // "/data/PIANO.PCM" gives the folder "/data" and the bank "PIANO.PCM": the ending matches
        // in either case, but the name keeps its own.
        start.pcmFolder = info.absolutePath();
        start.bank = info.fileName();
    } else {
        start.problem = shown + QStringLiteral("it is neither a folder nor a bank (a \".pcm\" file).");
    }
    return start;
}

namespace {

// The options Qt's application and its X11 plugin take off the line, in
// their one-dash spelling; they take the two-dash one as well.
const QStringList& ToolkitOptions()
{
    static const QStringList options{"-platform",      "-platformpluginpath",
                                     "-platformtheme", "-plugin",
                                     "-qmljsdebugger", "-qwindowgeometry",
                                     "-geometry",      "-qwindowicon",
                                     "-icon",          "-qwindowtitle",
                                     "-title",         "-reverse",
                                     "-session",       "-display",
                                     "-name",          "-style",
                                     "-stylesheet",    "-widgetcount",
                                     "-testability",   "-nograb",
                                     "-dograb",        "-sync",
                                     "-visual",        "-dialogs",
                                     "-fontengine",    "-darkmode",
                                     "-qdevel",        "-qdebug"};
    return options;
}

// Qt reads every word after one dash as an option of its own or of its
// plugins, whose options no list holds for sure; after two dashes only its
// own names, and "-style=" anywhere in an argument.
bool ToolkitMayTake(const QString& argument)
{
    if (!argument.startsWith(u'-') || argument == QStringLiteral("-") || argument == QStringLiteral("--"))
        return false;
    // Tested before the dashes are counted, so "--my-style=x" counts although its name is not in
    // the list.
    if (argument.contains(QStringLiteral("-style=")))
        return true;
    // Two characters such as "-x" do not count; "-xy" does.
    if (!argument.startsWith(QStringLiteral("--")))
        return argument.size() > 2;
    // Dropping one dash and any value gives the list's spelling: "--platform=xcb" becomes
    // "-platform", which is found, while "--folder" becomes "-folder", which is not.
    const QString name = argument.mid(1).section(u'=', 0, 0);
    return ToolkitOptions().contains(name);
}

}  // namespace

bool AnsweredBeforeToolkit(const StartArguments& start, const QStringList& arguments)
{
    switch (start.action) {
    case StartArguments::Action::Help:
    case StartArguments::Action::Version:
        return true;
    case StartArguments::Action::WrongCommandLine:
        // Skips the program's own name, which may hold anything; the minimum keeps the start
        // inside an empty list.
        return std::none_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
                            ToolkitMayTake);
    case StartArguments::Action::Start:
        break;
    }
    return false;
}

StartArguments ParseStartArguments(const QStringList& arguments)
{
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineParser parser;
    parser.addOptions({help, version});
    // The parser still reads the options it knows past one it does not, so
    // --help is answered on any line.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help))
        return StartArguments{StartArguments::Action::Help, {}, {}, {}};
    if (parser.isSet(version))
        return StartArguments{StartArguments::Action::Version, {}, {}, {}};
    // Has to follow the two checks above: "--help --bogus" fails to parse, yet is answered with
    // the help text.
    if (!parsed)
        return Wrong(parser.errorText());
    const QStringList paths = parser.positionalArguments();
    // Words after a bare "--" count as paths too, so "a -- -b" holds two and is refused with "not
    // 2".
    if (paths.size() > 1)
        return Wrong(QStringLiteral("one FOLDER or BANK at most, not %1").arg(paths.size()));
    if (paths.isEmpty())
        return {};
    return StartOnPath(paths.constFirst());
}

QString StartHelpText()
{
    // Repeats facts kept elsewhere, to be changed together: the folder name in UserFolderName, the
    // ending tested in StartOnPath and the status 2 returned by AnswerWithoutWindow.
    return QStringLiteral("Usage: veltrane [FOLDER | BANK]\n"
                          "       veltrane --help | --version\n"
                          "\n"
                          "Lists the keyboard sample banks (\".pcm\" files) of a folder, indexes their\n"
                          "instruments, previews an instrument on a click and exports the samples of\n"
                          "chosen banks, of all banks or of chosen instruments as mono 16-bit WAV,\n"
                          "FLAC or AIFF files named after their instruments.\n"
                          "\n"
                          "  FOLDER          start with FOLDER as the PCM folder, as if picked through\n"
                          "                  \"File > PCM Path\"\n"
                          "  BANK            start on the folder of the bank file BANK, with BANK\n"
                          "                  selected and its instruments listed\n"
                          "  -h, --help      show this text\n"
                          "  -v, --version   show the version\n"
                          "\n"
                          "A path that is neither is named on standard error and in a box, and the\n"
                          "program starts as usual: an installed copy on the folder \"Veltrane\" in the\n"
                          "user's music folder (~/Music/Veltrane, made at the first start), any other\n"
                          "copy on its own folder. The exports go to \"wav\" inside that folder.\n"
                          "\n"
                          "Exit status: 0 when the window was closed, 2 for a wrong command line.\n");
}

QString StartVersionText()
{
    // Brings its own line end, as AnswerWithoutWindow adds none here; the usage hint has none and
    // gets it there.
    return QString::fromUtf8(BuildSettings::TitleAndVersion) + u'\n';
}

QString StartUsageHint()
{
    return QStringLiteral("Try 'veltrane --help' for more information.");
}

// Status 0 is an answer as much as 2 is, so callers must test whether a value is present, not
// whether it is zero.
std::optional<int> AnswerWithoutWindow(const StartArguments& start, QTextStream& out, QTextStream& err)
{
    switch (start.action) {
    case StartArguments::Action::Help:
        out << StartHelpText() << Qt::flush;
        return 0;
    case StartArguments::Action::Version:
        out << StartVersionText() << Qt::flush;
        return 0;
    case StartArguments::Action::WrongCommandLine:
        // Two lines result, such as "veltrane: one FOLDER or BANK at most, not 2" and then the
        // hint.
        err << "veltrane: " << start.problem << '\n' << StartUsageHint() << Qt::endl;
        return 2;
    case StartArguments::Action::Start:
        break;
    }
    return std::nullopt;
}
