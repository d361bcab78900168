// What gets through while the program holds the window for work it runs on the
// user-interface thread (platform/ui/held_work.h): STOP, Esc, Close and the close box;
// and the close that waits for that work to end.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/kelvane_dlg.h"
#include "app/work_progress.h"
#include "core/settings.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"

namespace {

constexpr int kCloseRetryMs = 50;

}  // namespace

void CKelvaneDlg::InstallHeldWorkInput() {
    ui::HeldWorkInput input;
    input.stopButton = item(IDC_STOP);
    input.stop = [this] { StopHeldWork(); };
    input.buttons = {item(IDC_CLOSE)};
    // Esc in mode 1 is STOP inside the program's windows; mode 2 takes it as the hot key.
    input.escape = [this] {
        if (g_Settings.ESCkeyMode == 1) OnHotKey();
    };
    input.mainWindow = this;
    ui::setHeldWorkInput(std::move(input));
    InstallWorkProgress(*this);
}

void CKelvaneDlg::RemoveHeldWorkInput() {
    ui::setHeldWorkInput({});
    RemoveWorkProgress();
}

void CKelvaneDlg::CloseWhenFree() {
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    // An open popup menu closes as if dismissed: what it offered is not chosen.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr) popup->close();
    if (m_closing) {
        // The close runs already (a second Close, a signal during its box): what it asks
        // takes the answer it would take with no one there, and it goes on undisturbed.
        ui::prompter().answerOpenBoxUnattended();
        return;
    }
    const bool underWay = ui::actionUnderWay();
    // The action stops and its open box goes away as STOP has them do.
    if (underWay && !ui::heldWorkAborted()) StopHeldWork();
    // A box opened since, or a dialog, is put away too: what it asked for is not done.
    bool open = ui::prompter().dismissOpenBox();
    if (!open) {
        QWidget* modal = ui::activeQuestion();
        if (auto* question = qobject_cast<QDialog*>(modal)) {
            question->reject();
        } else if (modal != nullptr) {
            modal->close();
        }
        open = modal != nullptr;
    }
    if (underWay || open || popup != nullptr || !inModalLoop()) {
        if (m_closePending) return;
        m_closePending = true;
        QTimer::singleShot(kCloseRetryMs, this, [this] {
            m_closePending = false;
            CloseWhenFree();
        });
        return;
    }
    OnCancel();
}
