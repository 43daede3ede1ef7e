#pragma once

#include "shell/link_opener.h"

#include <functional>

// Opens web pages through QDesktopServices. A file or folder (a file:
// address) is shown by the desktop's file manager, asked over D-Bus, or
// else opened with xdg-open; QDesktopServices would call it opened even
// where xdg-open then fails.
class DesktopLinkOpener final : public LinkOpener {
public:
    // One way of showing a file: address; true when it worked.
    using Show = std::function<bool(const QUrl&)>;

    DesktopLinkOpener();
    // The two ways in the order they are tried, for tests.
    DesktopLinkOpener(Show fileManager, Show opener);

    bool OpenLink(const QUrl& address) override;

private:
    Show fileManager;
    Show opener;
};
