/*
 * Builds small banks of sines, made tones and noise, extracts them as SFZ instruments or as a
 * SoundFont, and judges the result by what a reader or player makes of it. SFZ text is read back
 * and its WAV files decoded with libsndfile, while SoundFonts are loaded into FluidSynth and the
 * pitch of the rendered sound is measured. A test first writes its bank into pcmFolder and then
 * calls Extract, which leaves files under output and the notifications in notified. Besides whole
 * banks, the tests cover a cut one, unplayable samples, failing writes, a link in the way and a
 * picked set of entries.
 */
#include "bank_builder.h"
#include "export/sampler_extraction.h"
#include "faulty_file_system.h"
#include "files/write_run.h"
#include "fluid_render.h"
#include "pitch/pitch_analysis.h"
#include "sfz_reading.h"
#include "sound_decoding.h"
#include "tone_frequency.h"
#include "tone_maker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

// A loud burst of noise fading out, as a drum's hit is: no pitch in it.
QByteArray Noise(int count)
{
    QByteArray bytes;
    // The fixed start makes each call repeat the same sequence, so a failing test fails the same
    // way again. The unsigned arithmetic wraps around by definition.
    std::uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        state = state * 1664525u + 1013904223u;
        // Falls in a straight line: with 8000 points it is 1 at the first, 0.5 at point 4000 and
        // almost 0 at the last.
        const double fade = 1.0 - double(k) / count;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after few steps. The factor 0.8 keeps the loudest point near 26214, inside 16 bits.
        const auto point = std::int16_t(double(std::int16_t(state >> 16)) * 0.8 * fade);
        // High byte first, as the bank stores its samples: -2 is 0xFFFE and goes in as FF FE.
        bytes.append(char(std::uint16_t(point) >> 8)).append(char(point & 0xFF));
    }
    return bytes;
}

// The key may be fractional, a hundredth being one cent: 55.2 is key 55 played 20 cents sharp.
// Half a second at 32000 Hz makes 16000 points.
QByteArray Tone(double key, int rate, double seconds = 0.5)
{
    return SineSamples(int(rate * seconds), KeyFrequency(key), rate);
}

// Piano C3, G3 20 cents sharp and C4 (twice), each at its own rate, and
// two drum hits between them; C3 is long enough to be written as it is
// read, the others are held until their pitch is known.
BankBuilder MixedBank()
{
    BankBuilder bank;
    bank.Add("Piano C3", 1, 44100, Tone(48, 44100, 1.5));
    bank.Add("Kick1", 2, 32000, Noise(8000));
    bank.Add("Piano G3", 3, 32000, Tone(55.2, 32000));
    bank.Add("Kick2", 4, 32000, Noise(6000));
    bank.Add("Piano C4", 5, 22050, Tone(60, 22050));
    // A twin in both name and sound, so that the file name and the key clash at once; the SFZ test
    // expects a file with "(2)" for it that plays no key.
    bank.Add("Piano C4", 6, 22050, Tone(60, 22050));
    return bank;
}

// The MIDI note and the fraction of a semitone above it of a WAV file's
// `smpl` chunk; -1 without one.
std::pair<int, double> SampleChunkRoot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {-1, 0};
    const QByteArray bytes = file.readAll();
    const auto at = bytes.indexOf("smpl");
    // The 8 bytes are the chunk's name and size, the 36 its nine fixed 32-bit fields; a file that
    // ends before them counts as having no chunk.
    if (at < 0 || at + 8 + 36 > bytes.size())
        return {-1, 0};
    const auto field = [&](int k) { return qFromLittleEndian<std::uint32_t>(bytes.constData() + at + 8 + 4 * k); };
    // Field 3 is the MIDI note, field 4 the part of a semitone above it in units of 1/2^32: 20
    // cents are stored as about 858993459, which gives 0.2 here.
    return {int(field(3)), field(4) / 4294967296.0};
}

}  // namespace

// Qt Test calls init before each test function and each row of its data, so no test sees the files
// or the counters of another.
class TestSamplerExtraction : public QObject {
    Q_OBJECT

private:
    // Optional so that init can replace it: emplace destroys the folder of the test before, with
    // its files, and makes a new one.
    std::optional<QTemporaryDir> root;
    QString pcmFolder;
    QString output;
    // Sum of samplesStarted over the Extract calls since init.
    std::int32_t progressDone = 0;
    QList<int> notified;  // each notification's k

    // Makes one extraction a complete write run of its own. The tests of failing writes pass a
    // FaultyFileSystem, the others write through the system's files.
    ExtractionResult Extract(const QString& bankText, SamplerScope scope, FileSystem& files = SystemFiles())
    {
        WriteRun run(Durability::Run, files);
        ExtractionResult result = ExtractPcmToSampler(pcmFolder, bankText, output, run, scope,
                                                      [this](const QString&, int k, int) { notified.append(k); });
        progressDone += result.samplesStarted;
        // A failed flush only warns and leaves the result as it is, so a test still judges what
        // the extraction itself reported.
        if (!run.Finish().isEmpty())
            qWarning("the run's flush failed");
        return result;
    }

private slots:
    void init()
    {
        root.emplace();
        pcmFolder = root->filePath("banks");
        output = root->filePath("wav");
        // Only the bank's folder is made; the output folder is left for the extraction to create.
        QDir().mkpath(pcmFolder);
        progressDone = 0;
        notified.clear();
    }

    // Each instrument's .sfz maps every key once to samples that exist and
    // decode as the bank's own, with the root and tuning measured, and the
    // WAV files tell samplers their roots too.
    void WritesSfzInstruments()
    {
        const BankBuilder bank = MixedBank();
        bank.Write(pcmFolder, "RAM1.PCM");
        // The scope holds the format, the picked entries, with nullopt for the whole bank, and
        // whether they are to make a single instrument whatever their names.
        const ExtractionResult result = Extract("RAM1.PCM", {SampleFormat::Sfz, std::nullopt, false});
        QVERIFY2(!result.failure, qPrintable(result.failure ? result.failure->text() : QString()));
        QVERIFY(result.skipped.isEmpty());
        const QString folder = SfzFolder(output, "RAM1.PCM");
        // Six WAV files, the twin's among them, and one .sfz for each of the two instruments make
        // the eight files counted below.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Kick.sfz", "Kick1.wav", "Kick2.wav", "Piano C3.wav", "Piano C4 (2).wav", "Piano C4.wav",
                              "Piano G3.wav", "Piano.sfz"}));
        QCOMPARE(result.filesWritten, 8);
        QCOMPARE(result.written.size(), 8);
        QVERIFY(result.written.contains(QDir(folder).filePath("Piano.sfz")));
        QCOMPARE(SfzProblems(folder), QStringList());
        QCOMPARE(progressDone, 6);
        // The twin is notified like the others, although it ends up on no key.
        QCOMPARE(notified, (QList<int>{1, 2, 3, 4, 5, 6}));

        // Listed as the regions are expected, from the lowest root up, with C4 once since its twin
        // has no region; centers and rates below follow the same order.
        const QByteArray samples[] = {Tone(48, 44100, 1.5), Tone(55.2, 32000), Tone(60, 22050)};
        const auto piano = ReadSfzRegions(QDir(folder).filePath("Piano.sfz"));
        QCOMPARE(piano.size(), 3);
        // One region on each of the 128 keys means neither a gap nor an overlap.
        QCOMPARE(RegionsOfEachKey(piano), QList<int>(128, 1));
        const int centers[] = {48, 55, 60};
        const int rates[] = {44100, 32000, 22050};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(piano[k]["pitch_keycenter"].toInt(), centers[k]);
            const DecodedSound decoded = DecodeWithLibsndfile(QDir(folder).filePath(piano[k]["sample"]));
            QVERIFY2(decoded.failure.isEmpty(), qPrintable(decoded.failure));
            QCOMPARE(decoded.rate, rates[k]);
            QCOMPARE(decoded.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            // Compared in the bank's byte order, so the samples must have come through the WAV
            // file bit for bit.
            QVERIFY(decoded.bigEndianSamples == samples[k]);
        }
        QCOMPARE(piano[1]["sample"], "Piano G3.wav");
        // The sample sounds 20 cents above key 55, so a player has to lower it: tune is about -20,
        // and adding 20 leaves the error, at most 3 cents.
        QVERIFY(std::abs(piano[1]["tune"].toInt() + 20) <= 3);
        QVERIFY(std::abs(piano[0]["tune"].toInt()) <= 3);
        const auto [note, fraction] = SampleChunkRoot(QDir(folder).filePath("Piano G3.wav"));
        QCOMPARE(note, 55);
        // The same 20 cents with the opposite sign: the chunk tells how far the sound lies above
        // its note, not how to correct it.
        QVERIFY(std::abs(fraction - 0.2) < 0.04);
        QFile text(QDir(folder).filePath("Piano.sfz"));
        QVERIFY(text.open(QIODevice::ReadOnly));
        // The twin's file is kept, and the .sfz names it only in a comment.
        QVERIFY(text.readAll().contains("// Piano C4 (2).wav plays no key"));

        const auto kit = ReadSfzRegions(QDir(folder).filePath("Kick.sfz"));
        QCOMPARE(kit.size(), 2);
        // Each drum has a single key, from 36 up, which is also its center, so it is played at its
        // own pitch and never stretched over its neighbours.
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(kit[k]["lokey"].toInt(), 36 + k);
            QCOMPARE(kit[k]["hikey"].toInt(), 36 + k);
            QCOMPARE(kit[k]["pitch_keycenter"].toInt(), 36 + k);
            QVERIFY(QFile::exists(QDir(folder).filePath(kit[k]["sample"])));
        }
        // Two keys with one region each and 126 with none, unlike the piano, which fills the whole
        // keyboard.
        QCOMPARE(RegionsOfEachKey(kit).count(1), 2);
        QCOMPARE(RegionsOfEachKey(kit).count(0), 126);
    }

    // FluidSynth loads the bank's one SoundFont, a preset per instrument,
    // and plays each root and the fifth above it in tune.
    void WritesASoundFontThatPlaysInTune()
    {
        MixedBank().Write(pcmFolder, "RAM1.PCM");
        const ExtractionResult result = Extract("RAM1.PCM", {SampleFormat::Sf2, std::nullopt, false});
        QVERIFY2(!result.failure, qPrintable(result.failure ? result.failure->text() : QString()));
        QCOMPARE(result.filesWritten, 1);
        // Subfolders are listed too, so a folder of WAV files left beside the SoundFont would fail
        // here.
        QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"RAM1.PCM.sf2"});
        FluidPlayer player;
        QVERIFY(player.Load(SoundFontPath(output, "RAM1.PCM")) >= 0);
        // The presets stand in the order in which their first samples come in the bank, not by the
        // alphabet; Render is given 0 for the piano and 1 for the kit on that ground.
        QCOMPARE(player.PresetNames(), (QStringList{"Piano", "Kick"}));
        // Keys 62 and 67 lie above the highest root and can only be reached by transposing a
        // sample; 48 + 7 is 55 again, the root of G3.
        for (const int key : {48, 55, 60, 55 + 7, 48 + 7, 60 + 7}) {
            const auto rendered = player.Render(0, key, 0.3);
            // Measures from 0.03 to 0.28 s of the 0.3 s rendered, which keeps the onset and the
            // very end out of the result.
            const double frequency = ToneFrequency(rendered, FluidPlayer::Rate, 0.03, 0.28);
            // The limit of 10 cents is below the 20 by which G3 is sharp, so a SoundFont without
            // its tuning would fail on key 55.
            QVERIFY2(std::abs(CentsBetween(frequency, KeyFrequency(key))) < 10,
                     qPrintable(QStringLiteral("key %1 sounds at %2 Hz").arg(key).arg(frequency)));
        }
        const auto loudest = [](const std::vector<float>& points) {
            float most = 0;
            for (const float point : points)
                most = std::max(most, std::abs(point));
            return most;
        };
        QVERIFY(loudest(player.Render(1, 36, 0.1)) > 0.01);
        QVERIFY(loudest(player.Render(1, 37, 0.1)) > 0.01);
        // Exactly zero, since no drum sits on key 38: a kit whose last drum spread upwards would
        // sound here.
        QCOMPARE(loudest(player.Render(1, 38, 0.1)), 0.0f);
    }

    // Harmonic tones of every kind the pitch analysis is tried on land on
    // the keys it measures over their whole length, though the export
    // measures only their first half second, and cover every key once.
    void MapsMadeTonesOnTheirMeasuredKeys()
    {
        const std::vector<MadeSound> tones = MakeTones(24, 2405);
        BankBuilder bank;
        for (std::size_t k = 0; k < tones.size(); ++k) {
            QByteArray data;
            for (const std::int16_t point : tones[k].samples)
                data.append(char(std::uint16_t(point) >> 8)).append(char(point & 0xFF));
            // The names differ only in their number, counted from 1, so the tones gather in one
            // instrument, Synth.sfz, and the file of tone k is "Synth k+1.wav".
            bank.Add("Synth " + QByteArray::number(qsizetype(k + 1)), int(k), tones[k].rate, data);
        }
        bank.Write(pcmFolder, "RAM1.PCM");
        QVERIFY(!Extract("RAM1.PCM", {SampleFormat::Sfz, std::nullopt, false}).failure);
        QCOMPARE(SfzProblems(SfzFolder(output, "RAM1.PCM")), QStringList());
        const auto regions = ReadSfzRegions(QDir(SfzFolder(output, "RAM1.PCM")).filePath("Synth.sfz"));
        // Holds only files that have a region, so a tone missing here is one that plays no key.
        QHash<QString, int> centers;
        for (const SfzOpcodes& region : regions)
            centers[region["sample"]] = region["pitch_keycenter"].toInt();
        int checked = 0;
        for (std::size_t k = 0; k < tones.size(); ++k) {
            // Measured on the samples as made, not on the exported file, and over their whole
            // length, to compare with what the export settled on.
            const auto whole = AnalysePitch(tones[k].samples, tones[k].rate);
            const QString file = QStringLiteral("Synth %1.wav").arg(k + 1);
            // A tone on a key an earlier one took plays none.
            if (!whole || !centers.contains(file))
                continue;
            QVERIFY2(centers[file] == whole->note,
                     qPrintable(QStringLiteral("%1 (%2) is on %3, measured %4")
                                    .arg(file, QString::fromStdString(tones[k].description))
                                    .arg(centers[file])
                                    .arg(whole->note)));
            ++checked;
        }
        // The loop skips tones without a measured pitch or without a key; asking for 16 of the 24
        // keeps the test from passing on next to nothing.
        QVERIFY2(checked >= 16, qPrintable(QString::number(checked)));
    }

    // A bank cut inside a sample still gives the instruments it holds whole,
    // one begun before them included, and names the others.
    void ExportsTheWholeInstrumentsOfADamagedBank_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::newRow("SFZ") << SampleFormat::Sfz;
        QTest::newRow("SF2") << SampleFormat::Sf2;
    }

    void ExportsTheWholeInstrumentsOfADamagedBank()
    {
        QFETCH(SampleFormat, format);
        BankBuilder bank;
        bank.Add("Strings 1", 0, 32000, Tone(60, 32000));
        bank.Add("Flute C5", 1, 32000, Tone(72, 32000));
        bank.Add("Flute C6", 2, 32000, Tone(84, 32000));
        bank.Add("Strings 2", 3, 32000, Tone(67, 32000));
        // Cut 100 bytes, or 50 points, into the data of the fourth entry: the first three are
        // whole and "Strings 2" is not. "Strings 1" is whole too, but its instrument needs both.
        bank.Write(pcmFolder, "RAM2.PCM", bank.DataStart(3) + 100);
        const ExtractionResult result = Extract("RAM2.PCM", {format, std::nullopt, false});
        // The damage is reported as a failure even though the whole instrument is written, so a
        // failure does not mean an empty output.
        QVERIFY(result.failure);
        QVERIFY2(result.failure->text().contains("RAM2.PCM"), qPrintable(result.failure->text()));
        QCOMPARE(result.skipped.size(), 1);
        QVERIFY2(result.skipped[0].what.startsWith("the instrument \"Strings\" is not written"),
                 qPrintable(result.skipped[0].text()));
        // Both formats must give the flute and not the strings: as files that exist or are absent
        // for SFZ, as preset names for the SoundFont.
        if (format == SampleFormat::Sfz) {
            const QString folder = SfzFolder(output, "RAM2.PCM");
            QVERIFY(QFile::exists(QDir(folder).filePath("Flute.sfz")));
            QVERIFY(!QFile::exists(QDir(folder).filePath("Strings.sfz")));
            QCOMPARE(SfzProblems(folder), QStringList());
        } else {
            FluidPlayer player;
            QVERIFY(player.Load(SoundFontPath(output, "RAM2.PCM")) >= 0);
            QCOMPARE(player.PresetNames(), QStringList{"Flute"});
            // Key 79 is no root, lying 7 semitones above 72 and 5 below 84, so the sound comes
            // from a transposed sample and its tuning is tested as well.
            const auto rendered = player.Render(0, 79, 0.3);
            QVERIFY(std::abs(CentsBetween(ToneFrequency(rendered, FluidPlayer::Rate, 0.03, 0.28), KeyFrequency(79)))
                    < 10);
        }
    }

    // A sample a SoundFont cannot play (0 Hz, no sound) is named and left
    // out, and the drums after it move up a key.
    void LeavesUnplayableSamplesOutOfASoundFont()
    {
        BankBuilder bank;
        bank.Add("Kick1", 0, 32000, Noise(4000));
        // A rate of 0 here and no data in the next entry are two separate reasons to be left out,
        // each with its own message.
        bank.Add("Kick2", 1, 0, Noise(4000));
        bank.Add("Kick3", 2, 32000, QByteArray());
        bank.Add("Kick4", 3, 32000, Noise(3000));
        bank.Write(pcmFolder, "RAM1.PCM");
        const ExtractionResult result = Extract("RAM1.PCM", {SampleFormat::Sf2, std::nullopt, false});
        // Samples left out are told in skipped and are no failure, and the SoundFont is still
        // written.
        QVERIFY(!result.failure);
        QCOMPARE(result.filesWritten, 1);
        QCOMPARE(result.skipped.size(), 2);
        QCOMPARE(result.skipped[0].what, "\"Kick2\" is left out: a SoundFont cannot hold a sample rate of 0 Hz");
        QCOMPARE(result.skipped[1].what, "\"Kick3\" is left out: a SoundFont cannot hold a sample without sound");
        FluidPlayer player;
        QVERIFY(player.Load(SoundFontPath(output, "RAM1.PCM")) >= 0);
        const auto loudest = [](const std::vector<float>& points) {
            float most = 0;
            for (const float point : points)
                most = std::max(most, std::abs(point));
            return most;
        };
        QVERIFY(loudest(player.Render(0, 36, 0.05)) > 0.01);
        // "Kick4" sounds on 37, next to "Kick1"; had the two left out kept their keys, it would be
        // on 39 and this key silent.
        QVERIFY(loudest(player.Render(0, 37, 0.05)) > 0.01);
        QCOMPARE(loudest(player.Render(0, 38, 0.05)), 0.0f);
    }

    // A write that fails anywhere leaves no partial file and no temporary
    // one: the SoundFont is whole or absent, and every .sfz there is
    // refers to files that are there, whole.
    void LeavesWholeFilesWhereverAWriteFails_data()
    {
        QTest::addColumn<SampleFormat>("format");
        QTest::newRow("SFZ") << SampleFormat::Sfz;
        QTest::newRow("SF2") << SampleFormat::Sf2;
    }

    void LeavesWholeFilesWhereverAWriteFails()
    {
        QFETCH(SampleFormat, format);
        MixedBank().Write(pcmFolder, "RAM1.PCM");
        // A first run without faults counts the writes, and each is then made to fail in a run of
        // its own.
        FaultyFileSystem counting;
        QVERIFY(!Extract("RAM1.PCM", {format, std::nullopt, false}, counting).failure);
        const int writes = counting.Calls(FileOperation::Write);
        // Makes sure there are several places to fail, as a loop over no writes would pass without
        // testing anything.
        QVERIFY(writes > 3);
        for (int call = 1; call <= writes; ++call) {
            // Emptied each time, so whatever is found below was left by this run and not by an
            // earlier one.
            QDir(output).removeRecursively();
            // A new file system for each round starts its count of calls from the beginning, so
            // that the given call is the one meant.
            FaultyFileSystem faulty;
            faulty.Fail(FileOperation::Write, ENOSPC, call);
            const ExtractionResult result = Extract("RAM1.PCM", {format, std::nullopt, false}, faulty);
            QVERIFY2(result.failure && result.failure->what.contains("disk is full"),
                     qPrintable(QString::number(call)));
            if (format == SampleFormat::Sf2) {
                // Nothing at all may remain, since the one file cannot be whole after a failed
                // write; hidden names are listed because a temporary file may have one.
                QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
                continue;
            }
            const QString folder = SfzFolder(output, "RAM1.PCM");
            const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& name : left)
                QVERIFY2(!name.startsWith('.'), qPrintable(name));
            // A run stopped before its first .sfz may leave whole WAV files alone, and then there
            // is no instrument to check.
            if (!left.filter(".sfz").isEmpty())
                QCOMPARE(SfzProblems(folder), QStringList());
            // The result has to agree with the folder: the file whose write failed is not counted,
            // and those finished before it are.
            QCOMPARE(result.filesWritten, left.size());
            QCOMPARE(result.written.size(), left.size());
        }
    }

    // A link standing at the SoundFont's name is replaced, never written through.
    void ReplacesALinkAtTheSoundFontsName()
    {
        MixedBank().Write(pcmFolder, "RAM1.PCM");
        // The extraction would make this folder itself, but the link has to stand in it
        // beforehand.
        QDir().mkpath(output);
        const QString target = root->filePath("keep.txt");
        QFile keep(target);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        QVERIFY(QFile::link(target, SoundFontPath(output, "RAM1.PCM")));
        QVERIFY(!Extract("RAM1.PCM", {SampleFormat::Sf2, std::nullopt, false}).failure);
        QVERIFY(!QFileInfo(SoundFontPath(output, "RAM1.PCM")).isSymLink());
        // Read by the target's own path: had the SoundFont been written through the link, its
        // bytes would be here instead of "keep".
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));
        FluidPlayer player;
        QVERIFY(player.Load(SoundFontPath(output, "RAM1.PCM")) >= 0);
    }

    // Picked entries of any names make one instrument; the others are read past.
    void MakesOneInstrumentOfPickedEntries()
    {
        BankBuilder bank;
        bank.Add("Flute A4", 0, 32000, Tone(69, 32000));
        bank.Add("Oboe 2", 1, 32000, Tone(64, 32000));
        bank.Add("Horn", 2, 32000, Tone(74, 32000));
        bank.Write(pcmFolder, "RAM1.PCM");
        // Picks the first and third entries by their index from 0. "Horn" shares no name with
        // "Flute A4", so only the last argument brings them together.
        const ExtractionResult result = Extract("RAM1.PCM", {SampleFormat::Sfz, QSet<EntryIndex>{0, 2}, true});
        QVERIFY(!result.failure);
        const QString folder = SfzFolder(output, "RAM1.PCM");
        // The instrument is named after its first picked entry without the note, and "Oboe 2"
        // leaves no file.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Flute A4.wav", "Flute.sfz", "Horn.wav"}));
        QCOMPARE(SfzProblems(folder), QStringList());
        const auto regions = ReadSfzRegions(QDir(folder).filePath("Flute.sfz"));
        QCOMPARE(regions.size(), 2);
        QCOMPARE(regions[0]["pitch_keycenter"].toInt(), 69);
        QCOMPARE(regions[1]["pitch_keycenter"].toInt(), 74);
        // The keys between two roots are shared at the middle: (69 + 74) / 2 is 71.5, so 70 and 71
        // go with the flute and 72 and 73 with the horn.
        QCOMPARE(regions[1]["lokey"].toInt(), 72);
        // The notifications count the picked entries, 1 and 2, not their places in the bank.
        QCOMPARE(notified, (QList<int>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestSamplerExtraction)
#include "test_sampler_extraction.moc"
