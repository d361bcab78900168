#pragma once
// Where an input event that reaches a window goes, as Qt chooses it: the one lookup
// the key routing and held work share.
class QEvent;
class QWidget;
class QWindow;

namespace ui {

// The top-level widget of the window; nullptr for a window without one.
QWidget* windowWidget(const QWindow* window);

// The widget the event goes to: for the mouse and the wheel the mouse grabber, else the
// widget under the pointer (in an open popup, which takes the mouse of every window);
// for keys the keyboard grabber, else the focus of an open popup, else the window's focus
// widget (the window's own widget without one). nullptr when the window has no widget.
QWidget* inputTarget(const QWindow* window, const QEvent* event);

}  // namespace ui
