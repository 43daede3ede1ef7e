#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

// A command line of veltrane-extract and the fuzzed banks it may name,
// carved from one fuzz input: parts (see fuzz_input.h), first the
// arguments one a line, then the bytes of the banks "banks/fuzz1.pcm" to
// "banks/fuzz4.pcm" in the work folder.
//
// The command runs in a private work folder and nothing it is given may
// lead out of it: a leading "/" of an argument, or of its value after "=",
// is dropped, ".." becomes "__" and a NUL becomes "_" (no process gets a
// NUL in its arguments).
struct BatchInput {
    QStringList arguments;  // without the program's name
    QList<QByteArray> banks;
};

inline constexpr int BatchInputMaxArguments = 16;
inline constexpr int BatchInputMaxBanks = 4;

BatchInput DecodeBatchInput(QByteArrayView input);
QByteArray EncodeBatchInput(const QStringList& arguments, const QList<QByteArray>& banks);
