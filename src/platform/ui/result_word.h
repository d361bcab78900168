#pragma once
// A short result on the button that started an action ("OK." for 250 ms,
// ">ERROR!<" for 750 ms): the caption shows the word, then its own text again.
#include <string>

namespace ui {

class Dialog;

// Shows word on the button for ms milliseconds and restores its caption.
// Painting, timers and posted messages go on meanwhile; user input waits.
void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms);

}  // namespace ui
