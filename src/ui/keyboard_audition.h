#pragma once

#include <QObject>

class Audio;
class QListWidget;

// Keys of the focused instrument list: Space asks for the current
// instrument to play again, "Auto Play" or not, and Escape stops the sound.
// Both keys are taken from the list, so Space selects nothing and Escape
// reaches no other control.
class KeyboardAudition : public QObject {
    Q_OBJECT

public:
    KeyboardAudition(QListWidget& instruments, Audio& audio);

signals:
    // Space was pressed: the current instrument is to play again.
    void PlayRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget& instruments;
    Audio& audio;
};
