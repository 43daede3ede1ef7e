#include "files/whole_file.h"
#include "files/write_run.h"
#include "fluid_render.h"
#include "sampler/sound_font_writer.h"
#include "tone_frequency.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

std::vector<std::int16_t> Sine(double frequency, int rate, double seconds)
{
    std::vector<std::int16_t> points(std::size_t(seconds * rate));
    for (std::size_t k = 0; k < points.size(); ++k)
        points[k] = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * frequency * double(k) / rate)));
    return points;
}

struct StoredTone {
    double frequency;
    int rate;
    int originalKey;
    int correction;
};

}  // namespace

class TestSoundFontWriter : public QObject {
    Q_OBJECT

private slots:
    // The file FluidSynth loads names its presets after the instruments, and
    // plays each key at the pitch its zone's sample and root ask for: at the
    // root and a fifth above, with samples at their own rates, a correction
    // that puts a sharp sample in tune, and a drum's own key.
    void PlaysInTuneInFluidSynth()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("RAM1.PCM.sf2");
        {
            WriteRun run(Durability::Run);
            auto file = run.Create(path);
            QVERIFY(file);
            SoundFontWriter writer(*file, path, "RAM1");
            QVERIFY(writer.Begin());
            // A3 at 32 kHz, C5 30 cents sharp at 44.1 kHz, and a tone on a drum key.
            const StoredTone tones[] = {{KeyFrequency(57), 32000, 57, 0},
                                        {KeyFrequency(72.3), 44100, 72, -30},
                                        {KeyFrequency(60), 22050, 60, 0}};
            for (const StoredTone& tone : tones) {
                const auto points = Sine(tone.frequency, tone.rate, 1.5);
                QVERIFY(writer.AddSamplePoints(points));
                QVERIFY(writer.EndSample("tone", tone.rate, tone.originalKey, tone.correction));
            }
            writer.AddInstrument("Flute", {{0, 0, 66, -1}, {1, 67, 127, -1}});
            writer.AddInstrument("Kit", {{2, 36, 36, 36}});
            QVERIFY(writer.Finish());
            QVERIFY(file->Commit());
            QVERIFY(run.Finish().isEmpty());
        }
        FluidPlayer player;
        QVERIFY(player.Load(path) >= 0);
        QCOMPARE(player.PresetNames(), (QStringList{"Flute", "Kit"}));
        struct Played {
            int program;
            int key;
            double expectedKey;
        };
        // The drum key plays its tone as recorded, C4, though it is C1.
        const Played notes[] = {{0, 57, 57}, {0, 64, 64}, {0, 72, 72}, {0, 79, 79}, {1, 36, 60}};
        for (const Played& note : notes) {
            const auto rendered = player.Render(note.program, note.key, 0.6);
            const double frequency = ToneFrequency(rendered, FluidPlayer::Rate, 0.05, 0.55);
            QVERIFY2(std::abs(CentsBetween(frequency, KeyFrequency(note.expectedKey))) < 10,
                     qPrintable(QStringLiteral("key %1 sounds at %2 Hz").arg(note.key).arg(frequency)));
        }
        // Keys outside every zone stay silent.
        const auto silent = player.Render(1, 37, 0.2);
        QVERIFY(std::all_of(silent.begin(), silent.end(), [](float point) { return point == 0; }));
    }

    // The presets past 128 go on to the next MIDI bank.
    void NumbersPresetsIntoMidiBanks()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("many.sf2");
        {
            WriteRun run(Durability::Run);
            auto file = run.Create(path);
            QVERIFY(file);
            SoundFontWriter writer(*file, path, "many");
            QVERIFY(writer.Begin());
            QVERIFY(writer.AddSamplePoints(Sine(440, 44100, 0.5)));
            QVERIFY(writer.EndSample("A4", 44100, 69, 0));
            for (int k = 0; k < 130; ++k)
                writer.AddInstrument(QStringLiteral("I%1").arg(k), {{0, 0, 127, -1}});
            QVERIFY(writer.Finish());
            QVERIFY(file->Commit());
        }
        FluidPlayer player;
        QVERIFY(player.Load(path) >= 0);
        QCOMPARE(player.PresetNames().size(), 130);
        const auto rendered = player.Render(1, 69, 0.3, 1);
        QVERIFY(std::abs(CentsBetween(ToneFrequency(rendered, FluidPlayer::Rate, 0.05, 0.25), 440)) < 10);
    }
};

QTEST_GUILESS_MAIN(TestSoundFontWriter)
#include "test_sound_font_writer.moc"
