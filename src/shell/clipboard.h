#pragma once

#include <QString>

// The desktop's clipboard, where "Copy Name" puts an instrument's name.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const QString& text) = 0;
};
