#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One input of a seed corpus: its file name in tests/fuzz/corpus/<target>
// and its bytes.
struct FuzzSeed {
    QString name;
    QByteArray bytes;
};

// Small banks of every shape the reader knows, whole, damaged and cut short,
// built with the test bank builder; the bank fuzzer starts from these.
QList<FuzzSeed> FuzzSeeds();

// Folders of banks of every kind the scan meets (whole, damaged, links,
// folders and other files named like banks, names that sort alike) with a
// selection and a search; the folder fuzzer starts from these.
QList<FuzzSeed> FolderSeeds();

// Command lines of veltrane-extract, right and wrong, over the work
// folder's banks and fuzzed ones; the command-line fuzzer starts from these.
QList<FuzzSeed> BatchSeeds();

// The seed corpora by the name of their fuzz target.
struct SeedCorpus {
    QString target;
    QList<FuzzSeed> seeds;
};
QList<SeedCorpus> SeedCorpora();
