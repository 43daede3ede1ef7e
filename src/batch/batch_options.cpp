/*
 * Reads the command line into BatchOptions and holds the fixed texts for help, version and usage.
 * Parsing runs in two stages: Qt's parser first splits the arguments and refuses unknown options,
 * then ReadOptions checks which options may go together and converts their values. Each stage
 * hands back a reason as text instead of printing or exiting, so the caller chooses the stream and
 * the status. The first mistake found is the one reported.
 */
#include "batch_options.h"

#include "build_settings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// The one definition of the options, used both to register them with the parser and to query it
// afterwards, so the two uses cannot differ in spelling. Options with a value name, such as DIR,
// take a value; the others are plain switches. Descriptions stay empty because the help text is
// written by hand in BatchHelpText.
struct OptionSet {
    QCommandLineOption noSequence{QStringLiteral("no-sequence")};
    QCommandLineOption noBankName{QStringLiteral("no-bank-name")};
    QCommandLineOption output{QStringLiteral("output"), QString(), QStringLiteral("DIR")};
    QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("FORMAT")};
    QCommandLineOption only{QStringLiteral("only"), QString(), QStringLiteral("NAME-OR-POSITION")};
    QCommandLineOption list{QStringLiteral("list")};
    QCommandLineOption pitch{QStringLiteral("pitch")};
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
};

// The parser takes whatever follows --output as its value, so an option
// typed after it would silently become a folder name.
std::expected<QString, QString> OutputFolderValue(const QCommandLineParser& parser, const QCommandLineOption& output)
{
    // The parser keeps one value per occurrence, so "--output a --output b" gives two. That is
    // refused instead of quietly letting one folder win.
    const QStringList values = parser.values(output);
    if (values.size() > 1)
        return std::unexpected(QStringLiteral("--output is given more than once"));
    // Taking the first value needs a list that is not empty. ReadOptions calls this only when the
    // option is set, and a missing value has already failed in the parse. An empty value can still
    // arrive, from "--output=" or a quoted empty string.
    const QString& folder = values.constFirst();
    if (folder.isEmpty())
        return std::unexpected(QStringLiteral("--output needs a folder"));
    // With "--output --list RAM1.PCM" the value is "--list", which is refused here. A folder
    // really named "-x" can be given as "./-x", since only the first character is tested.
    if (folder.startsWith(QLatin1Char('-')))
        return std::unexpected(
            QStringLiteral("--output needs a folder, not \"%1\" (write ./%1 for a folder named so)").arg(folder));
    return folder;
}

// Call only when the option is set, as the first value is taken without a check. A repeated
// --format is refused even when both values agree.
std::expected<SampleFormat, QString> FormatValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        return std::unexpected(QStringLiteral("--format is given more than once"));
    if (const auto format = FormatNamed(values.constFirst()))
        return *format;
    return std::unexpected(
        QStringLiteral("--format takes wav, flac, aiff, sfz or sf2, not \"%1\"").arg(values.constFirst()));
}

// Checks run from the broadest to the narrowest: help and version, then the mode and what it
// excludes, then the banks, then single values. Fields whose option is absent keep the defaults of
// BatchOptions.
std::expected<BatchOptions, QString> ReadOptions(const QCommandLineParser& parser, const OptionSet& set)
{
    BatchOptions options;
    options.banks = parser.positionalArguments();
    // Help and version return before the other checks, so "--help" works without a BANK and
    // alongside options that would otherwise clash. Help wins when both are given.
    if (parser.isSet(set.help)) {
        options.mode = BatchOptions::Mode::Help;
        return options;
    }
    if (parser.isSet(set.version)) {
        options.mode = BatchOptions::Mode::Version;
        return options;
    }
    if (parser.isSet(set.list)) {
        // Options that only shape exported files are refused with --list rather than ignored, so
        // that nobody expects files from a command that writes none.
        if (parser.isSet(set.output) || parser.isSet(set.noSequence) || parser.isSet(set.noBankName)
            || parser.isSet(set.format) || parser.isSet(set.only))
            return std::unexpected(QStringLiteral(
                "--list writes no files and takes no --output, --no-sequence, --no-bank-name, --format or --only"));
        options.mode = BatchOptions::Mode::List;
        options.pitch = parser.isSet(set.pitch);
        options.json = parser.isSet(set.json);
    } else if (parser.isSet(set.pitch) || parser.isSet(set.json)) {
        return std::unexpected(QStringLiteral("--pitch and --json go with --list"));
    }
    // Applies to listing and exporting alike; help and version have returned by now.
    if (options.banks.isEmpty())
        return std::unexpected(QStringLiteral("no BANK given"));
    // The switches are negative and the fields positive, hence the inversion. When listing, the
    // export options were refused above, so from here on the fields keep their defaults.
    options.includeSequence = !parser.isSet(set.noSequence);
    options.includeBankName = !parser.isSet(set.noBankName);
    if (parser.isSet(set.output)) {
        auto folder = OutputFolderValue(parser, set.output);
        if (!folder)
            return std::unexpected(folder.error());
        options.outputFolder = *folder;
    }
    if (parser.isSet(set.format)) {
        auto format = FormatValue(parser, set.format);
        if (!format)
            return std::unexpected(format.error());
        options.format = *format;
    }
    // Unlike --output and --format, --only may be repeated; its values add up. Without it the list
    // is empty, which stands for all entries.
    options.only = parser.values(set.only);
    // A null QString equals an empty one, so this finds any empty value, as from "--only=".
    // Refusing it here gives a clearer reason than a later report of an unmatched "".
    if (options.only.contains(QString()))
        return std::unexpected(QStringLiteral("--only needs an instrument's name or position"));
    return options;
}

}  // namespace

std::expected<BatchOptions, QString> ParseBatchArguments(const QStringList& arguments)
{
    const OptionSet set;
    QCommandLineParser parser;
    // An option added to OptionSet must be listed here too, or the parser takes it for unknown.
    parser.addOptions({set.noSequence, set.noBankName, set.output, set.format, set.only, set.list, set.pitch, set.json,
                       set.help, set.version});
    // parse() reports failure through its result, where process() would print and end the program
    // itself. It skips the first argument as the program's name. Because it runs before
    // ReadOptions, "--help" together with an unknown option is still an error.
    if (!parser.parse(arguments))
        return std::unexpected(parser.errorText());
    return ReadOptions(parser, set);
}

// This text is printed as it stands and nothing derives it from the options. A change to the
// options, their defaults (such as the folder "wav"), the combinations ReadOptions refuses, the
// list columns or the exit statuses has to be repeated here by hand.
QString BatchHelpText()
{
    return QStringLiteral("Usage: veltrane-extract [--no-sequence] [--no-bank-name] [--output DIR]\n"
                          "                        [--format wav|flac|aiff|sfz|sf2]\n"
                          "                        [--only NAME-OR-POSITION]... BANK...\n"
                          "       veltrane-extract --list [--json] [--pitch] BANK...\n"
                          "       veltrane-extract --help | --version\n"
                          "\n"
                          "Exports the samples of keyboard sample banks (\".pcm\" files) as mono 16-bit\n"
                          "WAV files (or FLAC or AIFF files, see --format), with the same names and\n"
                          "the same bytes as Veltrane's \"Convert All to WAV\" with both prefix boxes\n"
                          "checked: the bank's file name, the entry's sequence number and its name,\n"
                          "as in RAM1.PCM_07_Strings.wav.\n"
                          "Each BANK is the path to a bank file; its file name leads the names.\n"
                          "\n"
                          "Options:\n"
                          "  --no-sequence    leave the sequence number (00 to 255) out of the names\n"
                          "  --no-bank-name   leave the bank's file name out of the names\n"
                          "  --output DIR     write into DIR, made when missing (default: the folder\n"
                          "                   \"wav\" in the current folder)\n"
                          "  --format FORMAT  wav (the default), flac (lossless, level 5, names end in\n"
                          "                   \".flac\") or aiff (16-bit big-endian, names end in\n"
                          "                   \".aif\"); a sample at a rate the format cannot hold\n"
                          "                   (0 Hz in FLAC and AIFF) is skipped with the reason;\n"
                          "                   sfz and sf2 make instruments of each bank, its\n"
                          "                   samples grouped by name and mapped to keys by pitch:\n"
                          "                   sfz a folder named after the bank, a .sfz per\n"
                          "                   instrument beside its WAV files, sf2 one SoundFont\n"
                          "                   BANK.sf2 (the prefix options do not apply)\n"
                          "  --only NAME-OR-POSITION\n"
                          "                   export only the instruments of that name (as --list\n"
                          "                   shows it, exact case) or at that 0-based position in\n"
                          "                   their bank; give it again for more instruments\n"
                          "  --list           write no files; print the instruments of the banks\n"
                          "                   (takes none of the options above)\n"
                          "  --pitch          with --list: tell the key each sample sounds at, read\n"
                          "                   from its data\n"
                          "  --json           with --list: print one JSON array of the banks\n"
                          "  -h, --help       show this text\n"
                          "  -v, --version    show the version\n"
                          "\n"
                          "Export: after each bank one line on standard error tells how many files it\n"
                          "gave, then standard output gets \"N wave files were extracted to DIR\", N\n"
                          "counting the files written. Entries that end up with the same name write the\n"
                          "same file, the later one staying. A file appears whole or not at all.\n"
                          "\n"
                          "List: standard output gets the header line\n"
                          "  bank<TAB>position<TAB>sequence<TAB>name<TAB>rate<TAB>samples\n"
                          "then one tab-separated line per instrument: the bank's file name, the entry's\n"
                          "0-based position in the bank, its sequence number (0 to 255), its cleaned\n"
                          "name, its rate in hertz and its length in 16-bit samples (with \".5\" for an\n"
                          "odd number of bytes). The sample data is passed over, never kept. In a damaged\n"
                          "bank the entries whose record cannot be read have empty rate and samples.\n"
                          "With --pitch a last column, pitch, tells the note the sample sounds at and\n"
                          "its tuning, \"A4 +3 cents\" (69 = A4 = 440 Hz, middle C is C4), or \"none\" for\n"
                          "noise, drums, silence and samples too short; the data is then read.\n"
                          "With --json standard output gets one JSON array, an object per bank:\n"
                          "  {\"bank\": FILE NAME, \"size\": BYTES, \"instruments\": [{\"position\": N,\n"
                          "   \"name\": TEXT, \"sequence\": N, \"rate\": HZ, \"samples\": N, \"pitch\":\n"
                          "   {\"note\": MIDI, \"name\": \"A4\", \"cents\": N, \"confidence\": 0-1} or null}]}\n"
                          "(\"pitch\" only with --pitch); a damaged bank has \"error\": TEXT too, with\n"
                          "the instruments read before the damage, null where a record is unknown.\n"
                          "\n"
                          "Exit status:\n"
                          "  0  every bank was read and every file written\n"
                          "  1  a bank failed: it cannot be opened or is damaged, a file cannot be\n"
                          "     written, or an entry was skipped because the file system refuses its\n"
                          "     name (too long) or the format its rate; each failure is named on\n"
                          "     standard error, the files written before it stay and the other banks\n"
                          "     are still done\n"
                          "  2  wrong command line (an unknown option, no BANK, --output without a\n"
                          "     folder, --pitch or --json without --list, an unknown --format, an\n"
                          "     --only that matches no instrument of any BANK); nothing is written\n");
}

QString BatchVersionText()
{
    // Both values go into one arg() call, so a "%2" inside the title would not be replaced by the
    // version.
    return QStringLiteral("veltrane-extract (%1) %2\n")
        .arg(QString::fromUtf8(BuildSettings::Title), QString::fromUtf8(BuildSettings::Version));
}

// Has no line break at its end; the callers add it.
QString BatchUsageHint()
{
    return QStringLiteral("Try 'veltrane-extract --help' for more information.");
}
