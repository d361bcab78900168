/*
 * Gives each page object its child window and turns that window's events into calls of the page's
 * virtual methods. Create must run first, since the window, the main-window pointer and the
 * message handlers all come from it. After that, showing, hiding, timers, keys and side-panel
 * messages arrive through the nested window class or the registered handlers. Keys meant for the
 * main window are posted on to it, and a finished action reports its result there and frees its
 * button.
 */
#include "app/page_base.h"

#include <cstring>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/result_word.h"
#include "texts/text_tables.h"

// The page's window tells its page object when it is shown or hidden and when its timers
// run out.
class PageBase::Window_ : public ui::Page {
  public:
    Window_(PageBase* owner, QWidget* parent) : ui::Page(parent), m_owner(owner) {}

    // What the page leaves alone gets the dialog handling: F1 opens the manual.
    bool preTranslateKey(const ui::KeyMessage& message) override {
        if (m_owner->PreTranslateMessage(message)) return true;
        return m_owner->m_pMainDlg != nullptr && m_owner->m_pMainDlg->OnUnhandledKey(message);
    }

  protected:
    void onShowWindow(bool shown) override {
        if (shown) {
            m_owner->OnPageShown();
        } else {
            m_owner->OnPageHidden();
        }
    }
    void onTimer(unsigned id) override { m_owner->OnPageTimer(id); }

  private:
    PageBase* m_owner;
};

// The main-window pointer is set before anything that may use it, and OnInitDialog runs last
// because the page's controls need an existing window. The window is held in a QPointer, which
// turns null when the window is destroyed, so the page object can outlive it.
void PageBase::Create(CKelvaneDlg* mainDlg) {
    m_pMainDlg = mainDlg;
    m_wnd = new Window_(this, mainDlg);
    m_wnd->setObjectName(QString("page%1").arg(m_templateId));
    MapPageMessages();
    MapKeyMessages();
    OnInitDialog();
}

void PageBase::MapPageMessages() {
    const std::pair<unsigned, void (PageBase::*)()> handlers[] = {
        {WM_PAGE_READ, &PageBase::OnPageRead},        {WM_PAGE_SEND, &PageBase::OnPageSend},
        {WM_PAGE_STORE, &PageBase::OnPageStore},      {WM_PAGE_DEFAULTS, &PageBase::OnPageDefaults},
        {WM_PAGE_OPEN_ETS, &PageBase::OnPageOpenEts}, {WM_PAGE_SAVE_ETS, &PageBase::OnPageSaveEts},
    };
    for (const auto& [message, handler] : handlers) {
        // The handler is copied into the closure because the table is a local array that is gone
        // when this function returns. Calling through the base-class member pointer still reaches
        // the page's own override.
        m_wnd->onMessage(message, [this, handler = handler](ui::WParam, ui::LParam) -> ui::MsgResult {
            (this->*handler)();
            return 0;
        });
    }
}

void PageBase::MapKeyMessages() {
    for (unsigned message : {ui::WM_KEYDOWN, ui::WM_SYSKEYDOWN}) {
        m_wnd->onMessage(message, [this, message](ui::WParam key, ui::LParam data) -> ui::MsgResult {
            // The result is dropped, so a posted key the page declines does not go on to
            // OnUnhandledKey as a typed one does.
            PreTranslateMessage(ui::KeyMessage{message, key, data, m_wnd});
            return 0;
        });
    }
}

bool PageBase::PreTranslateMessage(const ui::KeyMessage& message) {
    return ForwardKeyToMainWindow(message);
}

bool PageBase::ForwardKeyToMainWindow(const ui::KeyMessage& message) {
    if (!message.keyDown() || message.repeat() || m_pMainDlg == nullptr) return false;
    const bool functionKey = message.key >= ui::VK_F2 && message.key <= ui::VK_F12;
    // The letter range is tested before strchr, which would otherwise find the terminating zero
    // for key 0. With the default letters Alt+S is posted, while Alt+X stays with the page.
    const bool altLetter = message.message == ui::WM_SYSKEYDOWN && message.key >= 'A' && message.key <= 'Z' &&
                           std::strchr(ForwardedAltKeys(), static_cast<int>(message.key)) != nullptr;
    if (!functionKey && message.key != ui::VK_ESCAPE && !altLetter) return false;
    ui::postMessage(m_pMainDlg, message.message, message.key, message.data);
    return true;
}

void PageBase::Show() {
    if (m_wnd.isNull()) return;
    m_wnd->show();
    m_wnd->repaint();
}

void PageBase::Hide() {
    if (!m_wnd.isNull()) m_wnd->hide();
}

void PageBase::KillPageTimer(int& timerMember) {
    // Without a window the recorded id stays as it is; an id of 0 means no timer is running.
    if (m_wnd.isNull()) return;
    if (timerMember != 0) m_wnd->killTimer(static_cast<unsigned>(timerMember));
    timerMember = 0;
}

void PageBase::ReleaseButton(int buttonId) {
    if (m_pMainDlg == nullptr) return;
    m_pMainDlg->check(buttonId, false);
    m_pMainDlg->enableItem(buttonId, true);
}

bool PageBase::NumberFieldsReady() {
    // A page without a window counts as ready, as does one that lists no number fields.
    return !WindowExists() || ReachableFieldsHoldNumbers(*m_wnd, NumberFields());
}

bool PageBase::NumberFieldsReady(int buttonId) {
    if (NumberFieldsReady()) return true;
    ReleaseButton(buttonId);
    return false;
}

void PageBase::FinishAction(int buttonId, bool ok, const std::string& failWord, int failMs) {
    if (m_pMainDlg == nullptr) return;
    constexpr int kOkMs = 250;
    if (ok) {
        ui::showResultWord(*m_pMainDlg, buttonId, g_TextResult[0], kOkMs);
    } else if (g_Settings.ShowErrorProtocol != 0) {
        // With the error protocol off a failure shows no word, but the refresh and the release
        // below still take place.
        ui::showResultWord(*m_pMainDlg, buttonId, failWord.empty() ? g_TextResult[1] : failWord, failMs);
    }
    m_pMainDlg->RefreshAll(0, 0);
    ReleaseButton(buttonId);
}
