#pragma once

#include "shell/link_opener.h"

// Opens addresses through QDesktopServices.
class DesktopLinkOpener final : public LinkOpener {
public:
    bool OpenLink(const QUrl& address) override;
};
