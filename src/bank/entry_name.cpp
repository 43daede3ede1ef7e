/*
 * Turns the raw name bytes of a directory entry into the text shown for it, one byte to at most
 * one character.
 */
#include "entry_name.h"

namespace {

// Windows-1252's bytes 0x80..0x9F; zeros are its unassigned bytes.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

QChar NameByteToChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && Windows1252High[byte - 0x80] != 0)
        return QChar(Windows1252High[byte - 0x80]);
    // Outside 0x80..0x9F a Windows-1252 byte equals its Unicode code point; unassigned bytes take
    // the same way out.
    return QChar(char16_t(byte));
}

QString CleanEntryName(QByteArrayView nameBytes)
{
    QString name;
    name.reserve(nameBytes.size());
    for (const char raw : nameBytes) {
        // Where char is signed, bytes from 0x80 up are negative and would be dropped as control
        // bytes without this cast.
        const auto byte = static_cast<unsigned char>(raw);
        if (byte == ':' || byte == '/' || byte == '"')
            name += QLatin1Char('_');
        else if (byte > 31)
            name += NameByteToChar(byte);
    }
    // Trimming comes after the control bytes are gone, so spaces in front of trailing zero bytes
    // go too. A name of spaces alone ends up empty.
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name[start] == QLatin1Char(' '))
        ++start;
    while (end > start && name[end - 1] == QLatin1Char(' '))
        --end;
    return name.mid(start, end - start);
}
