#include "platform/ui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/ui/dialog.h"
#include "platform/ui/held_work.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/input_target.h"

namespace ui {
namespace {

struct KeyCode {
    int qt;
    WParam vk;
};

constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

constexpr KeyCode kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

WParam lookUp(const auto& table, int qtKey) {
    for (const KeyCode& k : table) {
        if (k.qt == qtKey) return k.vk;
    }
    return 0;
}

// The innermost dialog around the widget, within its own window.
Dialog* owningDialog(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* dialog = dynamic_cast<Dialog*>(w)) return dialog;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

// Keys reach a window before any of its widgets, once each; the widgets' own deliveries
// (and their propagation to parents) are left alone.
class KeyRouter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType()) return false;
        // Inside held work only the keys of a window opened meanwhile get through: that
        // window takes them as they are.
        if (insideHeldWork()) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A held key's automatic repeats come as release and press pairs on some displays:
        // only the press counts.
        if (!press && key->isAutoRepeat()) return false;
        QWidget* target = inputTarget(static_cast<const QWindow*>(watched), event);
        if (target == nullptr) return false;
        const KeyMessage message = keyMessage(*key, target);
        if (message.key == 0) return false;
        if (press && deliverHotKey(message.key, key->modifiers())) return true;
        Dialog* dialog = owningDialog(target);
        return dialog != nullptr && dialog->preTranslateKey(message);
    }
};

}  // namespace

WParam virtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<WParam>(qtKey - Qt::Key_0);
        if (const WParam vk = lookUp(kKeypad, qtKey)) return vk;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WParam>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + static_cast<WParam>(qtKey - Qt::Key_F1);
    return lookUp(kKeys, qtKey);
}

bool isKeyHeld(WParam vk) {
    // Input held off during held work comes later: it counts the keys held when it was made.
    const Qt::KeyboardModifiers held =
        detail::heldInputModifiers().value_or(QGuiApplication::keyboardModifiers());
    switch (vk) {
        case VK_SHIFT:
            return (held & Qt::ShiftModifier) != 0;
        case VK_CONTROL:
            return (held & Qt::ControlModifier) != 0;
        case VK_MENU:
            return (held & Qt::AltModifier) != 0;
        default:
            return false;
    }
}

KeyMessage keyMessage(const QKeyEvent& event, QWidget* target) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
    const bool press = event.type() == QEvent::KeyPress;
    KeyMessage message;
    if (press)
        message.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message.message = alt ? WM_SYSKEYUP : WM_KEYUP;
    message.key = virtualKey(event.key(), modifiers);
    message.data = 1 | (alt ? kKeyAlt : 0) | (event.isAutoRepeat() ? kKeyRepeat : 0);
    message.target = target;
    return message;
}

void installKeyRouting() {
    static QPointer<KeyRouter> router;
    if (!router.isNull() || qApp == nullptr) return;
    router = new KeyRouter(qApp);
    qApp->installEventFilter(router);
    // Held work decides first which keys get through at all.
    detail::holdInputFirst();
}

}  // namespace ui
