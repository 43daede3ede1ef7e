#pragma once

#include <QObject>

class MainForm;

// Keys of the focused instrument list: Space plays the current instrument
// again, "Auto Play" or not, and Escape stops the sound. Both keys are taken
// from the list, so Space selects nothing and Escape reaches no other
// control. The main window owns it.
class KeyboardAudition : public QObject {
    Q_OBJECT

public:
    explicit KeyboardAudition(MainForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm& form;
};
