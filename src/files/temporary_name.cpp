/*
 * Makes and recognises the hidden names of files still being written. Both functions build on the
 * same constants, so changing one also stops leftovers with the old form from being recognised.
 */
#include "files/temporary_name.h"

#include <QRandomGenerator>

namespace {

constexpr QByteArrayView Prefix = ".veltrane-";
constexpr QByteArrayView Suffix = ".part";
constexpr int RandomLength = 12;
constexpr QByteArrayView Alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

QByteArray TemporaryName()
{
    QByteArray name(Prefix.data(), Prefix.size());
    for (int i = 0; i < RandomLength; ++i)
        name.append(Alphabet[QRandomGenerator::global()->bounded(int(Alphabet.size()))]);
    return name.append(Suffix.data(), Suffix.size());
}

bool IsTemporaryName(const QByteArray& name)
{
    // The length, 10 + 12 + 5 = 27, is checked first, so the slice below stays within the name.
    if (name.size() != Prefix.size() + RandomLength + Suffix.size() || !name.startsWith(Prefix)
        || !name.endsWith(Suffix))
        return false;
    const QByteArrayView random = QByteArrayView(name).sliced(Prefix.size(), RandomLength);
    for (const char c : random)
        if (!Alphabet.contains(c))
            return false;
    return true;
}
