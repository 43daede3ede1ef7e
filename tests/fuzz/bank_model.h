#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

// A bank worked out straight from its bytes, with none of the program's
// readers in between, so the fuzzing checks have something of their own to
// hold the program's results against.
struct ModelEntry {
    QByteArray nameBytes;  // the 16 raw name bytes
    int sequence = 0;
};

struct ModelRecord {
    qsizetype dataStart = 0;      // offset of the first data byte
    std::int32_t dataLength = 0;  // record length - 34, negative when shorter
    int rate = 0;

    // The data bytes the record consumes: none for a negative length.
    qsizetype Consumed() const { return dataLength > 0 ? dataLength : 0; }
};

struct BankModel {
    // Nothing when the 36 header bytes are missing or the directory length
    // has its high bit set; the bank is then unreadable from the start.
    std::optional<std::uint64_t> fileSize;
    qsizetype length = 0;  // the bytes the file holds
    int entryCount = 0;
    QList<ModelEntry> entries;   // the entries wholly inside the bytes
    QList<ModelRecord> records;  // the leading records wholly inside the bytes

    bool HeaderRead() const { return fileSize.has_value(); }
    bool DirectoryWhole() const { return HeaderRead() && entries.size() == entryCount; }
    bool RecordsWhole() const { return DirectoryWhole() && records.size() == entryCount; }
    // A whole directory in fewer bytes than the header gives.
    bool CutShort() const { return DirectoryWhole() && std::uint64_t(length) < *fileSize; }
};

BankModel ModelBank(QByteArrayView bytes);

// The WAV file a record of `bytes` turns into: the canonical 44-byte mono
// 16-bit header, then the data with each byte pair swapped; an unpaired
// last byte is left out, and the header counts only what is written.
QByteArray ModelWave(QByteArrayView bytes, const ModelRecord& record);
