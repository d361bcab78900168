#pragma once
// Mouse input as window messages, and the mouse pointer. (Keys: keys.h.)
//
// A dialog hands its mouse input to its message map under these ids: the left button
// pressed, released or double-clicked, the right button pressed, or the pointer moved over
// the dialog or over one of its static texts and pictures (controls that take no mouse
// input, and buttons for the right button); wParam and lParam 0: the handler asks
// cursorPos where the pointer is. Mouse moves without a button held reach a dialog only
// once it maps kMsgMouseMove.
#include <QPoint>

#include "platform/ui/message.h"

namespace ui {

inline constexpr unsigned kMsgMouseMove = 0x0200;
inline constexpr unsigned kMsgLButtonDown = 0x0201;
inline constexpr unsigned kMsgLButtonUp = 0x0202;
// The second press of a double click (the first came as kMsgLButtonDown).
inline constexpr unsigned kMsgLButtonDblClk = 0x0203;
inline constexpr unsigned kMsgRButtonDown = 0x0204;

// Where the mouse pointer is, in screen coordinates, and moving it. Tests move it to
// point at a control.
QPoint cursorPos();
void setCursorPos(const QPoint& pos);

}  // namespace ui
