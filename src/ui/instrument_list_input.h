#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <memory>

class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QListWidget;
class QMouseEvent;

// The one owner of the instrument list's mouse and key input. It alone
// watches the list and its inside, decides what each press, key and list
// change the user made means, and tells the preview, the audition, the drag
// and the menu through its signals, so no feature filters the list's events
// and the order they were made in decides nothing:
// - a press or a key that moves the current line or changes the selection
//   previews, at most once per press (to its release) or key; a click on
//   the current line previews on its click; changes the program makes to
//   the list preview nothing;
// - plain Space plays the current instrument again (once however long it is
//   held) and Escape stops the sound; both are taken from the list, so Space
//   selects nothing and Escape reaches no other control; with Shift or Ctrl
//   they keep their list meaning;
// - a right click, the Menu key or Shift+F10 opens the context menu; a right
//   click moves the current line as in any list but previews nothing;
// - a plain left press on a selected line may begin a drag, so it is held
//   back until the mouse moves far enough (a drag; the list never sees the
//   press) or is released (the list gets the press, and the two make the
//   click they always were).
class InstrumentListInput : public QObject {
    Q_OBJECT

public:
    explicit InstrumentListInput(QListWidget& instruments);
    ~InstrumentListInput() override;

signals:
    // The current line is to be previewed.
    void PreviewRequested();
    // Space: the current instrument is to play again, "Auto Play" or not.
    void PlayRequested();
    // Escape: the sound is to stop.
    void StopRequested();
    // A right click at `globalPlace` asks for the context menu.
    void MenuRequestedAt(const QPoint& globalPlace);
    // The Menu key or Shift+F10 asks for the context menu.
    void MenuRequestedByKey();
    // The selected lines are to be dragged out.
    void DragRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakeKey(const QKeyEvent& key);
    bool TakeContextMenu(const QContextMenuEvent& request);
    bool TakeMouse(QEvent& event);
    bool HoldPress(const QMouseEvent& press);
    bool FollowMove(const QMouseEvent& move);
    void HandOnHeldPress();
    void BeginUserInput(bool key);
    void OnCurrentRowChanged(int row);
    void OnSelectionChanged();
    void OnItemClicked();
    void PreviewOncePerInput();

    QListWidget& instruments;
    // Set while the list handles a key press or a mouse press, so that only
    // changes made by the user preview.
    bool inUserInput = false;
    bool inputIsKey = false;
    bool previewedInInput = false;
    // The last press on the list was of the right button.
    bool rightClick = false;
    // The press held back while it is not yet known to be a click or a drag.
    std::unique_ptr<QMouseEvent> heldPress;
    QPointF pressPlace;
    bool handingOn = false;
    // The system's drag came back with the button still down.
    bool afterDrag = false;
};
