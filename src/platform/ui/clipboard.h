#pragma once
// The system clipboard's plain text. User-interface thread only.
#include <string>

namespace ui {

// Places UTF-8 text on the clipboard; false when the clipboard is not available.
bool setClipboardText(const std::string& text);
std::string clipboardText();

}  // namespace ui
