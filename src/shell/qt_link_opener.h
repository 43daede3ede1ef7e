#pragma once

#include "shell/link_opener.h"

// Opens addresses through QDesktopServices.
class QtLinkOpener final : public LinkOpener {
public:
    bool OpenLink(const QUrl& address) override;
};
