/*
 * Shows a word or an image on a dialog control for a moment, blocking the caller in a local event
 * loop until a timer ends it, then puts the control back. The restoring step comes after that
 * loop, so the control must last through whatever runs meanwhile.
 */
#include "platform/ui/result_word.h"

#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include "platform/ui/dialog.h"

namespace ui {

namespace {

std::function<void(int, const std::string&)>& observer() {
    static std::function<void(int, const std::string&)> instance;
    return instance;
}

void waitShowing(Dialog& dialog, int id, int ms) {
    // The repaint is immediate, so the new look is on screen before the clock starts.
    if (QWidget* control = dialog.item(id)) control->repaint();
    QEventLoop wait;
    QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    // Input is held back, not dropped: Qt delivers it once a loop runs without this flag.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void setResultWordObserver(std::function<void(int buttonId, const std::string& word)> observer_) {
    observer() = std::move(observer_);
}

void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms) {
    if (observer()) observer()(buttonId, word);
    const std::string caption = dialog.itemText(buttonId);
    dialog.setItemText(buttonId, word);
    waitShowing(dialog, buttonId, ms);
    dialog.setItemText(buttonId, caption);
}

void showResultPicture(Dialog& dialog, int pictureId, const QPixmap& image, int ms) {
    dialog.setItemImage(pictureId, image);
    dialog.showItem(pictureId, true);
    waitShowing(dialog, pictureId, ms);
    dialog.setItemImage(pictureId, QPixmap());
    dialog.showItem(pictureId, false);
}

}  // namespace ui
