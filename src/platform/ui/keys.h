#pragma once
// Key presses and releases as the program's windows see them: a key-down or key-up message
// with a virtual-key code and key data, offered to the dialog that holds the focus before its
// control gets the key. A dialog may consume the key, or post it on to another window as a
// message of the same id, whose handler treats it as if the key had been pressed there.
#include <Qt>

#include "platform/ui/message.h"

class QKeyEvent;
class QWidget;

namespace ui {

class Dialog;

inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_SYSKEYDOWN = 0x0104;  // a key pressed while Alt (and not Ctrl) is held
inline constexpr unsigned WM_SYSKEYUP = 0x0105;    // a key released while Alt (and not Ctrl) is held
inline constexpr unsigned WM_HOTKEY = 0x0312;      // wParam: the hot key's id

// Virtual-key codes. Letters and digits are their upper-case characters ('A', '7').
inline constexpr WParam VK_BACK = 0x08;
inline constexpr WParam VK_TAB = 0x09;
inline constexpr WParam VK_CLEAR = 0x0C;  // keypad 5 without Num Lock
inline constexpr WParam VK_RETURN = 0x0D;
inline constexpr WParam VK_SHIFT = 0x10;
inline constexpr WParam VK_CONTROL = 0x11;
inline constexpr WParam VK_MENU = 0x12;  // Alt
inline constexpr WParam VK_ESCAPE = 0x1B;
inline constexpr WParam VK_SPACE = 0x20;
inline constexpr WParam VK_PRIOR = 0x21;
inline constexpr WParam VK_NEXT = 0x22;
inline constexpr WParam VK_END = 0x23;
inline constexpr WParam VK_HOME = 0x24;
inline constexpr WParam VK_LEFT = 0x25;
inline constexpr WParam VK_UP = 0x26;
inline constexpr WParam VK_RIGHT = 0x27;
inline constexpr WParam VK_DOWN = 0x28;
inline constexpr WParam VK_INSERT = 0x2D;
inline constexpr WParam VK_DELETE = 0x2E;
inline constexpr WParam VK_NUMPAD0 = 0x60;  // to VK_NUMPAD0 + 9
inline constexpr WParam VK_MULTIPLY = 0x6A;
inline constexpr WParam VK_ADD = 0x6B;
inline constexpr WParam VK_SUBTRACT = 0x6D;
inline constexpr WParam VK_DECIMAL = 0x6E;
inline constexpr WParam VK_DIVIDE = 0x6F;
inline constexpr WParam VK_F1 = 0x70;  // to VK_F1 + 11 (F12)
inline constexpr WParam VK_F2 = 0x71;
inline constexpr WParam VK_F4 = 0x73;
inline constexpr WParam VK_F12 = 0x7B;

// Bits of the key data.
inline constexpr LParam kKeyAlt = LParam{1} << 29;     // Alt was held
inline constexpr LParam kKeyRepeat = LParam{1} << 30;  // the key was down already: an auto-repeat

struct KeyMessage {
    unsigned message = WM_KEYDOWN;
    WParam key = 0;
    LParam data = 1;  // repeat count 1 and the bits above
    // The widget the key goes to; for a posted key, the window it was posted to.
    QWidget* target = nullptr;

    bool repeat() const { return (data & kKeyRepeat) != 0; }
    bool keyDown() const { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
};

// The virtual-key code of a Qt key; keypad digits and operators by the keypad modifier.
// 0 for a key without one.
WParam virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Whether Shift, Ctrl (VK_CONTROL) or Alt (VK_MENU) is held, as the key or mouse event being
// handled reports it; false for any other key.
bool isKeyHeld(WParam vk);

// The message of a key press or release that goes to target.
KeyMessage keyMessage(const QKeyEvent& event, QWidget* target);

// Routes the program's keys, once installed (every dialog installs it): a press whose key
// is a registered hot key (hot_keys.h) goes to that hot key's window; any other press, and
// every release, is offered to Dialog::preTranslateKey of the innermost dialog around the
// focus widget within its window, and reaches the widget unless the dialog consumes it. A
// held key repeats its key-down (with kKeyRepeat) and gives one key-up when released.
void installKeyRouting();

}  // namespace ui
