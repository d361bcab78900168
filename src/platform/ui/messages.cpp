/*
 * Both paths end in Dialog::dispatchMessage: a posted message through a queued delivery, a sent
 * one directly on the caller's stack.
 */
#include "platform/ui/messages.h"

#include "platform/ui/dialog.h"
#include "platform/ui/ui_thread.h"

namespace ui {

bool postMessage(Dialog* target, unsigned id, WParam wParam, LParam lParam) {
    const std::uint64_t serial = Dialog::liveSerial(target);
    if (serial == 0) return false;
    detail::postDelivery([target, serial, id, wParam, lParam] {
        // A newer dialog may reuse the address, so the serial must match too.
        if (Dialog::liveSerial(target) == serial) target->dispatchMessage(id, wParam, lParam);
    });
    return true;
}

MsgResult sendMessage(Dialog* target, unsigned id, WParam wParam, LParam lParam) {
    if (target == nullptr) return 0;
    return target->dispatchMessage(id, wParam, lParam);
}

}  // namespace ui
