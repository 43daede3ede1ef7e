// The pitch analysis measured on made sounds, side by side with aubiopitch
// (Debian's aubio-tools) on the very same sounds written as WAV files: how
// often the note is exact, the median error in cents, how many octave
// errors, how often noise and drums get no pitch, and the time each took.
// aubiopitch runs as it comes (its default method, yinfft), as yinfft, and
// as yinfft with a frame long enough for the lowest notes; its frames make
// a sound's pitch in two ways, "half" (no pitch unless at least half the
// frames have one) and "any" (no pitch only when no frame has one).
//
//   veltrane-pitch-bench [--tones N] [--unpitched N] [--seed N] [--no-aubio]

#include "pitch/pitch_analysis.h"
#include "tone_maker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

// What a method said of one sound: a MIDI note with a fraction, or no pitch.
using Verdict = std::optional<double>;

// One column of the printed table. `verdicts[i]` belongs to sound i, so the vector must be as long
// as the list of sounds and in the same order.
struct Method {
    QString name;
    std::vector<Verdict> verdicts;  // one for each sound, tones first
    double seconds = 0;
};

// Tallies filled by `Count`. Tones and unpitched sounds have separate totals because their
// percentages are taken over different wholes.
struct Score {
    int tones = 0;
    int exact = 0;
    int octaveErrors = 0;
    int unpitched = 0;
    int unpitchedRefused = 0;
    std::vector<double> centsErrors;  // of the tones whose note is exact
};

// Adds one verdict to the tallies. A sound without a true note is right when it got no pitch; a
// tone without a verdict still raises `tones`, so it lowers the exact share.
void Count(Score& score, const MadeSound& sound, const Verdict& verdict)
{
    if (!sound.note) {
        ++score.unpitched;
        score.unpitchedRefused += verdict ? 0 : 1;
        return;
    }
    ++score.tones;
    if (!verdict)
        return;
    const double truth = *sound.note;
    // Both sides are rounded before subtracting, so "exact" means the same nearest semitone and
    // not a small distance. A truth of 60.4 heard as 59.6 counts as exact with an error of 80
    // cents, while 60.4 heard as 60.6 is a semitone off.
    const int semitones = int(std::lround(*verdict)) - int(std::lround(truth));
    if (semitones == 0) {
        ++score.exact;
        score.centsErrors.push_back(std::abs(*verdict - truth) * 100);
    } else if (std::abs(semitones) >= 11 && std::abs(semitones - 12 * int(std::lround(semitones / 12.0))) <= 1) {
        // Within a semitone of a whole number of octaves, up or down: 11, 12, 13 and 23 count, 14
        // does not. The lower bound of 11 is needed because a miss by one semitone lies just as
        // close to zero octaves.
        ++score.octaveErrors;
    }
}

// Takes its values by copy because it sorts them. With an even count it gives the upper of the two
// middle values, not their mean: for 1, 2, 3, 4 that is 3. An empty list gives NAN, which the
// table prints as such.
double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// NAN instead of a division by zero when a group is empty, as with `--unpitched 0`.
double Percent(int part, int whole)
{
    return whole == 0 ? NAN : 100.0 * part / whole;
}

// Writes 16-bit mono PCM behind a 44-byte header, every number little-endian whatever the machine.
// False means that the file could not be opened or a write came up short.
bool WriteWave(const QString& path, const MadeSound& sound)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 bytes = quint32(sound.samples.size() * 2);
    QByteArray header(44, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    header.replace(0, 4, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: ten samples make 20 data bytes, so 56 is
    // stored for a file of 64.
    put32(4, 36 + bytes);
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, quint32(sound.rate));
    // Bytes per second, two for each mono sample: 88200 at a rate of 44100.
    put32(28, quint32(sound.rate * 2));
    put16(32, 2);
    put16(34, 16);
    header.replace(36, 4, "data");
    put32(40, bytes);
    QByteArray data(int(bytes), '\0');
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        qToLittleEndian(quint16(sound.samples[i]), data.data() + 2 * i);
    return file.write(header) == 44 && file.write(data) == data.size();
}

// The frequencies aubiopitch printed for each hop of one sound, 0 where it
// heard none.
using AubioFrames = std::vector<double>;

// Takes the second column of each line as the frequency. Blank lines have a single field and are
// dropped, while a field that is no number becomes 0 and so still counts as a frame without pitch.
AubioFrames ParseAubio(const QByteArray& output)
{
    AubioFrames frames;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            frames.push_back(fields[1].toDouble());
    }
    return frames;
}

// A sound's pitch from aubiopitch's frames: the median of the frames that
// have one; it has none when no frame has one or, when `majority` is set,
// when fewer than half the frames do.
Verdict AubioVerdict(const AubioFrames& frames, bool majority)
{
    std::vector<double> notes;
    // 440 Hz maps to note 69 and each halving takes off 12, so 220 Hz is 57. Zeros must be left
    // out first, since their logarithm is minus infinity.
    for (const double frequency : frames)
        if (frequency > 0)
            notes.push_back(69 + 12 * std::log2(frequency / 440));
    // Doubling the count avoids rounding at the half: of 10 frames, 5 with a pitch are enough and
    // 4 are not. Output without frames ends here too.
    if (notes.empty() || (majority && 2 * notes.size() < frames.size()))
        return std::nullopt;
    return Median(notes);
}

// The raw frames are kept, not verdicts, so that one timed run can be read both as "half" and as
// "any".
struct AubioRun {
    QString name;
    std::vector<AubioFrames> frames;  // one for each file
    double seconds = 0;
};

// Starts one process for each file, in order, so `frames[i]` belongs to `files[i]`. The time
// therefore includes process starts, file reading and parsing. The first failure gives up the
// whole run, as a gap would shift later frames onto the wrong sounds.
std::optional<AubioRun> RunAubio(const QString& name, const QStringList& options, const QStringList& files)
{
    AubioRun run{name, {}, 0};
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        QProcess process;
        process.start("aubiopitch", options + QStringList{"-i", file});
        // The wait is false both when the program cannot start and when it takes longer than 60
        // seconds.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            std::fprintf(stderr, "aubiopitch %s failed on %s: %s\n", qPrintable(options.join(' ')), qPrintable(file),
                         process.readAllStandardError().constData());
            return std::nullopt;
        }
        run.frames.push_back(ParseAubio(process.readAllStandardOutput()));
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

// What starting aubiopitch on a file of ten samples takes, the median of
// ten runs: the part of its times that is not analysis.
double AubioStartSeconds(const QString& folder)
{
    const QString path = folder + "/start.wav";
    MadeSound tiny{"", "", 44100, std::vector<std::int16_t>(10, 0), std::nullopt};
    if (!WriteWave(path, tiny))
        return NAN;
    std::vector<double> times;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start("aubiopitch", {"-i", path});
        process.waitForFinished(60000);
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    // The median keeps a slow first start, before the program is in the file cache, from setting
    // the figure.
    return Median(times);
}

// Analyses the samples straight from memory in one process, so unlike aubiopitch's time this one
// holds no start-up and no file reading.
Method RunOwn(const std::vector<MadeSound>& sounds)
{
    Method result{"Veltrane", {}, 0};
    QElapsedTimer timer;
    timer.start();
    for (const MadeSound& sound : sounds) {
        const std::optional<Pitch> pitch = AnalysePitch(sound.samples, sound.rate);
        // Note and cents are joined into one number on the `Verdict` scale, so `Count` can score
        // this method and aubiopitch alike.
        result.verdicts.push_back(pitch ? std::optional(pitch->note + pitch->cents / 100) : std::nullopt);
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

// Scores every method over all sounds for the summary rows, then again for each kind. It indexes
// `verdicts` by sound, so each method must have a verdict for every one.
void PrintTable(const std::vector<MadeSound>& sounds, const std::vector<Method>& methods)
{
    std::vector<Score> scores(methods.size());
    for (std::size_t m = 0; m < methods.size(); ++m)
        for (std::size_t i = 0; i < sounds.size(); ++i)
            Count(scores[m], sounds[i], methods[m].verdicts[i]);
    std::printf("%-28s", "");
    for (const Method& method : methods)
        std::printf(" %16s", qPrintable(method.name));
    std::printf("\n");
    // `value` turns a method's index into a cell's text, which lets rows draw on `scores` or on
    // `methods` alike.
    auto row = [&](const char* caption, auto value) {
        std::printf("%-28s", caption);
        for (std::size_t m = 0; m < methods.size(); ++m)
            std::printf(" %16s", value(m).c_str());
        std::printf("\n");
    };
    auto number = [](double value, const char* unit) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f%s", value, unit);
        return std::string(text);
    };
    row("tones: note exact", [&](std::size_t m) { return number(Percent(scores[m].exact, scores[m].tones), " %"); });
    row("tones: median cents error", [&](std::size_t m) { return number(Median(scores[m].centsErrors), " cents"); });
    row("tones: octave errors",
        [&](std::size_t m) { return number(Percent(scores[m].octaveErrors, scores[m].tones), " %"); });
    row("unpitched: no pitch",
        [&](std::size_t m) { return number(Percent(scores[m].unpitchedRefused, scores[m].unpitched), " %"); });
    row("time for all sounds", [&](std::size_t m) { return number(methods[m].seconds, " s"); });

    std::printf("\nnote exact (tones) or no pitch (unpitched) by kind:\n");
    std::vector<std::string> kinds = ToneKinds();
    kinds.insert(kinds.end(), UnpitchedKinds().begin(), UnpitchedKinds().end());
    for (const std::string& kind : kinds) {
        std::printf("%-28s", kind.c_str());
        for (const Method& method : methods) {
            Score score;
            for (std::size_t i = 0; i < sounds.size(); ++i)
                if (sounds[i].kind == kind)
                    Count(score, sounds[i], method.verdicts[i]);
            // A kind that has tones shows its exact share, otherwise the share refused a pitch. A
            // kind that no sound was made for shows NAN.
            const double share =
                score.tones > 0 ? Percent(score.exact, score.tones) : Percent(score.unpitchedRefused, score.unpitched);
            std::printf(" %16s", number(share, " %").c_str());
        }
        std::printf("\n");
    }
}

void PrintMisses(const std::vector<MadeSound>& sounds, const Method& method)
{
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const Verdict& verdict = method.verdicts[i];
        // Stricter than the octave row: a tone heard an octave off is a miss here, and so is any
        // pitch given to an unpitched sound.
        const bool right = sounds[i].note ? verdict && std::lround(*verdict) == std::lround(*sounds[i].note) : !verdict;
        if (!right)
            std::printf("  miss: %s -> %s\n", sounds[i].description.c_str(),
                        verdict ? std::to_string(*verdict).c_str() : "no pitch");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int tones = 600;
    int unpitched = 300;
    std::uint32_t seed = 23;
    bool aubio = true;
    bool misses = false;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--no-aubio")
            aubio = false;
        else if (argument == "--misses")
            misses = true;
        else if (i + 1 < arguments.size() && argument == "--tones")
            tones = arguments[++i].toInt();
        else if (i + 1 < arguments.size() && argument == "--unpitched")
            unpitched = arguments[++i].toInt();
        else if (i + 1 < arguments.size() && argument == "--seed")
            seed = arguments[++i].toUInt();
        else {
            std::fputs("usage: veltrane-pitch-bench [--tones N] [--unpitched N] [--seed N] [--no-aubio] [--misses]\n",
                       stderr);
            return 2;
        }
    }

    std::vector<MadeSound> sounds = MakeTones(tones, seed);
    const std::vector<MadeSound> others = MakeUnpitchedSounds(unpitched, seed + 1);
    // The unpitched sounds go behind the tones, and from here on the order must not change: files,
    // frames and verdicts are matched to sounds by index alone.
    sounds.insert(sounds.end(), others.begin(), others.end());
    std::printf("%d tones and %d unpitched sounds, seed %u\n\n", tones, unpitched, seed);

    std::vector<Method> methods{RunOwn(sounds)};
    // A missing aubiopitch is no failure; the program's own column is still printed and the exit
    // code stays 0.
    if (aubio && QStandardPaths::findExecutable("aubiopitch").isEmpty()) {
        std::printf("aubiopitch is not installed (Debian's aubio-tools), so its columns are left out.\n\n");
        aubio = false;
    }
    if (aubio) {
        // Lives only for this block, so the WAV files are deleted on the early returns as well. By
        // its end the verdicts have been taken from the frames and the files are no longer needed.
        QTemporaryDir folder;
        QStringList files;
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            files.append(folder.filePath(QString::number(i) + ".wav"));
            if (!WriteWave(files.back(), sounds[i])) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back()));
                return 1;
            }
        }
        const QList<std::pair<QString, QStringList>> runs{
            {"default", {}},
            {"yinfft", {"-p", "yinfft"}},
            {"yinfft 4096", {"-p", "yinfft", "-B", "4096", "-H", "512"}},
        };
        // Each run yields two columns, six in all beside the program's own. Both columns of a pair
        // show the same time, since the process ran just once for them.
        for (const auto& [name, options] : runs) {
            const std::optional<AubioRun> run = RunAubio(name, options, files);
            if (!run)
                return 1;
            for (const bool majority : {true, false}) {
                Method method{run->name + (majority ? " half" : " any"), {}, run->seconds};
                for (const AubioFrames& frames : run->frames)
                    method.verdicts.push_back(AubioVerdict(frames, majority));
                methods.push_back(method);
            }
        }
        const double start = AubioStartSeconds(folder.path());
        // An estimate of how much of each run's time is start-up: 0.005 s for one start would make
        // 4.5 s over the default 900 files. It is printed beside the table and not subtracted from
        // the times there.
        std::printf("Starting aubiopitch on a file of ten samples takes %.3f s, %.1f s for %zu files.\n\n", start,
                    start * double(files.size()), std::size_t(files.size()));
    }
    PrintTable(sounds, methods);
    if (misses) {
        for (const Method& method : methods) {
            std::printf("\n%s misses:\n", qPrintable(method.name));
            PrintMisses(sounds, method);
        }
    }
    return 0;
}
