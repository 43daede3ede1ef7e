#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One paragraph of a box that lists banks or files: the sentence that opens
// it, then one line for each bank or file. A paragraph with no lines is the
// sentence alone.
struct MessageParagraph {
    QString opening;
    QStringList lines;

    bool operator==(const MessageParagraph&) const = default;
};

// The lines a box lists at most, in all its paragraphs together: a few
// more would already push the OK button of a box of long lines off a
// small screen.
inline constexpr int ListedLinesShown = 15;

// What a box shows of its paragraphs: each opening sentence as it stands,
// then at most `shownLines` lines in all, a paragraph cut short ending
// with "… and 285 more"; paragraphs are set apart by an empty line.
// `details` holds the whole text when lines were left out, and is empty
// when all of them show.
struct ShortenedMessage {
    QString text;
    QString details;
};

ShortenedMessage ShortenMessage(const QList<MessageParagraph>& paragraphs, int shownLines = ListedLinesShown);
