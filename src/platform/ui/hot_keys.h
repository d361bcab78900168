#pragma once
// Hot keys: a key pressed without modifiers that is delivered to one window as WM_HOTKEY
// (wParam the hot key's id) whichever window has the focus, and reaches no window as a
// key press. The delivery is queued as an urgent call (ui_thread.h), so that it gets
// through work that holds the window (held_work.h). On X11 the key is grabbed for the
// whole display, so that it also acts while another program has the focus and that
// program does not receive it; where the display server offers no such grab (Wayland,
// offscreen) it acts in every window of this program.
#include <Qt>

#include "platform/ui/message.h"

namespace ui {

class Dialog;

// Registers or replaces the hot key id of owner. True when the key is grabbed for the
// whole display; false when it acts in this program's windows only.
bool registerHotKey(Dialog* owner, int id, WParam key);
void unregisterHotKey(Dialog* owner, int id);
bool hotKeyRegistered(const Dialog* owner, int id);

// Queues WM_HOTKEY for a press of key without modifiers when it is a registered hot key;
// true when it was one. The key routing calls it for every press.
bool deliverHotKey(WParam key, Qt::KeyboardModifiers modifiers);

}  // namespace ui
