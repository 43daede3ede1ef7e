#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

// The differences between the entries of `folder` (hidden ones, links and
// folders included) and `expected`, file name to contents.
QStringList CompareFolder(const QString& folder, const QMap<QString, QByteArray>& expected);

// The little-endian 32-bit field at `at` of a WAV file's bytes.
std::uint32_t LittleEndianField(const QByteArray& bytes, int at);
