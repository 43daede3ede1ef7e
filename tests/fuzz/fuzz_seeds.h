#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One bank of the seed corpus: its file name in tests/fuzz/corpus and its bytes.
struct FuzzSeed {
    QString name;
    QByteArray bytes;
};

// Small banks of every shape the reader knows, whole, damaged and cut short,
// built with the test bank builder; the fuzzer starts from these.
QList<FuzzSeed> FuzzSeeds();
