#pragma once

#include <QUrl>

// Opens addresses with the desktop's program for them: web pages in the
// user's browser, folders (file: addresses) in the file manager.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when no program could be started for the address.
    virtual bool OpenLink(const QUrl& address) = 0;
};
