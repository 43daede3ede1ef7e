/*
 * Builds the starting inputs of the folder fuzzer: banks made with BankBuilder, wrapped as folder
 * entries and joined behind an actions part. Folder does the encoding in the layout
 * DecodeFolderInput reads, so the order of entries matters: a link takes the last plain file
 * before it as its target. Named and ManyEntries supply banks.
 */
#include "fuzz_seeds.h"

#include "bank_builder.h"
#include "folder_input.h"
#include "fuzz_input.h"

namespace {

using Search = FolderInput::Search;

QByteArray Folder(std::uint8_t rows, Search search, const QByteArray& searchBytes,
                  const QList<std::pair<QString, QByteArray>>& entries)
{
    QList<QByteArray> parts{EncodeFolderActions(rows, search, searchBytes)};
    for (const auto& [name, bytes] : entries)
        parts.append(EncodeFolderEntry(name, bytes));
    return JoinFuzzInput(parts);
}

BankBuilder Named(std::initializer_list<const char*> names)
{
    BankBuilder bank;
    int sequence = 0;
    for (const char* name : names) {
        // Each entry's one sample is its own number, so no two entries hold the same sound.
        bank.Add(name, sequence, 22050, BigEndianSamples({short(sequence)}));
        ++sequence;
    }
    return bank;
}

// The number wraps after 255, so among 300 entries "Drum 256" has number 0 again, as "Drum 0" has.
QByteArray ManyEntries(int count)
{
    BankBuilder bank;
    for (int k = 0; k < count; ++k)
        bank.Add(QByteArray("Drum ") + QByteArray::number(k), k % 256);
    return bank.Bytes();
}

}  // namespace

QList<FuzzSeed> FolderSeeds()
{
    const QByteArray three = Named({"Piano 1", "Strings", "Brass"}).Bytes();
    const BankBuilder cutBank = Named({"Kept", "Cut off", "Never"});
    // Keeps the first 24 bytes of the directory and 10 more, so the cut falls inside the entry of
    // "Cut off".
    const QByteArray cut = cutBank.Bytes().left(cutBank.DirectoryStart() + 24 + 10);
    BankBuilder odd;
    // The length is given because the name holds a NUL, where a plain C string would end.
    odd.Add(QByteArray("Ctl\x01Name\x00X", 10)).Add("\x80\x81\x9F\xC4\xFF high").Add("A/B:C\"D").Add("  Pad  ");
    return {
        {"one-bank", Folder(0x01, Search::Typed, "Piano", {{"RAM1.PCM", three}})},
        {"two-banks-same-names",
         Folder(0x03, Search::FromName, QByteArray("\x01\x02\x03", 3),
                {{"A.pcm", Named({"Same", "Other"}).Bytes()}, {"B.pcm", Named({"Same", "Other"}).Bytes()}})},
        {"damaged-and-whole",
         Folder(0xFF, Search::Spaces, "   ",
                {{"Cut.pcm", cut},
                 {"Whole.pcm", three},
                 {"Headless.pcm", three.left(20)},
                 {"High.pcm", BankBuilder(Named({"X"})).RawDirectoryLengthField(0x8018).Bytes()}})},
        {"entry-kinds",
         Folder(0x3F, Search::Typed, "r",
                {{"#Folder.pcm", {}},
                 {"Real.pcm", three},
                 {"@Link.pcm", {}},
                 {"!Dangling.pcm", {}},
                 {"notes.txt", three},
                 {"UPPER.PCM", Named({"Upper"}).Bytes()},
                 {"|Pipe.pcm", {}}})},
        {"natural-order",
         Folder(0x0A, Search::FromName, QByteArray("\x02\x00\x04", 3),
                {{"RAM10.pcm", Named({"Ten"}).Bytes()},
                 {"RAM2.pcm", Named({"Two"}).Bytes()},
                 {"ram1.pcm", Named({"one"}).Bytes()},
                 {"Ram1.pcm", Named({"One"}).Bytes()}})},
        {"names-led-by-a-colon",
         Folder(0x03, Search::Typed, "Piano",
                {{":RAM1.PCM", three}, {":", three}, {"@:Link.pcm", {}}, {"#:Folder.pcm", {}}})},
        {"empty-folder", Folder(0x01, Search::Typed, "x", {})},
        {"odd-names", Folder(0x01, Search::Typed, "_B_C", {{"Odd.pcm", odd.Bytes()}})},
        {"odd-names-high-bytes", Folder(0x01, Search::Typed, "\xE2\x82\xAC\xC2\x81", {{"Odd.pcm", odd.Bytes()}})},
        {"no-directory",
         Folder(0x03, Search::Typed, " 1", {{"Zero.pcm", BankBuilder().Bytes()}, {"Empty.pcm", QByteArray()}})},
        {"unnamed-parts",
         JoinFuzzInput({EncodeFolderActions(0x07, Search::Typed, "S"), three, Named({"Solo"}).Bytes()})},
        {"many-entries", Folder(0x01, Search::Typed, "1", {{"Drums.pcm", ManyEntries(300)}})},
    };
}
