#pragma once

#include "shell/message_boxes.h"

// Message boxes shown with QMessageBox.
class QtMessageBoxes final : public MessageBoxes {
public:
    void Show(QWidget* owner, const QString& text, MessageIcon icon) override;
};
