#pragma once
// A short result on the button that started an action ("OK." for 250 ms,
// ">ERROR!<" for 750 ms): the caption shows the word, then its own text again.
#include <functional>
#include <string>

namespace ui {

class Dialog;

// Shows word on the button for ms milliseconds and restores its caption.
// Painting, timers and posted messages go on meanwhile; user input waits.
void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms);

// Told of every result word as it is shown (button id and word), so that tests see the
// words that came and went; an empty function stops it.
void setResultWordObserver(std::function<void(int buttonId, const std::string& word)> observer);

}  // namespace ui
