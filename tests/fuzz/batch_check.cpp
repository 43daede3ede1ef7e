#include "batch_check.h"

#include "bank_builder.h"
#include "bank_model.h"
#include "batch_input.h"
#include "tree_snapshot.h"

#include "bank/entry_name.h"
#include "batch/batch_command.h"
#include "batch/batch_options.h"
#include "encode/sample_format.h"
#include "export/wave_names.h"

#include "sound_decoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The banks every run has besides the fuzzed ones, by path in the work
// folder. Qt takes a path that starts with ':' for a resource, so one bank
// is named so, in the work folder itself to be named so on the command line.
QList<std::pair<QString, QByteArray>> FixedBanks()
{
    BankBuilder whole;
    whole.Add("Piano 1", 0, 44100, BigEndianSamples({0x1234, -2, 300}))
        .Add("Strings", 7, 22050, BigEndianSamples({5, 6, 7, 8}))
        .Add("A/B:C", 255, 8000, QByteArray("\x01\x02\x03", 3));
    const QByteArray bytes = whole.Bytes();
    return {{QStringLiteral("banks/RAM1.PCM"), bytes},
            {QStringLiteral("banks/Empty.pcm"), BankBuilder().Bytes()},
            {QStringLiteral("banks/Cut.pcm"), bytes.left(whole.DataStart(1) + 3)},
            {QStringLiteral(":Colon.pcm"), bytes}};
}

struct Workspace {
    QString root;  // canonical, as the command sees it from inside
    // The bank files by device and inode, so a path given in any spelling,
    // or through a link, leads to the bytes it names.
    QMap<std::pair<quint64, quint64>, QByteArray> banks;
};

std::optional<std::pair<quint64, quint64>> FileIdentity(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return std::pair<quint64, quint64>(status.st_dev, status.st_ino);
}

bool PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::optional<Workspace> MakeWorkspace(const QTemporaryDir& dir, const BatchInput& input)
{
    Workspace space{QDir(dir.path()).canonicalPath(), {}};
    const QDir root(space.root);
    if (!dir.isValid() || !root.mkdir(QStringLiteral("banks")) || !root.mkpath(QStringLiteral("banks/Folder.pcm")))
        return std::nullopt;
    QList<std::pair<QString, QByteArray>> banks = FixedBanks();
    for (int k = 0; k < input.banks.size(); ++k)
        banks.append({QStringLiteral("banks/fuzz%1.pcm").arg(k + 1), input.banks[k]});
    for (const auto& [name, bytes] : banks) {
        const QString path = space.root + u'/' + name;
        const auto identity = PutFile(path, bytes) ? FileIdentity(path) : std::nullopt;
        if (!identity)
            return std::nullopt;
        space.banks.insert(*identity, bytes);
    }
    if (!QFile::link(QStringLiteral("RAM1.PCM"), root.filePath(QStringLiteral("banks/link.pcm")))
        || !QFile::link(QStringLiteral("gone"), root.filePath(QStringLiteral("banks/gone.pcm"))))
        return std::nullopt;
    return space;
}

// What the command should make of one bank argument.
struct BankOutcome {
    QString bankText;                 // the file name that leads the exported names
    std::optional<QByteArray> bytes;  // nothing when no bank file is there
    BankModel model;
    bool Fails() const { return !bytes || !model.RecordsWhole(); }
};

BankOutcome Outcome(const Workspace& space, const QString& argument)
{
    BankOutcome outcome;
    outcome.bankText = argument.mid(argument.lastIndexOf(u'/') + 1);
    const auto identity = FileIdentity(space.root + u'/' + argument);
    if (identity && space.banks.contains(*identity) && !outcome.bankText.isEmpty()) {
        outcome.bytes = space.banks.value(*identity);
        outcome.model = ModelBank(*outcome.bytes);
    }
    return outcome;
}

struct Run {
    int status = -1;
    QString out;
    QString err;
    TreeSnapshot after;
};

QStringList CheckUnchanged(const Run& run, const TreeSnapshot& before)
{
    QStringList breaches = CompareTrees(run.after, before);
    for (QString& breach : breaches)
        breach = QStringLiteral("a run that writes nothing left ") + breach;
    return breaches;
}

QStringList CheckStatus(const Run& run, int expected)
{
    if (run.status == expected)
        return {};
    return {QStringLiteral("exit status %1, expected %2").arg(run.status).arg(expected)};
}

QStringList CheckWrongCommandLine(const Run& run, const QString& reason, const TreeSnapshot& before)
{
    QStringList breaches = CheckStatus(run, 2) + CheckUnchanged(run, before);
    const QString message = QStringLiteral("veltrane-extract: ") + reason + u'\n' + BatchUsageHint() + u'\n';
    if (!run.out.isEmpty() || run.err != message)
        breaches.append(QStringLiteral("a wrong command line printed \"%1\" and \"%2\"").arg(run.out, run.err));
    return breaches;
}

// --help and --version print their text alone, write nothing and succeed.
QStringList CheckTextOnly(const Run& run, const TreeSnapshot& before, const QString& option, const QString& text)
{
    QStringList breaches = CheckStatus(run, 0) + CheckUnchanged(run, before);
    if (run.out != text || !run.err.isEmpty())
        breaches.append(option + QStringLiteral(" printed \"%1\" and \"%2\"").arg(run.out, run.err));
    return breaches;
}

QString ModelSampleCountText(std::int32_t dataLength)
{
    if (dataLength <= 0)
        return QStringLiteral("0");
    return QString::number(dataLength / 2) + (dataLength % 2 != 0 ? QStringLiteral(".5") : QString());
}

QStringList ListingLines(const BankOutcome& bank)
{
    QStringList lines;
    if (!bank.bytes)
        return lines;
    const BankModel& model = bank.model;
    for (int k = 0; k < model.entries.size(); ++k) {
        const bool known = model.DirectoryWhole() && k < model.records.size();
        const QString rate = known ? QString::number(model.records[k].rate) : QString();
        const QString samples = known ? ModelSampleCountText(model.records[k].dataLength) : QString();
        lines.append(QStringList{bank.bankText, QString::number(k), QString::number(model.entries[k].sequence),
                                 CleanEntryName(model.entries[k].nameBytes), rate, samples}
                         .join(u'\t'));
    }
    return lines;
}

// The listing with the pitch column taken off each line (the pitch is the
// analysis's to tell; the model knows the rest), or the JSON array's count
// of banks, which is all the model checks of it.
QString ListingWithoutPitch(const QString& out, const BatchOptions& options)
{
    if (options.json) {
        const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8());
        return document.isArray() && document.array().size() == options.banks.size() ? QString() : out;
    }
    if (!options.pitch)
        return out;
    QStringList lines = out.split(u'\n');
    for (QString& line : lines) {
        const qsizetype tab = line.lastIndexOf(u'\t');
        if (tab >= 0)
            line.truncate(tab);
    }
    return lines.join(u'\n');
}

QStringList CheckList(const Run& run, const Workspace& space, const BatchOptions& options, const TreeSnapshot& before)
{
    QStringList lines{QStringLiteral("bank\tposition\tsequence\tname\trate\tsamples")};
    QStringList failed;
    for (const QString& argument : options.banks) {
        const BankOutcome bank = Outcome(space, argument);
        lines += ListingLines(bank);
        if (bank.Fails())
            failed.append(argument);
    }
    QStringList breaches = CheckStatus(run, failed.isEmpty() ? 0 : 1) + CheckUnchanged(run, before);
    const QString expected = options.json ? QString() : lines.join(u'\n') + u'\n';
    if (ListingWithoutPitch(run.out, options) != expected)
        breaches.append(QStringLiteral("the listing is\n%1\nexpected\n%2").arg(run.out, lines.join(u'\n')));
    const QStringList messages = run.err.split(u'\n', Qt::SkipEmptyParts);
    bool named = messages.size() == failed.size();
    for (int k = 0; named && k < failed.size(); ++k)
        named = messages[k].startsWith(failed[k] + QStringLiteral(": "));
    if (!named)
        breaches.append(
            QStringLiteral("the failures of \"%1\" are told as \"%2\"").arg(failed.join("\", \""), run.err));
    return breaches;
}

// A whole mono 16-bit PCM WAV file: its sizes are those of the file.
bool WaveIsWhole(const QByteArray& bytes)
{
    const auto field = [&](int at) {
        return quint32(std::uint8_t(bytes[at])) | quint32(std::uint8_t(bytes[at + 1])) << 8
            | quint32(std::uint8_t(bytes[at + 2])) << 16 | quint32(std::uint8_t(bytes[at + 3])) << 24;
    };
    return bytes.size() >= 44 && bytes.startsWith("RIFF") && field(4) == quint32(bytes.size() - 8)
        && bytes.mid(8, 8) == "WAVEfmt " && field(16) == 16 && field(20) == 0x00010001u && field(28) == 2 * field(24)
        && field(32) == 0x00100002u && bytes.mid(36, 4) == "data" && field(40) == quint32(bytes.size() - 44)
        && field(40) % 2 == 0;
}

// The folders from the work folder down to `relative`, a path inside it.
QSet<QString> FoldersDownTo(const QString& relative)
{
    QSet<QString> folders;
    if (relative == u".")
        return folders;
    const QStringList parts = relative.split(u'/');
    for (int k = 1; k <= parts.size(); ++k)
        folders.insert(parts.mid(0, k).join(u'/'));
    return folders;
}

// Whether a value of --only picks the entry at `position` whose cleaned
// name is `name`: the name as given, or digits alone that count to the
// position, however many zeros lead them.
bool OnlyPicks(const QString& value, const QString& name, int position)
{
    if (value == name)
        return true;
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    QString digits = value;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits == QString::number(position);
}

// The positions of a bank's entries that the values pick, among the
// entries its directory holds whole; every entry without values.
std::optional<QSet<int>> PickedPositions(const BankOutcome& bank, const QStringList& values)
{
    if (values.isEmpty())
        return std::nullopt;
    QSet<int> picked;
    if (!bank.bytes)
        return picked;
    for (int k = 0; k < bank.model.entries.size(); ++k) {
        const QString name = CleanEntryName(bank.model.entries[k].nameBytes);
        if (std::any_of(values.begin(), values.end(), [&](const QString& value) { return OnlyPicks(value, name, k); }))
            picked.insert(k);
    }
    return picked;
}

// The records an export of `picked` reads: up to the last entry picked.
int RecordsRead(const BankOutcome& bank, const std::optional<QSet<int>>& picked)
{
    if (!picked)
        return bank.model.entryCount;
    return picked->isEmpty() ? 0 : *std::max_element(picked->begin(), picked->end()) + 1;
}

// What libsndfile makes of a FLAC or AIFF file, in a form the model can
// give too: the kind of file, then the samples, big-endian.
QByteArray SoundPrint(const QString& kind, int channels, int rate, const QByteArray& bigEndianSamples)
{
    return QStringLiteral("%1, %2 channel(s), %3 Hz\n").arg(kind).arg(channels).arg(rate).toUtf8() + bigEndianSamples;
}

QString KindOf(SampleFormat format)
{
    return FormatName(format) + QStringLiteral(" 16-bit");
}

QByteArray DecodedPrint(const QString& path)
{
    const DecodedSound sound = DecodeWithLibsndfile(path);
    if (!sound.failure.isEmpty())
        return QByteArray("(not decoded: ") + sound.failure.toUtf8() + ')';
    const int major = sound.format & SF_FORMAT_TYPEMASK;
    const bool pcm16 = (sound.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    QString kind = QStringLiteral("format 0x%1").arg(sound.format, 0, 16);
    if (pcm16 && major == SF_FORMAT_FLAC)
        kind = KindOf(SampleFormat::Flac);
    else if (pcm16 && major == SF_FORMAT_AIFF)
        kind = KindOf(SampleFormat::Aiff);
    return SoundPrint(kind, sound.channels, sound.rate, sound.bigEndianSamples);
}

// The file a record turns into: the WAV file's bytes, or for FLAC and AIFF
// the print of what decoding it gives.
QByteArray ModelFile(const BankOutcome& bank, const ModelRecord& record, SampleFormat format)
{
    if (format == SampleFormat::Wav)
        return ModelWave(*bank.bytes, record);
    const QByteArray samples = bank.bytes->mid(record.dataStart, record.Consumed() / 2 * 2);
    return SoundPrint(KindOf(format), 1, record.rate, samples);
}

// A rate of 0 Hz is the one a bank can hold that neither FLAC nor AIFF can.
bool FormatHolds(SampleFormat format, int rate)
{
    return format == SampleFormat::Wav || rate != 0;
}

// What an export should leave and say.
struct ExportPlan {
    TreeSnapshot tree;         // the work folder afterwards, FLAC and AIFF files as their prints
    QSet<QString> encoded;     // the FLAC and AIFF files of the tree
    QStringList reports;       // each bank's line up to its count of files and of skips
    QList<bool> failing;       // whether that line goes on to tell a failure
    QList<QStringList> skips;  // the lines after it, one for each entry skipped
    // The files written, each name once: what the summary counts.
    QSet<QString> written;
    bool Fails() const
    {
        return failing.contains(true)
            || std::any_of(skips.begin(), skips.end(), [](const QStringList& lines) { return !lines.isEmpty(); });
    }
};

ExportPlan PlanExport(const Workspace& space, const BatchOptions& options, const QString& output, bool folderMade,
                      const TreeSnapshot& before)
{
    ExportPlan plan{before, {}, {}, {}, {}, {}};
    const QString relative = QDir(space.root).relativeFilePath(output);
    if (folderMade)
        plan.tree.folders += FoldersDownTo(relative);
    const int count = int(options.banks.size());
    for (int k = 0; k < count; ++k) {
        const BankOutcome bank = Outcome(space, options.banks[k]);
        const std::optional<QSet<int>> picked = PickedPositions(bank, options.only);
        const int read = RecordsRead(bank, picked);
        const bool opened = folderMade && bank.bytes && bank.model.DirectoryWhole();
        const int reached = opened ? std::min(read, int(bank.model.records.size())) : 0;
        int written = 0;
        QStringList skips;
        for (int r = 0; r < reached; ++r) {
            if (picked && !picked->contains(r))
                continue;
            const ModelEntry& entry = bank.model.entries[r];
            const ModelRecord& record = bank.model.records[r];
            const QString name =
                WaveFileName(CleanEntryName(entry.nameBytes), entry.sequence, bank.bankText,
                             NameChoices{options.includeSequence, options.includeBankName}, options.format);
            const QString path = relative == u"." ? name : relative + u'/' + name;
            if (!FormatHolds(options.format, record.rate)) {
                // A file of that name, from before or from this run, stays.
                const QString kept = plan.tree.files.contains(path)
                    ? QStringLiteral("; the older file of this name is kept")
                    : QString();
                // One arg for all three: a name holding "%1" must stay as it is.
                skips.append(QStringLiteral("  skipped %1: %2 cannot hold a sample rate of %3 Hz")
                                 .arg(QDir::toNativeSeparators(output + u'/' + name), FormatName(options.format),
                                      QString::number(record.rate))
                             + kept);
                continue;
            }
            plan.tree.files[path] = ModelFile(bank, record, options.format);
            if (options.format != SampleFormat::Wav)
                plan.encoded.insert(path);
            plan.written.insert(path);
            ++written;
        }
        QString report = QStringLiteral("[%1/%2] ").arg(k + 1).arg(count) + options.banks[k]
            + QStringLiteral(": %1 wave files").arg(written);
        if (!skips.isEmpty())
            report += QStringLiteral(", %1 skipped").arg(skips.size());
        plan.reports.append(report);
        plan.failing.append(!opened || reached < read);
        plan.skips.append(skips);
    }
    return plan;
}

// The work folder as the plan gives it: its FLAC and AIFF files by what
// libsndfile decodes from them.
TreeSnapshot Decoded(const TreeSnapshot& tree, const QString& root, const QSet<QString>& encoded)
{
    TreeSnapshot decoded = tree;
    for (auto it = decoded.files.begin(); it != decoded.files.end(); ++it) {
        if (encoded.contains(it.key()))
            it.value() = DecodedPrint(root + u'/' + it.key());
    }
    return decoded;
}

// Whether a new file is whole in the format: a WAV file by its sizes, a
// FLAC or AIFF file by decoding it as one of 16-bit mono samples.
bool WholeInFormat(const QString& path, const QByteArray& bytes, SampleFormat format)
{
    if (format == SampleFormat::Wav)
        return WaveIsWhole(bytes);
    return DecodedPrint(path).startsWith((KindOf(format) + QStringLiteral(", 1 channel(s), ")).toUtf8());
}

// The files written: each new one is a whole file of the format in the
// output folder.
QStringList CheckNewFiles(const Run& run, const QString& root, const QString& relativeOutput,
                          const TreeSnapshot& before, SampleFormat format)
{
    QStringList breaches;
    for (auto it = run.after.files.begin(); it != run.after.files.end(); ++it) {
        if (before.files.contains(it.key()))
            continue;
        const QString folder = it.key().contains(u'/') ? it.key().section(u'/', 0, -2) : QStringLiteral(".");
        if (folder != relativeOutput)
            breaches.append(QStringLiteral("%1 was written outside the output folder").arg(it.key()));
        if (!WholeInFormat(root + u'/' + it.key(), it.value(), format))
            breaches.append(QStringLiteral("%1 is not a whole %2 file").arg(it.key(), FormatName(format)));
    }
    return breaches;
}

// A bank named by a file that an earlier bank of the same command wrote
// reads as whatever that file's bytes say; only what holds for any bank is
// checked then: nothing there before changed, nothing new but whole files
// of the format in the output folder, and a count of them.
QStringList CheckExportOfUnknownBanks(const Run& run, const QString& root, const QString& relativeOutput,
                                      const TreeSnapshot& before, SampleFormat format)
{
    QStringList breaches = CheckNewFiles(run, root, relativeOutput, before, format);
    for (auto it = before.files.begin(); it != before.files.end(); ++it) {
        if (run.after.files.value(it.key()) != it.value())
            breaches.append(QStringLiteral("the file %1 changed").arg(it.key()));
    }
    if (run.status != 0 && run.status != 1)
        breaches.append(QStringLiteral("exit status %1 for an export").arg(run.status));
    if (!run.out.contains(QStringLiteral(" wave files were extracted to ")))
        breaches.append(QStringLiteral("the summary is \"%1\"").arg(run.out));
    return breaches;
}

bool NamesWrittenFile(const Workspace& space, const QString& argument)
{
    const auto identity = FileIdentity(space.root + u'/' + argument);
    return identity && !space.banks.contains(*identity);
}

// The values of --only that pick no entry of any bank, each once, in the
// order given.
QStringList UnmatchedValues(const Workspace& space, const BatchOptions& options)
{
    QSet<QString> used;
    for (const QString& argument : options.banks) {
        const BankOutcome bank = Outcome(space, argument);
        for (const QString& value : options.only) {
            if (!PickedPositions(bank, {value})->isEmpty())
                used.insert(value);
        }
    }
    QStringList unmatched;
    for (const QString& value : options.only) {
        if (!used.contains(value) && !unmatched.contains(value))
            unmatched.append(value);
    }
    return unmatched;
}

// An --only that picks nothing is a wrong command line: nothing is done,
// each such value is named, then each bank whose directory could not be
// read whole, as it may hold what the value meant.
QStringList CheckUnmatched(const Run& run, const Workspace& space, const BatchOptions& options,
                           const QStringList& unmatched, const TreeSnapshot& before)
{
    QStringList breaches = CheckStatus(run, 2) + CheckUnchanged(run, before);
    QStringList expected;
    for (const QString& value : unmatched)
        expected.append(
            QStringLiteral("veltrane-extract: --only \"%1\" matches no instrument of the banks given").arg(value));
    int unreadable = 0;
    for (const QString& argument : options.banks) {
        const BankOutcome bank = Outcome(space, argument);
        if (!bank.bankText.isEmpty() && (!bank.bytes || !bank.model.DirectoryWhole()))
            ++unreadable;
    }
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    bool told = lines.size() == expected.size() + unreadable + 1 && lines.mid(0, expected.size()) == expected
        && lines.last() == BatchUsageHint();
    for (qsizetype k = expected.size(); told && k < lines.size() - 1; ++k)
        told = lines[k].startsWith(QStringLiteral("  (not read whole: ")) && lines[k].endsWith(u')');
    if (!told || !run.out.isEmpty())
        breaches.append(QStringLiteral("an --only that matches nothing printed \"%1\" and \"%2\", expected the "
                                       "values \"%3\" and %4 banks not read whole")
                            .arg(run.out, run.err, unmatched.join("\", \""), QString::number(unreadable)));
    return breaches;
}

// Each bank's line, then a line for each entry it skipped.
bool BanksTold(const QStringList& lines, const ExportPlan& plan)
{
    qsizetype at = 0;
    for (qsizetype k = 0; k < plan.reports.size(); ++k) {
        if (at >= lines.size())
            return false;
        const QString& line = lines[at++];
        const bool tellsFailure = line.contains(QStringLiteral(", then failed: "));
        if (tellsFailure != plan.failing[k]
            || (line != plan.reports[k] && !line.startsWith(plan.reports[k] + QStringLiteral(", then failed: "))))
            return false;
        for (const QString& skip : plan.skips[k]) {
            if (at >= lines.size() || lines[at++] != skip)
                return false;
        }
    }
    return at == lines.size();
}

QStringList CheckExport(const Run& run, const Workspace& space, const BatchOptions& options, const TreeSnapshot& before)
{
    const QString output = QDir::cleanPath(space.root + u'/' + options.outputFolder);
    const QString relativeOutput = QDir(space.root).relativeFilePath(output);
    if (std::any_of(options.banks.begin(), options.banks.end(),
                    [&](const QString& bank) { return NamesWrittenFile(space, bank); }))
        return CheckExportOfUnknownBanks(run, space.root, relativeOutput, before, options.format);
    if (const QStringList unmatched = UnmatchedValues(space, options); !unmatched.isEmpty())
        return CheckUnmatched(run, space, options, unmatched, before);
    const QFileInfo folder(output);
    const bool folderMade = folder.isDir() && !folder.isSymLink();
    const ExportPlan plan = PlanExport(space, options, output, folderMade, before);

    QStringList breaches = CheckStatus(run, plan.Fails() ? 1 : 0);
    // A folder that cannot be made may leave the ones above it made.
    const QSet<QString> tolerated = folderMade ? QSet<QString>() : FoldersDownTo(relativeOutput);
    breaches += CompareTrees(Decoded(run.after, space.root, plan.encoded), plan.tree, tolerated);
    breaches += CheckNewFiles(run, space.root, relativeOutput, before, options.format);
    const QString summary = QStringLiteral("%1 wave files were extracted to %2\n").arg(plan.written.size()).arg(output);
    if (run.out != summary)
        breaches.append(QStringLiteral("the summary is \"%1\", expected \"%2\"").arg(run.out, summary));
    if (!BanksTold(run.err.split(u'\n', Qt::SkipEmptyParts), plan)) {
        QStringList expected;
        for (qsizetype k = 0; k < plan.reports.size(); ++k)
            expected << plan.reports[k] + (plan.failing[k] ? QStringLiteral(", then failed: ...") : QString())
                     << plan.skips[k];
        breaches.append(QStringLiteral("the banks are told as\n%1\nexpected\n%2").arg(run.err, expected.join(u'\n')));
    }
    return breaches;
}

bool Inside(const QString& root, const QString& path)
{
    return path == root || path.startsWith(root + u'/');
}

}  // namespace

QStringList CheckBatchBytes(QByteArrayView bytes)
{
    const BatchInput input = DecodeBatchInput(bytes);
    const QTemporaryDir dir;
    const auto space = MakeWorkspace(dir, input);
    if (!space)
        return {QStringLiteral("the temporary work folder cannot be set up")};
    const QStringList arguments = QStringList{QStringLiteral("veltrane-extract")} + input.arguments;
    const auto options = ParseBatchArguments(arguments);
    if (options && !Inside(space->root, QDir::cleanPath(space->root + u'/' + options->outputFolder)))
        return {QStringLiteral("the output folder \"%1\" is outside the work folder").arg(options->outputFolder)};
    const TreeSnapshot before = SnapshotTree(space->root);

    Run run;
    {
        QTextStream out(&run.out);
        QTextStream err(&run.err);
        const QString started = QDir::currentPath();
        QDir::setCurrent(space->root);
        run.status = int(RunBatchCommand(arguments, out, err));
        QDir::setCurrent(started);
    }
    run.after = SnapshotTree(space->root);

    QStringList breaches;
    if (!options)
        breaches = CheckWrongCommandLine(run, options.error(), before);
    else if (options->mode == BatchOptions::Mode::Help)
        breaches = CheckTextOnly(run, before, QStringLiteral("--help"), BatchHelpText());
    else if (options->mode == BatchOptions::Mode::Version)
        breaches = CheckTextOnly(run, before, QStringLiteral("--version"), BatchVersionText());
    else if (options->mode == BatchOptions::Mode::List)
        breaches = CheckList(run, *space, *options, before);
    // The model knows loose sample files alone; the SFZ and SF2 instruments
    // are held to their own tests, and their runs here to the sanitizers
    // and the exit status.
    else if (!IsSamplerFormat(options->format))
        breaches = CheckExport(run, *space, *options, before);
    if (run.status < 0 || run.status > 2)
        breaches.prepend(QStringLiteral("exit status %1 is none of 0, 1 and 2").arg(run.status));
    return breaches;
}
