#pragma once

#include <QString>

// "Help > Keyboard Shortcuts": every key the main window answers, one a line.
QString KeyboardShortcutsText();
