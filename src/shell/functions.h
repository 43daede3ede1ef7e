#pragma once

#include <QString>

// The text before the first NUL character, or the whole text without one.
QString CutAtNull(const QString& text);

// Finds the folders the program works in.
class Functions {
public:
    virtual ~Functions() = default;
    // The user's own temporary folder, ending in "/"; empty when the system
    // offers none.
    virtual QString GetTempFolder() const = 0;
    // The user's own folder for caches on disk, ending in "/"; empty when
    // the system offers none.
    virtual QString GetCacheFolder() const = 0;
};
