#pragma once
// The small modeless window that says what a long action is doing.
#include <string>

#include "platform/ui/dialog.h"

namespace ui {

class BusyWindow : public Dialog {
  public:
    static constexpr int kTextId = 1502;

    // Created hidden, owned by owner.
    explicit BusyWindow(QWidget* owner);

    // Centres the window over its owner, shows it on top with text and paints it at once.
    void showText(const std::string& text);
};

}  // namespace ui
