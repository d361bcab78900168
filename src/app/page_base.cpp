#include "app/page_base.h"

#include "app/kelvane_dlg.h"

// The page's window tells its page object when it is shown or hidden and when its timers
// run out.
class PageBase::Window_ : public ui::Page {
  public:
    Window_(PageBase* owner, QWidget* parent) : ui::Page(parent), m_owner(owner) {}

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

void PageBase::Create(CKelvaneDlg* mainDlg) {
    m_pMainDlg = mainDlg;
    m_wnd = new Window_(this, mainDlg);
    m_wnd->setObjectName(QString("page%1").arg(m_templateId));
    m_wnd->onKeyDown([this](const ui::KeyDown& key) { return OnPageKeyDown(key); });
    MapPageMessages();
    OnInitDialog();
}

void PageBase::MapPageMessages() {
    const std::pair<unsigned, void (PageBase::*)()> handlers[] = {
        {WM_PAGE_READ, &PageBase::OnPageRead},        {WM_PAGE_SEND, &PageBase::OnPageSend},
        {WM_PAGE_STORE, &PageBase::OnPageStore},      {WM_PAGE_DEFAULTS, &PageBase::OnPageDefaults},
        {WM_PAGE_OPEN_ETS, &PageBase::OnPageOpenEts}, {WM_PAGE_SAVE_ETS, &PageBase::OnPageSaveEts},
    };
    for (const auto& [message, handler] : handlers) {
        m_wnd->onMessage(message, [this, handler = handler](ui::WParam, ui::LParam) -> ui::MsgResult {
            (this->*handler)();
            return 0;
        });
    }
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
    if (m_wnd.isNull()) return;
    if (timerMember != 0) m_wnd->killTimer(static_cast<unsigned>(timerMember));
    timerMember = 0;
}

void PageBase::ReleaseButton(int buttonId) {
    if (m_pMainDlg == nullptr) return;
    m_pMainDlg->check(buttonId, false);
    m_pMainDlg->enableItem(buttonId, true);
}
