#include "app/kelvane_app.h"

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "platform/ui/held_work.h"
#include "platform/ui/termination.h"

int CKelvaneApp::InitInstance() {
    CKelvaneDlg dlg;
    // Nobody may be there to answer: the window closes as its Close button does.
    ui::TerminationRequests termination([&dlg] { dlg.CloseWhenFree(); });
    const bool run = dlg.OnInitDialog();
    // What the start-up held the window for (the connect at start) is over: the event loop
    // it would have returned to starts only now.
    ui::startUpWorkReturned();
    if (run) dlg.runModal();
    dlg.OnDestroy();
    // A batch run ends with the code of its result line.
    return g_BatchExitCode >= 0 ? g_BatchExitCode : 0;
}
