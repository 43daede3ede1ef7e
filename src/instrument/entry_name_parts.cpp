#include "instrument/entry_name_parts.h"

#include <QRegularExpression>

namespace {

bool IsSeparator(QChar c)
{
    return c == u' ' || c == u'_' || c == u'-';
}

QString WithoutTrailingSeparators(QString stem)
{
    while (!stem.isEmpty() && IsSeparator(stem.back()))
        stem.chop(1);
    return stem;
}

// A note name at the end of a name: letter, accidental, octave.
const QRegularExpression& TrailingNote()
{
    static const QRegularExpression pattern(QStringLiteral("([A-Ga-g])(#|b|s)?(-1|[0-9])$"));
    return pattern;
}

const QRegularExpression& TrailingNumber()
{
    static const QRegularExpression pattern(QStringLiteral("[0-9]+$"));
    return pattern;
}

// The stem before an ending that starts at `start`, when what stands
// before it lets it be one.
std::optional<QString> StemBeforeNote(const QString& name, qsizetype start)
{
    if (start == 0)
        return QString();
    const QChar before = name[start - 1];
    const bool upperLetter = name[start].isUpper();
    if (IsSeparator(before) || (upperLetter && before.isLower()))
        return WithoutTrailingSeparators(name.left(start));
    return std::nullopt;
}

std::optional<QString> StemBeforeNumber(const QString& name, qsizetype start, qsizetype digits)
{
    if (start == 0)
        return QString();
    const QChar before = name[start - 1];
    if (IsSeparator(before) || (before.isLetter() && digits <= 2))
        return WithoutTrailingSeparators(name.left(start));
    return std::nullopt;
}

}  // namespace

std::optional<int> NoteNamed(const QString& text)
{
    const auto match = TrailingNote().match(text);
    if (!match.hasMatch() || match.capturedStart() != 0)
        return std::nullopt;
    static constexpr int Semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int note = Semitones[match.captured(1).toUpper()[0].unicode() - u'A'];
    const QString accidental = match.captured(2);
    if (accidental == u"#" || accidental == u"s")
        ++note;
    else if (accidental == u"b")
        --note;
    note += (match.captured(3).toInt() + 1) * 12;
    if (note < 0 || note > 127)
        return std::nullopt;
    return note;
}

EntryNameParts SplitEntryName(const QString& name)
{
    if (const auto note = TrailingNote().match(name); note.hasMatch()) {
        // A note past the keyboard keeps the name whole rather than be read as a counter.
        if (const auto stem = StemBeforeNote(name, note.capturedStart())) {
            if (const auto value = NoteNamed(note.captured(0)))
                return {*stem, value};
            return {name, std::nullopt};
        }
    }
    if (const auto number = TrailingNumber().match(name); number.hasMatch()) {
        if (const auto stem = StemBeforeNumber(name, number.capturedStart(), number.capturedLength()))
            return {*stem, std::nullopt};
    }
    return {WithoutTrailingSeparators(name), std::nullopt};
}
