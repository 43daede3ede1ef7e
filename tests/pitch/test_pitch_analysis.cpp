/*
 * Checks the pitch estimator against sounds whose pitch is known because the test makes them. Tone
 * builds sums of sines at a fractional MIDI note, and tone_maker.h supplies larger sets of pitched
 * and unpitched sounds that are judged by their share of right answers. Most checks go through
 * AnalysePitch, which takes all samples at once; chunks also drives PitchAnalysis by hand, with
 * every Feed before the one Finish, and expects the same answer.
 */
#include "pitch/pitch_analysis.h"
#include "tone_maker.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A tone of the given partials (the fundamental's amplitude first) at a
// MIDI note with a fraction, peaking at half of full scale.
std::vector<std::int16_t> Tone(double note, int rate, double seconds, const std::vector<double>& partials = {1})
{
    // MIDI note 69 is 440 Hz and twelve notes double the frequency, so note 45 gives 440 / 4 = 110
    // Hz.
    const double frequency = 440 * std::exp2((note - 69) / 12);
    // The length is cut to whole samples: 0.0005 s at 44100 Hz is 22.05, so 22 samples.
    std::vector<std::int16_t> samples(std::size_t(seconds * rate));
    double total = 0;
    for (const double amplitude : partials)
        total += amplitude;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double value = 0;
        for (std::size_t k = 0; k < partials.size(); ++k)
            value += partials[k] * std::sin(2 * std::numbers::pi * frequency * double(k + 1) * double(i) / rate);
        // Dividing by the sum of the amplitudes keeps the result within 16000 either way, so the
        // cast cannot overflow. The partials must not add up to 0.
        samples[i] = std::int16_t(std::lround(16000 * value / total));
    }
    return samples;
}

// Takes its values by copy, so sorting leaves the caller's list as it was. With an even count the
// upper of the two middle values is returned, and an empty list gives 1e9, which fails any upper
// bound.
double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values.empty() ? 1e9 : values[values.size() / 2];
}

}  // namespace

// Qt Test runs each private slot as a test; a slot with a _data partner runs once for each row the
// partner adds.
class TestPitchAnalysis : public QObject {
    Q_OBJECT

private slots:
    void knownTones_data()
    {
        QTest::addColumn<double>("note");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<std::vector<double>>("partials");
        QTest::newRow("A4 sine") << 69.0 << 44100 << 1.0 << std::vector<double>{1};
        QTest::newRow("C4 sawtooth, 30 cents sharp") << 60.3 << 48000 << 0.5 << std::vector<double>{1, 0.5, 0.33, 0.25};
        // 23.51 rounds to note 24 with -49 cents. The frequency is about 31.8 Hz, so one period
        // takes some 694 samples here and about 2061 in the next row.
        QTest::newRow("lowest note, 49 cents flat") << 23.51 << 22050 << 2.0 << std::vector<double>{1, 0.5};
        QTest::newRow("lowest note at the highest rate") << 23.51 << 65535 << 1.0 << std::vector<double>{1, 0.5};
        QTest::newRow("highest note at 48000 Hz") << 108.0 << 48000 << 0.3 << std::vector<double>{1};
        // The second partial lies near 3561 Hz, still below the 4000 Hz that this rate can carry.
        QTest::newRow("high note at 8000 Hz") << 93.2 << 8000 << 0.5 << std::vector<double>{1, 0.3};
        // The fundamental at 110 Hz has amplitude 0, yet note 45 is expected: the spacing of the
        // other partials has to give the pitch.
        QTest::newRow("missing fundamental") << 45.0 << 32000 << 1.0 << std::vector<double>{0, 1, 0.8, 0.6, 0.4};
        // An estimator that picks the strongest partial would answer 69, an octave too high.
        QTest::newRow("second harmonic four times the fundamental")
            << 57.0 << 44100 << 1.0 << std::vector<double>{0.25, 1, 0.3};
        QTest::newRow("short: 50 ms") << 81.0 << 44100 << 0.05 << std::vector<double>{1, 0.5};
    }
    void knownTones()
    {
        QFETCH(double, note);
        QFETCH(int, rate);
        QFETCH(double, seconds);
        QFETCH(std::vector<double>, partials);
        const std::optional<Pitch> pitch = AnalysePitch(Tone(note, rate, seconds, partials), rate);
        QVERIFY(pitch);
        QCOMPARE(pitch->note, int(std::lround(note)));
        // Note and cents together must give back the fraction: 60 + 30 / 100 = 60.3. The bound of
        // 0.03 notes is 3 cents.
        QVERIFY2(std::abs(pitch->note + pitch->cents / 100 - note) < 0.03,
                 qPrintable(QStringLiteral("%1 cents").arg(pitch->cents)));
        QVERIFY(pitch->cents >= -50 && pitch->cents <= 50);
        QVERIFY2(pitch->confidence > 0.8 && pitch->confidence <= 1, qPrintable(QString::number(pitch->confidence)));
    }

    void noPitch_data()
    {
        QTest::addColumn<std::vector<std::int16_t>>("samples");
        QTest::addColumn<int>("rate");
        QTest::newRow("no samples") << std::vector<std::int16_t>{} << 44100;
        // The samples are a good tone, so only the rate can be the reason for having no pitch.
        QTest::newRow("rate 0") << Tone(69, 44100, 1) << 0;
        QTest::newRow("digital silence") << std::vector<std::int16_t>(44100, 0) << 44100;
        QTest::newRow("a constant") << std::vector<std::int16_t>(44100, 5000) << 44100;
        // Note 45 is 110 Hz, so 2 / 110 s holds two periods, about 801 samples.
        QTest::newRow("two periods only") << Tone(45, 44100, 2 / 110.0) << 44100;
        // 22 samples at about 2637 Hz are little more than one period.
        QTest::newRow("a few samples") << Tone(100, 44100, 0.0005) << 44100;
    }
    void noPitch()
    {
        QFETCH(std::vector<std::int16_t>, samples);
        QFETCH(int, rate);
        QCOMPARE(AnalysePitch(samples, rate).has_value(), false);
    }

    // The made sounds of each kind, with bounds well below what the
    // analysis reaches (the bench reports those) but far above what a
    // broken estimator gets.
    void madeSounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("leastRight");  // share of tones with the note exact, or of unpitched with none
        for (const std::string& kind : ToneKinds())
            QTest::newRow(kind.c_str()) << QString::fromStdString(kind) << 0.9;
        for (const std::string& kind : UnpitchedKinds())
            QTest::newRow(kind.c_str()) << QString::fromStdString(kind) << (kind == "kick" ? 0.6 : 0.85);
    }
    void madeSounds()
    {
        QFETCH(QString, kind);
        QFETCH(double, leastRight);
        // Static, because the slot runs once per kind: the sounds are made on the first run and
        // shared by all rows. The last argument differs between the two sets.
        static const std::vector<MadeSound> tones = MakeTones(180, 1);
        static const std::vector<MadeSound> unpitched = MakeUnpitchedSounds(120, 2);
        int count = 0;
        int right = 0;
        int octaveErrors = 0;
        std::vector<double> centsErrors;
        for (const std::vector<MadeSound>* sounds : {&tones, &unpitched}) {
            for (const MadeSound& sound : *sounds) {
                if (QString::fromStdString(sound.kind) != kind)
                    continue;
                ++count;
                const std::optional<Pitch> pitch = AnalysePitch(sound.samples, sound.rate);
                // A sound without a note is right only when the analysis finds no pitch.
                if (!sound.note) {
                    right += pitch ? 0 : 1;
                    continue;
                }
                // A tone left without a pitch stays in count but not in right, so it lowers the
                // share without being an octave error.
                if (!pitch)
                    continue;
                const int semitones = pitch->note - int(std::lround(*sound.note));
                right += semitones == 0 ? 1 : 0;
                // The remainder is 0 for negative distances too, so -12 and 24 both count; a
                // distance of 7 is wrong but no octave error.
                octaveErrors += semitones != 0 && semitones % 12 == 0 ? 1 : 0;
                if (semitones == 0)
                    centsErrors.push_back(std::abs(pitch->note + pitch->cents / 100 - *sound.note) * 100);
            }
        }
        // Guards against a kind that matches no sound, or too few for a share to mean much.
        QVERIFY(count >= 20);
        QVERIFY2(right >= leastRight * count, qPrintable(QStringLiteral("%1 of %2 right").arg(right).arg(count)));
        // Whole-number division: 20 to 39 sounds allow one octave error, 40 allow two.
        QVERIFY2(octaveErrors <= count / 20, qPrintable(QStringLiteral("%1 octave errors").arg(octaveErrors)));
        // Unpitched kinds never add a cents error, and the median of an empty list would fail the
        // bound.
        if (!centsErrors.empty())
            QVERIFY2(Median(centsErrors) <= 5, qPrintable(QStringLiteral("%1 cents").arg(Median(centsErrors))));
    }

    // Chunks of any size give the same result as the samples at once.
    void chunks_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("one sample at a time") << 1;
        QTest::newRow("odd chunks") << 777;
        QTest::newRow("chunks longer than a frame") << 10000;
    }
    void chunks()
    {
        QFETCH(int, chunk);
        const std::vector<std::int16_t> samples = Tone(52.2, 44100, 1.3, {1, 0.6, 0.2});
        PitchAnalysis analysis(44100);
        // The last chunk is cut to what is left, since subspan must not reach past the end: with
        // chunks of 10000 the 57330 samples end in one of 7330.
        for (std::size_t at = 0; at < samples.size(); at += chunk)
            analysis.Feed(std::span(samples).subspan(at, std::min<std::size_t>(chunk, samples.size() - at)));
        const std::optional<Pitch> whole = AnalysePitch(samples, 44100);
        const std::optional<Pitch> chunked = analysis.Finish();
        QVERIFY(whole && chunked);
        QCOMPARE(chunked->note, whole->note);
        QCOMPARE(chunked->cents, whole->cents);
        QCOMPARE(chunked->confidence, whole->confidence);
    }

    // A long sample is judged over all of it, not by its first frames: a
    // minute whose first two seconds are noise still has the tone's pitch,
    // and a minute of noise after two seconds of tone has none.
    void longSampleIsJudgedWhole()
    {
        const int rate = 22050;
        const std::vector<std::int16_t> tone = Tone(64.4, rate, 58);
        std::vector<std::int16_t> noise(std::size_t(2 * rate));
        std::uint32_t state = 1;
        for (std::int16_t& value : noise) {
            // Unsigned arithmetic wraps at 32 bits, and the fixed start value makes the same noise
            // on every run.
            state = state * 1664525 + 1013904223;
            // The upper 16 bits are used, as the low bits of such a generator repeat quickly.
            // Moved to -32768..32767 and halved, the noise lies within about half of full scale,
            // like the tone.
            value = std::int16_t(int(state >> 16) - 32768) / 2;
        }
        std::vector<std::int16_t> noiseFirst = noise;
        noiseFirst.insert(noiseFirst.end(), tone.begin(), tone.end());
        const std::optional<Pitch> pitch = AnalysePitch(noiseFirst, rate);
        QVERIFY(pitch);
        QCOMPARE(pitch->note, 64);
        QVERIFY(std::abs(pitch->cents - 40) < 3);

        std::vector<std::int16_t> toneFirst(tone.begin(), tone.begin() + 2 * rate);
        // 29 copies of two seconds make 58 s of noise after 2 s of tone, the first case turned
        // round.
        for (int copy = 0; copy < 29; ++copy)
            toneFirst.insert(toneFirst.end(), noise.begin(), noise.end());
        QCOMPARE(AnalysePitch(toneFirst, rate).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(TestPitchAnalysis)
#include "test_pitch_analysis.moc"
