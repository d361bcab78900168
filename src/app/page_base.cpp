#include "app/page_base.h"

#include "app/kelvane_dlg.h"

void PageBase::Create(CKelvaneDlg* mainDlg, QWidget* parent) {
    m_pMainDlg = mainDlg;
    auto* wnd = new QWidget(parent);
    wnd->setObjectName(QString("page%1").arg(m_templateId));
    wnd->setAutoFillBackground(false);
    wnd->hide();
    m_wnd = wnd;
}

void PageBase::Show() {
    if (m_wnd.isNull()) return;
    m_wnd->show();
    m_wnd->repaint();
    OnPageShown();
}

void PageBase::Hide() {
    if (!m_wnd.isNull()) m_wnd->hide();
}

int PageBase::SendPageMessage(int message) {
    switch (message) {
        case WM_PAGE_READ:
            OnPageRead();
            break;
        case WM_PAGE_SEND:
            OnPageSend();
            break;
        case WM_PAGE_STORE:
            OnPageStore();
            break;
        case WM_PAGE_DEFAULTS:
            OnPageDefaults();
            break;
        case WM_PAGE_OPEN_ETS:
            OnPageOpenEts();
            break;
        case WM_PAGE_SAVE_ETS:
            OnPageSaveEts();
            break;
        default:
            break;
    }
    return 0;
}

void PageBase::KillPageTimer(int& timerMember) {
    if (m_wnd.isNull()) return;
    if (timerMember != 0) m_wnd->killTimer(timerMember);
    timerMember = 0;
}

void PageBase::ReleaseButton(int buttonId) {
    if (m_pMainDlg == nullptr) return;
    m_pMainDlg->CheckItem(buttonId, false);
    m_pMainDlg->EnableItem(buttonId, true);
}
