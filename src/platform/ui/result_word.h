#pragma once
// A short result on the button that started an action ("OK." for 250 ms,
// ">ERROR!<" for 750 ms): the caption shows the word, then its own text again; or a
// picture on the page that shows for a moment.
#include <functional>
#include <string>

class QPixmap;

namespace ui {

class Dialog;

// Shows word on the button for ms milliseconds and restores its caption.
// Painting, timers and posted messages go on meanwhile; user input waits.
void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms);

// Told of every result word as it is shown (button id and word), so that tests see the
// words that came and went; an empty function stops it.
void setResultWordObserver(std::function<void(int buttonId, const std::string& word)> observer);

// Shows the image in a picture control for ms milliseconds, then clears and hides the
// control; meanwhile as showResultWord.
void showResultPicture(Dialog& dialog, int pictureId, const QPixmap& image, int ms);

}  // namespace ui
