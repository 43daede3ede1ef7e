#pragma once

#include <QUrl>

// Opens web addresses in the user's browser.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when no program could be started for the address.
    virtual bool OpenLink(const QUrl& address) = 0;
};
