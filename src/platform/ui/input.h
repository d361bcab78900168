#pragma once
// Keyboard and mouse input as window messages, and the mouse pointer.
//
// A dialog hands its input to its message map under these ids:
//   - kMsgKeyDown / kMsgKeyUp: a key pressed or released while one of the dialog's
//     controls has the focus, before the control sees it (wParam the virtual key code
//     below, lParam the kKeyFlag bits). A handler that returns non-zero has handled the
//     key and the control never sees it; 0 lets the control have it. A held key repeats
//     key-downs (with kKeyFlagRepeat) and gives one key-up when released.
//   - kMsgLButtonDown / kMsgLButtonUp / kMsgMouseMove: the left button pressed or released
//     or the pointer moved over the dialog or over one of its static texts and pictures
//     (controls that take no mouse input); wParam and lParam 0: the handler asks
//     cursorPos where the pointer is. Mouse moves without a button held reach a dialog
//     only once it maps kMsgMouseMove.
#include <QPoint>

#include "platform/ui/message.h"

namespace ui {

inline constexpr unsigned kMsgKeyDown = 0x0100;
inline constexpr unsigned kMsgKeyUp = 0x0101;
inline constexpr unsigned kMsgMouseMove = 0x0200;
inline constexpr unsigned kMsgLButtonDown = 0x0201;
inline constexpr unsigned kMsgLButtonUp = 0x0202;

// lParam bits of the key messages, where the key data of a key-down has them.
inline constexpr LParam kKeyFlagAlt = LParam{1} << 29;     // Alt is held
inline constexpr LParam kKeyFlagRepeat = LParam{1} << 30;  // an automatic repeat of a key held down

// Virtual key codes: letters and digits are their upper-case ASCII codes ('A', '7').
namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Clear = 0x0C;  // numeric keypad 5 without Num Lock
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;  // Alt
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // Page Up
inline constexpr int Next = 0x22;   // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Numpad0 = 0x60;  // Numpad1 ... Numpad9 follow
inline constexpr int Numpad9 = 0x69;
inline constexpr int F1 = 0x70;  // F2 ... F12 follow
inline constexpr int F12 = 0x7B;
inline constexpr int Other = 0xFF;  // a key without a code of its own
}  // namespace vk

// The virtual key of a Qt key; keypad digits (with keypad set) are Numpad0 to Numpad9.
int virtualKeyCode(int qtKey, bool keypad);

// Where the mouse pointer is, in screen coordinates, and moving it. Tests move it to
// point at a control.
QPoint cursorPos();
void setCursorPos(const QPoint& pos);

}  // namespace ui
