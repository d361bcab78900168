/*
 * Shows the driver's protocol in a list box and lets any thread feed it without waiting for the
 * window. Sink passes each call to Queue, which merges it into m_pending under the mutex and posts
 * one Drain to the user-interface thread. Drain takes the whole batch and applies it to the
 * controls. The driver holds a bare pointer to the window, so opening creates the window before
 * registering it and closing unregisters it before destroying it.
 */
#include "link/protocol_window.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPalette>
#include <memory>

#include "link/morva_driver.h"
#include "platform/ui/ui_thread.h"

namespace {

constexpr int kWidthDlu = 330;
constexpr int kHeightDlu = 180;
constexpr int kMarginPx = 4;

const ui::Control kControls[] = {
    {CProtocolWindow::kListId, ui::ControlKind::ListBox, "", {0, 0, kWidthDlu, kHeightDlu}, 0},
};

// The languages TVQ_SetLanguage names, and the window's title in each.
struct Caption {
    const char* language;
    const char* title;
};
// The first entry also serves as the title for a language not listed here.
const Caption kCaptions[] = {
    {"English", "MORVA Protocol"},
    {"German", "MORVA Protokoll"},
    {"French", "MORVA Protocole"},
};

std::unique_ptr<CProtocolWindow> g_window;

}  // namespace

CProtocolWindow::CProtocolWindow(QWidget* owner)
    : ui::Dialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
      m_nSerial(liveSerial(this)) {
    // The window appears by itself when the protocol is switched on, so it must not take the focus
    // from the window being worked in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeDlu(kWidthDlu, kHeightDlu);
    createControls(kControls);
    item(kListId)->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SetLanguage("English");
}

void CProtocolWindow::Sink(void* context, int kind, int value, const char* text) {
    static_cast<CProtocolWindow*>(context)->Queue(kind, value, text);
}

// Level and language keep just their latest value, while lines add up to kMaxLines, so a
// user-interface thread that is busy for long cannot make the batch grow without limit.
void CProtocolWindow::Queue(int kind, int value, const char* text) {
    std::lock_guard lock(m_mutex);
    switch (kind) {
        case MORVA_PROTOCOL_SHOW:
            m_pending.level = value;
            break;
        case MORVA_PROTOCOL_LINE:
            m_pending.lines.emplace_back(text != nullptr ? text : "");
            if (m_pending.lines.size() > kMaxLines) m_pending.lines.pop_front();
            break;
        case MORVA_PROTOCOL_CLEAR:
            // Drops the lines queued so far and has Drain empty the list before it adds later
            // ones: line A, clear, line B leaves B alone on show.
            m_pending.clear = true;
            m_pending.lines.clear();
            break;
        case MORVA_PROTOCOL_LANGUAGE:
            m_pending.language = text != nullptr ? text : "";
            break;
        default:
            return;
    }
    // A Drain already on its way will take this entry too, so a burst of lines costs one posted
    // call.
    if (m_pending.drainPosted) return;
    m_pending.drainPosted = true;
    // The window may be gone by the time the call runs (shut-down).
    ui::postCall([this, serial = m_nSerial] {
        if (liveSerial(this) == serial) Drain();
    });
}

void CProtocolWindow::Drain() {
    Pending taken;
    {
        std::lock_guard lock(m_mutex);
        // The swap also resets drainPosted, so an entry arriving from now on posts a new Drain.
        // The slow work on the controls happens after the lock is released and does not hold up
        // the driver's threads.
        taken = std::exchange(m_pending, Pending{});
    }
    if (taken.clear) resetContent(kListId);
    if (taken.language) SetLanguage(*taken.language);
    AddLines(taken.lines);
    if (taken.level) ApplyLevel(*taken.level);
}

void CProtocolWindow::AddLines(const std::deque<std::string>& lines) {
    if (lines.empty()) return;
    for (const std::string& line : lines) addString(kListId, line);
    while (static_cast<std::size_t>(count(kListId)) > kMaxLines) deleteString(kListId, 0);
    itemAs<QListWidget>(kListId)->scrollToBottom();
}

void CProtocolWindow::ApplyLevel(int level) {
    m_nLevel = level;
    if (level == 0) {
        hide();
        return;
    }
    QWidget* list = item(kListId);
    // Starting from the standard palette each time brings the normal colours back when the level
    // falls from 11 to 1.
    QPalette colours = list->style()->standardPalette();
    if (level >= 10) {
        colours.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        colours.setColor(QPalette::Text, QColor(0xDC, 0xDC, 0xDC));
    }
    list->setPalette(colours);
    if (isHidden()) show();
}

void CProtocolWindow::SetLanguage(const std::string& language) {
    const char* title = kCaptions[0].title;
    for (const Caption& c : kCaptions) {
        if (language == c.language) title = c.title;
    }
    setWindowTitle(title);
}

void CProtocolWindow::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    item(kListId)->setGeometry(rect().adjusted(kMarginPx, kMarginPx, -kMarginPx, -kMarginPx));
}

void OpenProtocolWindow(CMorvaDriver& driver, QWidget* owner) {
    g_window = std::make_unique<CProtocolWindow>(owner);
    driver.TVQ_SetProtocolSink(&CProtocolWindow::Sink, g_window.get());
}

void CloseProtocolWindow(CMorvaDriver* driver) {
    // Once the driver has let go of the sink, no call of it is in progress.
    if (driver != nullptr) driver->TVQ_SetProtocolSink(nullptr, nullptr);
    g_window.reset();
}

CProtocolWindow* ProtocolWindow() {
    return g_window.get();
}
