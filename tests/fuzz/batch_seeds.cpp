/*
 * Supplies the starting inputs of the batch fuzz test: command lines that export, list, ask for
 * help or misuse the options. Small builders make the banks in memory, and BatchSeeds() pairs
 * them, some cut short, with arguments. Each pair goes through Command() into the bytes that
 * DecodeBatchInput() takes apart again. A command knows these banks only by their place in the
 * list: the first is "banks/fuzz1.pcm", the second "banks/fuzz2.pcm".
 */
#include "fuzz_seeds.h"

#include "bank_builder.h"
#include "batch_input.h"

namespace {

// An argument must not hold a line break, since the encoding gives each argument one line and
// decoding would make two of it.
QByteArray Command(const QStringList& arguments, const QList<QByteArray>& banks = {})
{
    return EncodeBatchInput(arguments, banks);
}

// A bank with odd but complete entries: "Odd" has three data bytes, which is one and a half 16-bit
// values, and the last instrument has an empty name.
QByteArray FuzzedBank()
{
    BankBuilder bank;
    bank.Add("Lead", 3, 44100, BigEndianSamples({1, -1, 2}))
        .Add(BankBuilder::Sample{"Odd", 4, 32000, QByteArray("\x01\x02\x03", 3), std::nullopt})
        .Add("", 9, 8000, BigEndianSamples({7}));
    return bank.Bytes();
}

// Rates neither FLAC nor AIFF holds among others, and names to pick by.
QByteArray SilentBank()
{
    // "Mute" stands here twice with two and three values, so the samples tell the two apart where
    // the name cannot. "007" is a name made of digits, which --only could also take for a
    // position.
    BankBuilder bank;
    bank.Add("Lead", 3, 44100, BigEndianSamples({1, -1, 2}))
        .Add("Mute", 4, 0, BigEndianSamples({5, 6}))
        .Add("007", 5, 1, BigEndianSamples({-32768, 32767}))
        .Add("Top", 6, 65535, QByteArray("\x01\x02\x03", 3))
        .Add("Mute", 7, 0, BigEndianSamples({8, 9, 10}));
    return bank.Bytes();
}

// An instrument whose name holds "%1", at a rate FLAC refuses, so that its
// skip line carries the name as it is.
QByteArray PercentNamedBank()
{
    BankBuilder bank;
    // The refused instrument comes first and one at a common rate follows, so there is a sample to
    // write as well as one to skip. A name with "%1" matters because QString::arg() called on a
    // text that already holds the name would replace the "%1" inside it.
    bank.Add("%1", 2, 0, BigEndianSamples({1, 2})).Add("Lead", 3, 44100, BigEndianSamples({3}));
    return bank.Bytes();
}

}  // namespace

// Keep a command within BatchInputMaxArguments, as decoding drops the arguments after the
// sixteenth.
QList<FuzzSeed> BatchSeeds()
{
    const QByteArray fuzzed = FuzzedBank();
    // Differs from the whole bank only by the five bytes missing at its end, so a seed can hand
    // over both and have them read in one run.
    const QByteArray cut = fuzzed.left(fuzzed.size() - 5);
    const QByteArray silent = SilentBank();
    // Cut inside the data of the last sample, at a rate FLAC refuses.
    const QByteArray silentCut = silent.left(silent.size() - 3);
    // The long folder name is "x/" and 260 letters, 262 bytes in all: more than the 255 bytes
    // common file systems take for one name, yet under the 300 at which decoding cuts an argument,
    // so it arrives whole.
    return {
        {"export-defaults", Command({"banks/RAM1.PCM"})},
        {"export-without-prefixes",
         Command({"--no-sequence", "--no-bank-name", "--output", "out", "banks/RAM1.PCM", "banks/Empty.pcm"})},
        {"export-into-deep-folder", Command({"--output=deep/a/b", "banks/link.pcm", "./banks/RAM1.PCM"})},
        {"export-damaged-and-missing",
         Command({"banks/Cut.pcm", "banks/RAM1.PCM", "banks/missing.pcm", "banks/Folder.pcm", "banks/"})},
        {"export-fuzzed-banks", Command({"--no-sequence", "banks/fuzz1.pcm", "banks/fuzz2.pcm"}, {fuzzed, cut})},
        {"export-into-bank-folder", Command({"--output", "banks", "banks/RAM1.PCM"})},
        {"export-into-a-file", Command({"--output", "banks/RAM1.PCM", "banks/RAM1.PCM"})},
        {"export-into-a-dangling-link", Command({"--output", "banks/gone.pcm", "banks/RAM1.PCM", "banks/gone.pcm"})},
        {"export-into-too-long-name", Command({"--output", "x/" + QString(260, u'n'), "banks/RAM1.PCM"})},
        {"export-same-names-twice", Command({"--no-sequence", "--no-bank-name", "banks/RAM1.PCM", "banks/link.pcm"})},
        {"export-percent-names", Command({"--output", "%1", "banks/%2.pcm", "banks/fuzz1.pcm"}, {fuzzed})},
        {"export-names-led-by-a-colon", Command({"--output", ":out", ":Colon.pcm", "./:Colon.pcm"})},
        {"export-reads-its-own-wave",
         Command({"--output", "banks", "banks/RAM1.PCM", "banks/RAM1.PCM_07_Strings.wav"})},
        {"export-flac", Command({"--format", "flac", "banks/RAM1.PCM", "banks/fuzz1.pcm"}, {silent})},
        {"export-aiff-damaged-and-missing",
         Command(
             {"--format=aiff", "--output", "out", "banks/Cut.pcm", "banks/fuzz1.pcm", "banks/missing.pcm", "banks/"},
             {fuzzed})},
        {"export-flac-refused-rate-in-cut-data", Command({"--format", "flac", "banks/fuzz1.pcm"}, {silentCut})},
        {"finding-skipped-name-holding-percent-one",
         Command({"--format", "flac", "banks/fuzz1.pcm"}, {PercentNamedBank()})},
        {"export-aiff-same-names", Command({"--format", "aiff", "--no-sequence", "banks/fuzz1.pcm"}, {silent})},
        {"export-wav-named-format", Command({"--format", "wav", "--no-bank-name", "banks/fuzz1.pcm"}, {silent})},
        {"export-only-names-and-positions",
         Command({"--only", "Strings", "--only=0", "--only", "007", "banks/RAM1.PCM", "banks/fuzz1.pcm"}, {silent})},
        {"export-only-before-damage", Command({"--only", "0", "banks/Cut.pcm"})},
        {"export-only-past-damage", Command({"--only", "Strings", "banks/Cut.pcm", "banks/RAM1.PCM"})},
        {"export-only-flac",
         Command({"--format", "flac", "--only", "Mute", "--only", "3", "banks/fuzz1.pcm", "banks/link.pcm"}, {silent})},
        {"export-only-matching-nothing",
         Command({"--only", "Nothing", "--only", "Piano 1", "--only", "Nothing", "banks/RAM1.PCM", "banks/Cut.pcm",
                  "banks/missing.pcm", "banks/fuzz1.pcm"},
                 {cut.left(70)})},
        {"export-only-position-past-the-end", Command({"--only", "3", "banks/RAM1.PCM"})},
        {"list", Command({"--list", "banks/RAM1.PCM", "banks/Cut.pcm", "banks/fuzz1.pcm"}, {cut})},
        {"list-names-led-by-a-colon", Command({"--list", ":Colon.pcm", ":missing.pcm"})},
        {"list-with-output", Command({"--list", "--output", "o", "banks/RAM1.PCM"})},
        {"list-pitch",
         Command({"--list", "--pitch", "banks/RAM1.PCM", "banks/fuzz1.pcm", "banks/fuzz2.pcm"}, {fuzzed, cut})},
        {"list-json-pitch",
         Command({"--list", "--json", "--pitch", "banks/Cut.pcm", "banks/missing.pcm", "banks/fuzz1.pcm"},
                 {silentCut})},
        {"help", Command({"--help"})},
        {"help-short-with-bank", Command({"-h", "banks/RAM1.PCM"})},
        {"version", Command({"--version"})},
        {"version-short-with-bank", Command({"-v", "banks/RAM1.PCM"})},
        {"unknown-option", Command({"--bogus", "banks/RAM1.PCM"})},
        {"output-without-folder", Command({"--output"})},
        {"output-taking-an-option", Command({"--output", "--list", "banks/RAM1.PCM"})},
        {"output-twice", Command({"--output", "a", "--output=b", "banks/RAM1.PCM"})},
        {"no-arguments", Command({})},
        {"after-double-dash", Command({"--", "--list", "-"})},
    };
}
