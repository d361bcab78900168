#include "platform/ui/input.h"

#include <QCursor>
#include <Qt>

namespace ui {
namespace {

struct KeyCode {
    int qt;
    int vk;
};

constexpr KeyCode kNamedKeys[] = {
    {Qt::Key_Backspace, vk::Back}, {Qt::Key_Tab, vk::Tab},         {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},    {Qt::Key_Return, vk::Return},   {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},    {Qt::Key_Control, vk::Control}, {Qt::Key_Alt, vk::Menu},
    {Qt::Key_Escape, vk::Escape},  {Qt::Key_Space, vk::Space},     {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},  {Qt::Key_End, vk::End},         {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},      {Qt::Key_Up, vk::Up},           {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},      {Qt::Key_Insert, vk::Insert},   {Qt::Key_Delete, vk::Delete},
};

}  // namespace

int virtualKeyCode(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? vk::Numpad0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vk::F1 + (qtKey - Qt::Key_F1);
    for (const KeyCode& key : kNamedKeys) {
        if (key.qt == qtKey) return key.vk;
    }
    return vk::Other;
}

QPoint cursorPos() {
    return QCursor::pos();
}

void setCursorPos(const QPoint& pos) {
    QCursor::setPos(pos);
}

}  // namespace ui
