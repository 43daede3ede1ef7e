#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// What the command line of the window program asks for.
struct StartArguments {
    enum class Action { Start, Help, Version, WrongCommandLine };

    Action action = Action::Start;
    // The folder to list instead of the program folder; empty for none.
    QString pcmFolder;
    // The bank to select in pcmFolder (its file name); empty for none.
    QString bank;
    // For WrongCommandLine, the reason; for Start, why the path given is
    // neither a folder nor a bank (the program then starts as usual).
    QString problem;
};

// Reads the arguments (the program's own name first, as the process gets
// them). Relative paths are taken from the current folder. --help and
// --version win over anything else on the line.
StartArguments ParseStartArguments(const QStringList& arguments);

// What `veltrane PATH` starts on: the folder `path`, or the folder of the
// bank `path` with that bank; a path that is neither tells why.
StartArguments StartOnPath(const QString& path);

// Whether `start`, read from `arguments` before the toolkit has taken its
// own options off them, is the answer already: --help and --version always
// are, and so is a wrong line that holds nothing the toolkit could take
// (-platform, -style, -display and the like), since the toolkit then leaves
// it as it is. Such a line is answered without a display.
bool AnsweredBeforeToolkit(const StartArguments& start, const QStringList& arguments);

// The text printed for --help.
QString StartHelpText();
// The line printed for --version.
QString StartVersionText();
// The line that follows the reason for a wrong command line.
QString StartUsageHint();

// Answers --help and --version on `out`, and a wrong command line on `err`,
// with the exit status to end with; nothing for a line that starts the window.
std::optional<int> AnswerWithoutWindow(const StartArguments& start, QTextStream& out, QTextStream& err);
