#pragma once

#include "shell/clipboard.h"

// The clipboard through QGuiApplication.
class DesktopClipboard final : public Clipboard {
public:
    void SetText(const QString& text) override;
};
