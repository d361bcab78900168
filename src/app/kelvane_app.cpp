#include "app/kelvane_app.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"

namespace {

constexpr int kRetryMs = 50;

// Closes the main window as its Close button does. Nobody may be there to answer, so
// every question from now on takes its default answer, and one on the screen is put
// away first; the close waits until the window's own event loop runs.
void CloseOnRequest(CKelvaneDlg& dlg) {
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* question = qobject_cast<QDialog*>(modal)) question->reject();
    if (modal != nullptr || !dlg.inModalLoop()) {
        QTimer::singleShot(kRetryMs, &dlg, [&dlg] { CloseOnRequest(dlg); });
        return;
    }
    dlg.OnCancel();
}

}  // namespace

int CKelvaneApp::InitInstance() {
    CKelvaneDlg dlg;
    ui::TerminationRequests termination([&dlg] { CloseOnRequest(dlg); });
    if (dlg.OnInitDialog()) dlg.runModal();
    dlg.OnDestroy();
    // A batch run ends with the code of its result line.
    return g_BatchExitCode >= 0 ? g_BatchExitCode : 0;
}
