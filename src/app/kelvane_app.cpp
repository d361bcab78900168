#include "app/kelvane_app.h"

#include "app/kelvane_dlg.h"

int CKelvaneApp::InitInstance() {
    CKelvaneDlg dlg;
    dlg.OnInitDialog();
    dlg.runModal();
    dlg.OnDestroy();
    return 0;
}
