// The desktop's clipboard, where the window system has rules of its own: a
// picture is offered in several formats at once, each as the very bytes given.
#pragma once

#include <string>
#include <vector>

// One format of what is offered: its MIME type and its bytes.
struct ClipboardOffer {
    std::string mimeType;
    std::vector<unsigned char> bytes;
};

// Puts the offers on the desktop's clipboard, in place of what it held. The
// program serves them to other programs from its event loop until something
// else is copied. False when the clipboard could not be taken (nothing changes
// then).
bool putOnClipboard(std::vector<ClipboardOffer> offers);

// Hands a copy of what the program put on the clipboard to the desktop's
// clipboard manager, where one runs, so that it can be pasted after the
// program has closed. It waits for the manager (a few seconds at most) while
// the program's events go on being handled: call it last. One hand-over runs
// at a time: called during one, it returns at once, and what was copied
// meanwhile is handed over when the one running ends.
void handClipboardToManager();

// The program is ending: no hand-over starts any more. The toolkit hands the
// clipboard over once more itself, as its last main loop ends.
void leaveClipboardToTheEnd();
