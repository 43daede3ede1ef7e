#pragma once

#include "shell/message_boxes.h"

// Message boxes shown with QMessageBox.
class DesktopMessageBoxes final : public MessageBoxes {
public:
    void Show(QWidget* owner, const QString& text, MessageIcon icon) override;
    void ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon) override;

    // The caption of the button that copies a list to the clipboard.
    static QString CopyCaption();
};
