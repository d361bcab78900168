#include "platform/ui/result_word.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/ui/dialog.h"

namespace ui {

namespace {
std::function<void(int, const std::string&)>& observer() {
    static std::function<void(int, const std::string&)> instance;
    return instance;
}
}  // namespace

void setResultWordObserver(std::function<void(int buttonId, const std::string& word)> observer_) {
    observer() = std::move(observer_);
}

void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms) {
    if (observer()) observer()(buttonId, word);
    const std::string caption = dialog.itemText(buttonId);
    dialog.setItemText(buttonId, word);
    if (QWidget* button = dialog.item(buttonId)) button->repaint();
    QEventLoop wait;
    QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    dialog.setItemText(buttonId, caption);
}

}  // namespace ui
