#include "platform/ui/result_word.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/ui/dialog.h"

namespace ui {

void showResultWord(Dialog& dialog, int buttonId, const std::string& word, int ms) {
    const std::string caption = dialog.itemText(buttonId);
    dialog.setItemText(buttonId, word);
    if (QWidget* button = dialog.item(buttonId)) button->repaint();
    QEventLoop wait;
    QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    dialog.setItemText(buttonId, caption);
}

}  // namespace ui
