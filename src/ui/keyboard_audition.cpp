#include "keyboard_audition.h"

#include "ui/instrument_preview.h"
#include "ui/main_form.h"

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

KeyboardAudition::KeyboardAudition(MainForm& form)
    : form(form)
{
    setObjectName(QStringLiteral("KeyboardAudition"));
    form.Controls().listInstruments->installEventFilter(this);
}

bool KeyboardAudition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != form.Controls().listInstruments || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!Plain(key))
        return false;
    switch (key.key()) {
    case Qt::Key_Space:
        // Holding the key down plays once, not once per repeat.
        if (!key.isAutoRepeat())
            form.Preview().PlayInstrument();
        return true;
    case Qt::Key_Escape:
        form.Services().audio.StopSound();
        return true;
    default:
        return false;
    }
}
