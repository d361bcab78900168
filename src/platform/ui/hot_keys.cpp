/*
 * Keeps a list of hot keys, each tied to a dialog and an id, and turns a press into a WM_HOTKEY
 * message for that dialog. Registration tries to grab the key from the X server, so that it acts
 * while another program has the focus; when that fails the entry stays in the list for this
 * program's windows alone. Grabbed presses come in through a native event filter, the others
 * through deliverHotKey. Both look the key up in the same list and end in post, which queues the
 * message instead of sending it at once.
 */
#include "platform/ui/hot_keys.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"

namespace ui {
namespace {

// Lock and NumLock do not count as modifiers, so each grab is made with every
// combination of the two.
constexpr std::uint16_t kIgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Null before the application object exists and on a platform other than X11; hot keys then work
// without a grab.
xcb_connection_t* x11Connection() {
    if (qGuiApp == nullptr) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The X key symbol of a virtual key; 0 for keys a hot key cannot use.
std::uint32_t keySymbol(WParam key) {
    if (key == VK_ESCAPE) return 0xff1b;
    // The function keys are consecutive in both numberings: F5 is 4 past F1 and gives 0xffbe + 4 =
    // 0xffc2.
    if (key >= VK_F1 && key <= VK_F12) return 0xffbe + static_cast<std::uint32_t>(key - VK_F1);
    if ((key >= '0' && key <= '9')) return static_cast<std::uint32_t>(key);
    // Lower case, because keyCode compares with the symbol a key gives without Shift.
    if (key >= 'A' && key <= 'Z') return static_cast<std::uint32_t>(key - 'A' + 'a');
    return 0;
}

xcb_keycode_t keyCode(xcb_connection_t* c, std::uint32_t symbol) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto cookie = xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count));
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
    if (!reply) return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perCode = reply->keysyms_per_keycode;
    for (int i = 0; i < count; ++i) {
        // Each key code has a row of perCode symbols, and only the first, unshifted one is
        // compared. With perCode 7 and first 8, i = 2 reads symbols[14] and stands for key code
        // 10. A digit that needs Shift on the user's layout is therefore not found.
        if (symbols[i * perCode] == symbol) return static_cast<xcb_keycode_t>(first + i);
    }
    return 0;
}

std::vector<xcb_window_t> roots(xcb_connection_t* c) {
    std::vector<xcb_window_t> windows;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it))
        windows.push_back(it.data->root);
    return windows;
}

void ungrab(xcb_connection_t* c, xcb_keycode_t code) {
    for (xcb_window_t root : roots(c)) {
        for (std::uint16_t mods : kIgnoredModifiers) xcb_ungrab_key(c, code, root, mods);
    }
    xcb_flush(c);
}

// Grabs the key on every root window; all or nothing (another program may hold it).
bool grab(xcb_connection_t* c, xcb_keycode_t code) {
    bool ok = true;
    for (xcb_window_t root : roots(c)) {
        for (std::uint16_t mods : kIgnoredModifiers) {
            // The checked form waits for the server's answer, which is how a grab held by another
            // program shows up here.
            const auto cookie =
                xcb_grab_key_checked(c, 1, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                std::free(error);
                ok = false;
            }
        }
    }
    // Some combinations may have succeeded before one failed; they are released so that no
    // half-grabbed key remains.
    if (!ok) ungrab(c, code);
    xcb_flush(c);
    return ok;
}

struct HotKey {
    Dialog* owner;
    int id;
    WParam key;
    xcb_keycode_t grabbed;  // 0 when the key acts in this program's windows only
};

std::vector<HotKey>& hotKeys() {
    static std::vector<HotKey> keys;
    return keys;
}

// Queued as a call rather than a posted message: a hot key stops work the program holds
// the window for, so it does not wait for that work to end.
bool post(const HotKey& hotKey) {
    Dialog* owner = hotKey.owner;
    // The dialog may be gone by the time the call runs, and a new one may have its address; the
    // serial taken now tells them apart. Id and owner are copied because the list entry may be
    // erased meanwhile.
    const std::uint64_t serial = Dialog::liveSerial(owner);
    if (serial == 0) return false;
    const auto id = static_cast<WParam>(hotKey.id);
    detail::postUrgentCall([owner, serial, id] {
        if (Dialog::liveSerial(owner) == serial) owner->dispatchMessage(WM_HOTKEY, id, 0);
    });
    return true;
}

// The grabbed keys arrive as X events, while another program has the focus too.
class GrabbedKeys : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client.
        const int type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // Shift, Ctrl or a held mouse button sets other bits, and the event then goes on to Qt.
        if ((key->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)) != 0) return false;
        for (const HotKey& hotKey : hotKeys()) {
            if (hotKey.grabbed != key->detail) continue;
            if (type == XCB_KEY_PRESS) post(hotKey);
            // The release is swallowed along with the press, so Qt does not see one without the
            // other.
            return true;
        }
        return false;
    }
};

// Installed once, at the first successful grab, and kept from then on; with no grabbed key in the
// list it lets events through.
void installGrabFilter() {
    static GrabbedKeys* filter = nullptr;
    if (filter != nullptr || qGuiApp == nullptr) return;
    filter = new GrabbedKeys;
    qGuiApp->installNativeEventFilter(filter);
}

// Gives the grabbed key code, or 0 when there is no X connection, the key has no symbol or code,
// or the grab is refused.
xcb_keycode_t grabForDisplay(WParam key) {
    xcb_connection_t* c = x11Connection();
    const std::uint32_t symbol = keySymbol(key);
    if (c == nullptr || symbol == 0) return 0;
    const xcb_keycode_t code = keyCode(c, symbol);
    if (code == 0 || !grab(c, code)) return 0;
    installGrabFilter();
    return code;
}

}  // namespace

bool registerHotKey(Dialog* owner, int id, WParam key) {
    // Registering the same owner and id again replaces the entry: moving an id from F5 to F6 gives
    // F5 back first.
    unregisterHotKey(owner, id);
    const xcb_keycode_t grabbed = grabForDisplay(key);
    hotKeys().push_back({owner, id, key, grabbed});
    // False does not mean the hot key is missing: it is listed, but acts only through
    // deliverHotKey.
    return grabbed != 0;
}

void unregisterHotKey(Dialog* owner, int id) {
    auto& keys = hotKeys();
    const auto it = std::find_if(keys.begin(), keys.end(),
                                 [&](const HotKey& k) { return k.owner == owner && k.id == id; });
    if (it == keys.end()) return;
    if (it->grabbed != 0) {
        if (xcb_connection_t* c = x11Connection()) ungrab(c, it->grabbed);
    }
    keys.erase(it);
}

bool hotKeyRegistered(const Dialog* owner, int id) {
    const auto& keys = hotKeys();
    return std::any_of(keys.begin(), keys.end(),
                       [&](const HotKey& k) { return k.owner == owner && k.id == id; });
}

bool deliverHotKey(WParam key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    for (const HotKey& hotKey : hotKeys()) {
        // The first entry with this key decides, and the result is false if its dialog no longer
        // lives.
        if (hotKey.key == key) return post(hotKey);
    }
    return false;
}

}  // namespace ui
