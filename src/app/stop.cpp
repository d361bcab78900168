// STOP: the button, Esc and the Esc hot key stop every run, the worker's task, the driver
// call in progress and the axes.
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/tool_page_hooks.h"
#include "core/settings.h"
#include "link/cal_learn_job.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/prompter.h"

namespace {

constexpr int kEscHotKey = 1;

bool ButtonDown(const PageBase& page, int id) {
    return page.WindowExists() && page.Window()->isChecked(id);
}

// A meander or list run sees the pressed Cancel button at its next step and ends.
void CancelRunningRun() {
    if (ButtonDown(g_MeanderPage, IDC_MEANDER_START)) {
        g_MeanderPage.CheckRunButton(IDC_MEANDER_ABORT, true);
    } else if (ButtonDown(g_PositionListPage, IDC_POSLIST_START)) {
        g_PositionListPage.CheckRunButton(IDC_POSLIST_ABORT, true);
    }
}

}  // namespace

ToolPageHooks g_ToolPageHooks;

void CKelvaneDlg::StopAll() {
    if (g_Driver == nullptr) return;
    // Work that holds the window (a transfer, a loader sequence) ends at its next exchange.
    ui::abortHeldWork();
    // The work STOP may interrupt has suspended polling itself, and resumes it at its end.
    const int suspended = g_PollingSuspended.load();
    g_PollingSuspended = 1;
    CancelRunningRun();
    g_EncoderInfo.ReleaseJogButtons(0, -1, 1);
    CMorvaThread* worker = g_WorkerThread;
    if (worker != nullptr && worker->m_bIdle == 0) worker->m_bAbort = 1;
    // The encoder monitor jogs through the driver itself; its call may end on its own. A
    // clean-up under way (a setting put back, here or by the worker's run) ends on its own
    // too.
    if (g_CurrentPage != &g_EncoderInfo && !ui::heldCleanupRunning()) AbortDriverCalls();
    // A controller in the middle of a macro definition would store the stop command.
    if (g_ToolPageHooks.endCutMacroDefinition) g_ToolPageHooks.endCutMacroDefinition();
    g_Driver->TVQ_StopAxes();
    if (g_CurrentPage == &g_DialogOvra) {
        g_Driver->TVQ_SendString("\rxa\r", nullptr, 0, 0, 200);
    } else if (g_CalLearnJob.WindowOpen == 0 && worker != nullptr) {
        worker->PostThreadMessage(WM_TASK_READ_POSITIONS);
    }
    if (g_CurrentPage == &g_Dialog3 && g_ToolPageHooks.holdTerminalReplyRead)
        g_ToolPageHooks.holdTerminalReplyRead();
    g_PollingSuspended = suspended;
}

void CKelvaneDlg::OnStop() {
    if (g_Connected == 0) return StopHeldWork();
    enableItem(IDC_STOP, false);
    StopHeldWork();
    enableItem(IDC_STOP, true);
}

// Pages disable STOP where it makes no sense; the hot key respects that, except that an
// action under way (held work, a box of the action) always ends on it.
void CKelvaneDlg::OnHotKey() {
    // Esc, which stops in every window, also closes the About box, as it does there in the
    // other modes.
    if (!m_aboutBox.isNull()) m_aboutBox->endDialog(0);
    if (!isItemEnabled(IDC_STOP)) {
        if (ui::actionUnderWay()) StopHeldWork();
        return;
    }
    OnStop();
}

void CKelvaneDlg::StopHeldWork() {
    // Asked before the stop, whose own exchanges are no action of the user's.
    const bool underWay = ui::actionUnderWay();
    if (g_Connected == 0) {
        StopConnecting();
    } else {
        StopAll();
    }
    // The action's open box goes away as dismissed, after the stop has aborted the action:
    // whatever the handler does with the answer, its held work from here on runs out as
    // after STOP. The boxes of the close itself take their answers undisturbed.
    if (underWay && !m_closing) ui::prompter().dismissOpenBox();
}

// Without a connection the action under way is a connect that identifies the controller
// or searches its baud rate: it ends at its next exchange, and no stop command goes to a
// controller that is not known yet.
void CKelvaneDlg::StopConnecting() {
    if (g_Driver == nullptr || !ui::actionUnderWay()) return;
    ui::abortHeldWork();
    g_Driver->TVQ_SetAbortFlag();
}

void CKelvaneDlg::RegisterEscHotKey() {
    const int mode = g_Settings.ESCkeyMode;
    if (mode == m_nEscKeyMode) return;
    if (mode == 2) {
        ui::registerHotKey(this, kEscHotKey, ui::VK_ESCAPE);
    } else {
        ui::unregisterHotKey(this, kEscHotKey);
    }
    m_nEscKeyMode = mode;
}

void CKelvaneDlg::ReleaseEscHotKey() {
    ui::unregisterHotKey(this, kEscHotKey);
}

// The red rounded STOP button, drawn at four times its size and reduced smoothly so that
// the corners and the text look clean; pressed it is darker and its text moves down right.
// It looks the same enabled and disabled.
void CKelvaneDlg::OnDrawItem(const ui::DrawItem& item) {
    constexpr int kScale = 4;
    QImage big(item.rect.size() * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(palette().color(QPalette::Active, QPalette::Button));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = item.selected ? QColor(205, 33, 29) : QColor(237, 42, 37);
    p.setPen(QPen(colour, 4));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(big.rect()).adjusted(2, 2, -2, -2), 24, 24);
    int height = -QFontInfo(font()).pixelSize();
    if (height == 0) height = -12;
    QFont stopFont = font();
    stopFont.setPixelSize(std::abs(5 * height / 4 * 4));
    stopFont.setWeight(QFont::Bold);
    stopFont.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(stopFont);
    p.setPen(Qt::white);
    const QRect measured = p.boundingRect(big.rect(), Qt::AlignHCenter | Qt::TextSingleLine, "STOP");
    QRect text(measured.left(), (big.height() - measured.height()) / 2, measured.width(), measured.height());
    if (item.selected) text.translate(kScale, kScale);
    p.drawText(text, Qt::AlignHCenter | Qt::TextSingleLine, "STOP");
    p.end();
    item.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    item.painter.drawImage(item.rect, big);
}
