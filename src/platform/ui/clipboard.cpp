/*
 * Hands UTF-8 text to and from Qt's clipboard; reading gives an empty string both without a
 * clipboard and when it holds no text.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

bool setClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}

std::string clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard == nullptr ? std::string() : clipboard->text().toStdString();
}

}  // namespace ui
