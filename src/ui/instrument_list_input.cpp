#include "instrument_list_input.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

namespace {

// With Shift or Ctrl the keys keep their list meaning (Ctrl+Space toggles
// the current line's selection); the keypad's own Space counts as Space.
bool Plain(const QKeyEvent& key)
{
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The keys that open a context menu from the keyboard on Linux desktops.
bool OpensMenu(const QKeyEvent& key)
{
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

bool IsLeftPress(const QMouseEvent& press)
{
    return press.button() == Qt::LeftButton && press.modifiers() == Qt::NoModifier;
}

}  // namespace

InstrumentListInput::InstrumentListInput(QListWidget& instruments) : instruments(instruments)
{
    setObjectName(QStringLiteral("InstrumentListInput"));
    instruments.installEventFilter(this);
    instruments.viewport()->installEventFilter(this);
    connect(&instruments, &QListWidget::currentRowChanged, this, &InstrumentListInput::OnCurrentRowChanged);
    connect(&instruments, &QListWidget::itemSelectionChanged, this, &InstrumentListInput::OnSelectionChanged);
    connect(&instruments, &QListWidget::itemClicked, this, &InstrumentListInput::OnItemClicked);
}

InstrumentListInput::~InstrumentListInput() = default;

bool InstrumentListInput::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* inside = instruments.viewport();
    if (watched != &instruments && watched != inside)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu)
        return TakeContextMenu(static_cast<const QContextMenuEvent&>(*event));
    if (watched == &instruments && event->type() == QEvent::KeyPress)
        return TakeKey(static_cast<const QKeyEvent&>(*event));
    if (watched == inside)
        return TakeMouse(*event);
    return false;
}

bool InstrumentListInput::TakeKey(const QKeyEvent& key)
{
    if (OpensMenu(key)) {
        emit MenuRequestedByKey();
        return true;
    }
    if (Plain(key) && key.key() == Qt::Key_Space) {
        // Holding the key down plays once, not once per repeat.
        if (!key.isAutoRepeat())
            emit PlayRequested();
        return true;
    }
    if (Plain(key) && key.key() == Qt::Key_Escape) {
        emit StopRequested();
        return true;
    }
    BeginUserInput(true);
    return false;
}

// A right click reaches the list's inside as a context menu event of the
// mouse; the context menu event that some platforms send for the Menu key
// as well is dropped, since the key opened the menu already.
bool InstrumentListInput::TakeContextMenu(const QContextMenuEvent& request)
{
    if (request.reason() == QContextMenuEvent::Mouse)
        emit MenuRequestedAt(request.globalPos());
    return true;
}

bool InstrumentListInput::TakeMouse(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& press = static_cast<const QMouseEvent&>(event);
        if (!handingOn && event.type() == QEvent::MouseButtonPress) {
            afterDrag = false;
            if (HoldPress(press))
                return true;
        }
        // A right click opens the context menu: it moves the current line,
        // as in any list, but previews nothing until "Play" is chosen.
        rightClick = press.button() == Qt::RightButton;
        if (!rightClick)
            BeginUserInput(false);
        return false;
    }
    case QEvent::MouseMove:
        return afterDrag || (heldPress && FollowMove(static_cast<const QMouseEvent&>(event)));
    case QEvent::MouseButtonRelease:
        if (std::exchange(afterDrag, false))
            return true;
        if (heldPress)
            HandOnHeldPress();
        return false;
    default:
        return false;
    }
}

// Only a plain press on a selected line may begin a drag; the list would
// act on it at once (moving the current line, previewing), so it waits.
bool InstrumentListInput::HoldPress(const QMouseEvent& press)
{
    heldPress.reset();
    const QListWidgetItem* item = instruments.itemAt(press.position().toPoint());
    if (!IsLeftPress(press) || !item || !item->isSelected())
        return false;
    heldPress.reset(press.clone());
    pressPlace = press.position();
    return true;
}

bool InstrumentListInput::FollowMove(const QMouseEvent& move)
{
    if (!(move.buttons() & Qt::LeftButton)) {
        // The release went elsewhere; the press is forgotten, as a press
        // outside the list would be.
        heldPress.reset();
        return false;
    }
    if ((move.position() - pressPlace).manhattanLength() < QApplication::startDragDistance())
        return true;
    heldPress.reset();
    emit DragRequested();
    // The system's drag takes the release with it; when it comes back still
    // pressed, the rest of the gesture belongs to the drag, not to the list,
    // which never saw its press.
    afterDrag = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    return true;
}

// Not a drag after all: the list gets the press now, just before its
// release, and the two make the click they always were.
void InstrumentListInput::HandOnHeldPress()
{
    const std::unique_ptr<QMouseEvent> press = std::move(heldPress);
    handingOn = true;
    QCoreApplication::sendEvent(instruments.viewport(), press.get());
    handingOn = false;
}

// One key press or one click (press to release) previews at most once.
void InstrumentListInput::BeginUserInput(bool key)
{
    inUserInput = true;
    inputIsKey = key;
    previewedInInput = false;
    // Whatever moves the list after this input has been handled is the
    // program's doing, not the user's.
    QTimer::singleShot(0, this, [this] { inUserInput = false; });
}

// A press or an arrow key moves the current line first: that is the moment
// to preview, so a musician arrowing down the list hears each sample.
void InstrumentListInput::OnCurrentRowChanged(int row)
{
    if (inUserInput && row >= 0)
        PreviewOncePerInput();
}

// Ctrl+Space changes the selection without moving the current line; a
// mouse press that only changes the selection waits for its click.
void InstrumentListInput::OnSelectionChanged()
{
    if (inUserInput && inputIsKey)
        PreviewOncePerInput();
}

// A click on the line that was already current moved nothing on its press.
void InstrumentListInput::OnItemClicked()
{
    if (!rightClick)
        PreviewOncePerInput();
}

void InstrumentListInput::PreviewOncePerInput()
{
    if (previewedInInput)
        return;
    // Set first: the preview lets pending events run, and the rest of this
    // same click may be among them.
    previewedInInput = true;
    emit PreviewRequested();
}
