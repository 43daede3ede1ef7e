#pragma once

#include "shell/audio.h"
#include "shell/clipboard.h"
#include "shell/folder_browse.h"
#include "shell/functions.h"
#include "shell/link_opener.h"
#include "shell/message_boxes.h"

// The operating-system services the windows use. main() makes the Qt
// implementations and hands them in; tests hand in fakes. The services
// outlive every window that holds this.
struct Shell {
    Audio& audio;
    Functions& functions;
    FolderBrowse& folderBrowse;
    LinkOpener& linkOpener;
    MessageBoxes& messageBoxes;
    Clipboard& clipboard;
};
