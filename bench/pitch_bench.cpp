// The pitch analysis measured on made sounds, side by side with aubiopitch
// (Debian's aubio-tools) on the very same sounds written as WAV files: how
// often the note is exact, the median error in cents, how many octave
// errors, how often noise and drums get no pitch, and the time each took.
//
//   veltrane-pitch-bench [--tones N] [--unpitched N] [--seed N] [--no-aubio]

#include "pitch/pitch_analysis.h"
#include "tone_maker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

struct Method {
    QString name;
    std::vector<Verdict> verdicts;  // one for each sound, tones first
    double seconds = 0;
};

struct Score {
    int tones = 0;
    int exact = 0;
    int octaveErrors = 0;
    int unpitched = 0;
    int unpitchedRefused = 0;
    std::vector<double> centsErrors;  // of the tones whose note is exact
};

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
    const int semitones = int(std::lround(*verdict)) - int(std::lround(truth));
    if (semitones == 0) {
        ++score.exact;
        score.centsErrors.push_back(std::abs(*verdict - truth) * 100);
    } else if (std::abs(semitones) >= 11 && std::abs(semitones - 12 * int(std::lround(semitones / 12.0))) <= 1) {
        ++score.octaveErrors;
    }
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double Percent(int part, int whole) { return whole == 0 ? NAN : 100.0 * part / whole; }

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
    put32(4, 36 + bytes);
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, quint32(sound.rate));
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

// aubiopitch prints a frequency for each hop, 0 where it hears none. The
// sound's pitch is the median of the frames that have one, and it has none
// when fewer than half the frames do.
Verdict AubioVerdict(const QByteArray& output)
{
    std::vector<double> notes;
    int frames = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        ++frames;
        const double frequency = fields[1].toDouble();
        if (frequency > 0)
            notes.push_back(69 + 12 * std::log2(frequency / 440));
    }
    if (notes.empty() || 2 * notes.size() < std::size_t(frames))
        return std::nullopt;
    return Median(notes);
}

std::optional<Method> RunAubio(const QString& method, const QStringList& files)
{
    Method result{"aubiopitch " + method, {}, 0};
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        QProcess process;
        process.start("aubiopitch", {"-p", method, "-i", file});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "aubiopitch -p %s failed on %s: %s\n", qPrintable(method), qPrintable(file),
                         process.readAllStandardError().constData());
            return std::nullopt;
        }
        result.verdicts.push_back(AubioVerdict(process.readAllStandardOutput()));
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

Method RunOwn(const std::vector<MadeSound>& sounds)
{
    Method result{"Veltrane", {}, 0};
    QElapsedTimer timer;
    timer.start();
    for (const MadeSound& sound : sounds) {
        const std::optional<Pitch> pitch = AnalysePitch(sound.samples, sound.rate);
        result.verdicts.push_back(pitch ? std::optional(pitch->note + pitch->cents / 100) : std::nullopt);
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

void PrintTable(const std::vector<MadeSound>& sounds, const std::vector<Method>& methods)
{
    std::vector<Score> scores(methods.size());
    for (std::size_t m = 0; m < methods.size(); ++m)
        for (std::size_t i = 0; i < sounds.size(); ++i)
            Count(scores[m], sounds[i], methods[m].verdicts[i]);
    std::printf("%-34s", "");
    for (const Method& method : methods)
        std::printf(" %20s", qPrintable(method.name));
    std::printf("\n");
    auto row = [&](const char* caption, auto value) {
        std::printf("%-34s", caption);
        for (std::size_t m = 0; m < methods.size(); ++m)
            std::printf(" %20s", value(m).c_str());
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
    row("unpitched: no pitch", [&](std::size_t m) {
        return number(Percent(scores[m].unpitchedRefused, scores[m].unpitched), " %");
    });
    row("time for all sounds", [&](std::size_t m) { return number(methods[m].seconds, " s"); });

    std::printf("\nnote exact (tones) or no pitch (unpitched) by kind:\n");
    std::vector<std::string> kinds = ToneKinds();
    kinds.insert(kinds.end(), UnpitchedKinds().begin(), UnpitchedKinds().end());
    for (const std::string& kind : kinds) {
        std::printf("%-34s", kind.c_str());
        for (const Method& method : methods) {
            Score score;
            for (std::size_t i = 0; i < sounds.size(); ++i)
                if (sounds[i].kind == kind)
                    Count(score, sounds[i], method.verdicts[i]);
            const double share = score.tones > 0 ? Percent(score.exact, score.tones)
                                                 : Percent(score.unpitchedRefused, score.unpitched);
            std::printf(" %20s", number(share, " %").c_str());
        }
        std::printf("\n");
    }
}

void PrintMisses(const std::vector<MadeSound>& sounds, const Method& method)
{
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const Verdict& verdict = method.verdicts[i];
        const bool right = sounds[i].note ? verdict && std::lround(*verdict) == std::lround(*sounds[i].note) : !verdict;
        if (!right)
            std::printf("  miss: %s -> %s\n", sounds[i].description.c_str(),
                        verdict ? std::to_string(*verdict).c_str() : "no pitch");
    }
}

} // namespace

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
    sounds.insert(sounds.end(), others.begin(), others.end());
    std::printf("%d tones and %d unpitched sounds, seed %u\n\n", tones, unpitched, seed);

    std::vector<Method> methods{RunOwn(sounds)};
    if (aubio) {
        QTemporaryDir folder;
        QStringList files;
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            files.append(folder.filePath(QString::number(i) + ".wav"));
            if (!WriteWave(files.back(), sounds[i])) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back()));
                return 1;
            }
        }
        for (const QString& method : {QStringLiteral("default"), QStringLiteral("yinfft"), QStringLiteral("yin")}) {
            std::optional<Method> result = RunAubio(method, files);
            if (!result)
                return 1;
            methods.push_back(*result);
        }
    }
    PrintTable(sounds, methods);
    if (misses)
        PrintMisses(sounds, methods.front());
    return 0;
}
