/*
 * Builds the shortcut help as one fixed text; nothing is read from the menus or controls, so a key
 * changed where it is bound, such as Ctrl+O in the File menu, must be changed here too.
 */
#include "keyboard_shortcuts.h"

#include <QStringList>

QString KeyboardShortcutsText()
{
    // The null string after the title becomes a blank line, and join() puts a newline only between
    // entries, so the text ends without one. Adjacent literals inside one QStringLiteral form a
    // single entry.
    return QStringList{
        QStringLiteral("Keyboard Shortcuts"),
        QString(),
        QStringLiteral("Ctrl+O: PCM Path, choose the folder whose banks are listed"),
        QStringLiteral("Ctrl+Q: Exit"),
        QStringLiteral("F1: this list"),
        QStringLiteral("Alt with an underlined letter: open that menu or choose that item; F10: open the File menu"),
        QStringLiteral("Tab, Shift+Tab: move between the lists, the search box, the check boxes and the buttons"),
        QStringLiteral("Space, Enter: press the button or switch the check box that has the focus"),
        QStringLiteral("Up, Down, Page Up, Page Down, Home, End: move through a list; in the instrument list the "
                       "instrument reached is previewed"),
        QStringLiteral("Shift or Ctrl with the arrows or a click: select several lines"),
        QStringLiteral("Space, in the instrument list: play the current instrument again"),
        QStringLiteral("Esc, in the instrument list: stop the sound"),
        QStringLiteral("Menu key or Shift+F10, in the instrument list: Play, Copy Name, Export Instruments\u2026, "
                       "Export as Sampler Instrument\u2026, Open WAV Folder"),
        QStringLiteral("Esc, Enter, in the About window: close it"),
    }
        .join(u'\n');
}
