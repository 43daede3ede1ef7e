/*
 * Turns the command line into one action and its exit status. The arguments are parsed once; a
 * mistake ends the command before any bank is touched, help and version print and finish, and
 * listing or exporting gets the parsed options and decides the status.
 */
#include "batch_command.h"

#include "batch_export.h"
#include "batch_list.h"
#include "batch_options.h"

ExitStatus RunBatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const auto options = ParseBatchArguments(arguments);
    if (!options) {
        err << QStringLiteral("veltrane-extract: ") << options.error() << '\n' << BatchUsageHint() << '\n';
        err.flush();
        return ExitStatus::WrongCommandLine;
    }
    if (options->mode == BatchOptions::Mode::Help) {
        out << BatchHelpText();
        out.flush();
        return ExitStatus::Done;
    }
    if (options->mode == BatchOptions::Mode::Version) {
        out << BatchVersionText();
        out.flush();
        return ExitStatus::Done;
    }
    if (options->mode == BatchOptions::Mode::List)
        return ListBanks(options->banks, options->pitch, options->json, out, err);
    // Export is the mode left over, and also the default of BatchOptions.
    return ExportBanks(*options, out, err);
}
