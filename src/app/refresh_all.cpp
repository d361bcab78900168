// Bringing the main window and every page up to date, and the small helpers of the
// page protocol.
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/settings.h"
#include "core/theme.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/held_work.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

std::function<void(const char*)> CKelvaneDlg::s_hookObserver;

void CKelvaneDlg::RefreshAll(int rebuild, int quiet) {
    if (rebuild != 0) {
        BuildPageTree(quiet);
    } else {
        SetTreeCaptions();
    }
    UpdateTitle(1);
    ApplyTheme();
    RefreshMainTexts();
    for (int id : kPosMarkIds) SetItemPicture(id, kPicPosMarkNone);
    ApplyJoystickSwitch();
    RefreshPageHooks();
    ApplyProtocolWindow();
    RegisterEscHotKey();
}

int ProtocolWindowLevel(int level) {
    return g_DarkTheme != 0 && g_DllVersion >= 1.5449 ? level + 10 : level;
}

void CKelvaneDlg::ApplyProtocolWindow() {
    if (g_Driver == nullptr) return;
    if (g_Connected == 0 || g_ShowProtocolWindow == 0) {
        g_Driver->TVQ_SetShowProt(0);
        return;
    }
    g_Driver->TVQ_SetShowProt(ProtocolWindowLevel(g_ProtocolLevel));
    const char* language = g_Language == 1 ? "German" : (g_Language == 2 ? "French" : "English");
    g_Driver->TVQ_SetLanguage(language);
}

void CKelvaneDlg::RefreshMainTexts() {
    setItemText(IDC_CLOSE, g_TextMain[0]);
    setItemText(IDC_HELP, g_TextMain[1]);
    setItemText(IDC_AXIS_STATE_LABEL, g_TextMain[2]);
    setItemText(IDC_STATUS_LABEL, g_TextMain[3]);
    setItemText(IDC_ENCODER, g_TextMain[4]);
}

void CKelvaneDlg::ApplyTheme() {
    const bool changed = ApplyColorScheme(g_Settings.UseColor);
    QPalette treePalette = m_tree->palette();
    treePalette.setColor(QPalette::Active, QPalette::Base, GetThemeBackColor());
    treePalette.setColor(QPalette::Inactive, QPalette::Base, GetThemeBackColor());
    treePalette.setColor(QPalette::Disabled, QPalette::Base, GetThemeDisabledColor());
    m_tree->setPalette(treePalette);
    setAutoFillBackground(UsesWhiteBackground(g_Settings.UseColor));
    QPalette own = palette();
    own.setColor(QPalette::Window, UsesWhiteBackground(g_Settings.UseColor)
                                       ? QColor(Qt::white)
                                       : QPalette().color(QPalette::Window));
    setPalette(own);
    if (g_InitDone != 0 && changed) update();
}

void CKelvaneDlg::ShowBusyWindow(const std::string& text) {
    if (g_BusyWindow != nullptr) g_BusyWindow->showText(text);
}

void CKelvaneDlg::LowerCase(char* text) {
    for (int i = 0; i < 1024 && text[i] != '\0'; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
}

int WaitForThreadIdle(int timeoutMs) {
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || !worker->IsRunning() || worker->m_bIdle != 0) return 1;
    // A worker that has not looked at its messages yet runs no communication: on a loaded
    // machine it may take long to start, and the time-out counts from then. STOP, Esc and
    // Close end this wait (0, as a worker that stays busy gives), as in a pause of held work.
    if (worker->m_bReady == 0) {
        const auto started = [worker] {
            return !worker->IsRunning() || worker->m_bReady != 0 || worker->m_bExit != 0 ||
                   (ui::heldWorkAborted() && !ui::heldCleanupRunning());
        };
        while (!started()) ui::waitWhileServing(started, std::chrono::seconds(1));
        if (worker->IsRunning() && worker->m_bReady == 0) return 0;
    }
    // Serves the worker's calls meanwhile and returns as soon as the worker is idle.
    ui::waitWhileServing(
        [worker] { return !worker->IsRunning() || (worker->m_bIdle != 0 && g_TimerPosting == 0); },
        std::chrono::milliseconds(std::max(timeoutMs, 0)));
    return !worker->IsRunning() || worker->m_bIdle != 0 ? 1 : 0;
}
