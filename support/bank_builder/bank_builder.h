#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

// Builds bank files byte by byte for tests: chosen names, sequence numbers,
// rates and data, and any field overridden to make a damaged bank.
class BankBuilder {
public:
    struct Sample {
        QByteArray name;  // up to 16 raw bytes, padded with spaces
        int sequence = 0;
        int rate = 44100;
        QByteArray data;                            // big-endian 16-bit samples as stored in the bank
        std::optional<std::uint32_t> recordLength;  // default: data size + 34
    };

    BankBuilder& Add(const QByteArray& name, int sequence = 0, int rate = 44100, const QByteArray& data = {});
    BankBuilder& Add(const Sample& sample);
    // Overrides the directory length field (default: 24 per sample).
    BankBuilder& DirectoryLength(int length);
    // Sets the raw 16-bit directory length field, high bit and all.
    BankBuilder& RawDirectoryLengthField(std::uint16_t field);
    // Overrides the record length of sample `index`.
    BankBuilder& RecordLength(int index, std::uint32_t length);
    // Overrides the length field at offset 4 (default: file size - 8).
    BankBuilder& SizeField(std::uint32_t field);

    QByteArray Bytes() const;
    // Writes the bank, cut after `keepBytes` bytes when that is not negative,
    // and returns the file's path.
    QString Write(const QString& folder, const QString& fileName, qint64 keepBytes = -1) const;

    // Offsets of the regions inside Bytes(), for cutting a bank at a boundary.
    qint64 DirectoryStart() const { return 36; }
    qint64 RecordStart(int index) const;
    qint64 DataStart(int index) const { return RecordStart(index) + 42; }

private:
    int EntriesWritten() const;

    QList<Sample> samples;
    std::optional<int> directoryLength;
    std::optional<std::uint16_t> rawDirectoryField;
    std::optional<std::uint32_t> sizeField;
};

// Big-endian bytes of 16-bit samples, as banks store them.
QByteArray BigEndianSamples(std::initializer_list<std::int16_t> samples);
// `count` samples of a sine at `frequency` Hz sampled at `rate`, big-endian.
QByteArray SineSamples(int count, double frequency = 440.0, int rate = 44100);
