/*
 * Translates the icon to Qt's and runs a modal box, so Show returns only once the user has closed
 * it.
 */
#include "qt_message_boxes.h"

#include "build_settings.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    // Reached for None, and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageBoxes::Show(QWidget* owner, const QString& text, MessageIcon icon)
{
    QMessageBox box(ToQtIcon(icon), QString::fromUtf8(BuildSettings::Title), text, QMessageBox::Ok, owner);
    box.exec();
}
