#pragma once

#include "shell/clipboard.h"

// The clipboard through QGuiApplication.
class QtClipboard final : public Clipboard {
public:
    void SetText(const QString& text) override;
};
