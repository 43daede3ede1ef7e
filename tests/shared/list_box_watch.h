#pragma once

#include "shell/desktop_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <functional>

// What a real list box showed and how tall it stood, folded and with its
// details open, and whether it stayed open after its copy button.
struct SeenListBox {
    bool seen = false;
    QString text;
    QString details;
    QString copied;  // what the clipboard held after the copy button
    int available = 0;
    int height = 0;
    int openHeight = 0;
    bool copyButton = false;
    bool openAfterCopy = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The box's details toggle, or (`copy`) its copy button.
inline QAbstractButton* ActionButton(const QMessageBox& box, bool copy)
{
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole
            && (button->text() == DesktopMessageBoxes::CopyCaption()) == copy)
            return button;
    }
    return nullptr;
}

// A handler for HandleNextModal that fills `seen` from the box: it reads
// the box, opens its details, presses its copy button and closes it.
inline std::function<void(QWidget*)> RecordListBox(SeenListBox& seen)
{
    return [&seen](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.seen = true;
            seen.text = box->text();
            seen.details = box->detailedText();
            seen.icon = box->icon();
            seen.available = box->screen()->availableGeometry().height();
            seen.height = box->frameGeometry().height();
            if (QAbstractButton* details = ActionButton(*box, false)) {
                details->click();
                seen.openHeight = box->frameGeometry().height();
            }
            if (QAbstractButton* copy = ActionButton(*box, true)) {
                seen.copyButton = true;
                QApplication::clipboard()->clear();
                copy->click();
                seen.copied = QApplication::clipboard()->text();
                seen.openAfterCopy = box->isVisible();
            }
        }
        modal->close();
    };
}
