#pragma once

#include "shell/message_list.h"

#include <QList>
#include <QString>

class QWidget;

// The icons the program's message boxes use.
enum class MessageIcon { None, Error, Warning, Information };

// Shows the program's modal message boxes, each with an OK button and the
// program's title as caption. Windows go through this service so that
// tests can record the boxes instead of blocking on them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // `owner` may be null; the box then stands on its own.
    virtual void Show(QWidget* owner, const QString& text, MessageIcon icon) = 0;
    // A box that lists banks or files, as ShortenMessage shows them, and
    // never taller than its screen: where the screen is too small even
    // for that it lists fewer lines. Whenever lines are left out, the
    // whole text is in the box's details area, with a button that copies it.
    virtual void ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon) = 0;
};
