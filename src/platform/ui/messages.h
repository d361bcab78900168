#pragma once
// Window messages: posted ones queue to the user-interface thread and reach the
// target's message map in the order they were posted (from any thread);
// sent ones run the handler at once and return its result.
#include "platform/ui/message.h"

namespace ui {

class Dialog;

// Any thread. False when there is no target. A message whose target is
// destroyed before delivery is dropped.
bool postMessage(Dialog* target, unsigned id, WParam wParam = 0, LParam lParam = 0);

// User-interface thread only (from a worker, wrap it in callOnUiThread).
// 0 when there is no target or no handler.
MsgResult sendMessage(Dialog* target, unsigned id, WParam wParam = 0, LParam lParam = 0);

}  // namespace ui
