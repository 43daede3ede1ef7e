#include "keyboard_audition.h"

#include "shell/audio.h"

#include <QKeyEvent>
#include <QListWidget>

namespace {

// With Shift or Ctrl the keys keep their list meaning (Ctrl+Space toggles
// the current line's selection); the keypad's own Space counts as Space.
bool Plain(const QKeyEvent& key)
{
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

KeyboardAudition::KeyboardAudition(QListWidget& instruments, Audio& audio)
    : instruments(instruments), audio(audio)
{
    setObjectName(QStringLiteral("KeyboardAudition"));
    instruments.installEventFilter(this);
}

bool KeyboardAudition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &instruments || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!Plain(key))
        return false;
    switch (key.key()) {
    case Qt::Key_Space:
        // Holding the key down plays once, not once per repeat.
        if (!key.isAutoRepeat())
            emit PlayRequested();
        return true;
    case Qt::Key_Escape:
        audio.StopSound();
        return true;
    default:
        return false;
    }
}
