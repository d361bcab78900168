// The main window's keys: the Alt shortcuts, Esc as STOP, the PC function keys, and the
// keys it passes on to the current page. Pages post the keys of the main window here.
#include <QApplication>
#include <QPointer>

#include "app/kelvane_app.h"
#include "app/kelvane_dlg.h"
#include "app/page_base.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/firmware_update_page.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"

namespace {

bool IsFunctionKey(ui::WParam key) {
    return key >= ui::VK_F2 && key <= ui::VK_F12;
}

bool IsAltF4(const ui::KeyMessage& message) {
    return message.message == ui::WM_SYSKEYDOWN && message.key == ui::VK_F4;
}

}  // namespace

void CKelvaneDlg::MapKeyMessages() {
    for (unsigned id : {ui::WM_KEYDOWN, ui::WM_SYSKEYDOWN}) {
        onMessage(id, [this, id](ui::WParam key, ui::LParam data) {
            const ui::KeyMessage message{id, key, data, this};
            if (!PreTranslateMessage(message)) OnUnhandledKey(message);
            return ui::MsgResult{0};
        });
    }
    onMessage(ui::WM_HOTKEY, [this](ui::WParam, ui::LParam) {
        OnHotKey();
        return ui::MsgResult{0};
    });
}

bool CKelvaneDlg::preTranslateKey(const ui::KeyMessage& message) {
    if (!message.keyDown()) return false;
    return PreTranslateMessage(message) || OnUnhandledKey(message);
}

bool CKelvaneDlg::OnUnhandledKey(const ui::KeyMessage& message) {
    if (message.repeat()) return false;
    if (IsAltF4(message)) {
        OnCancel();
        return true;
    }
    if (message.message == ui::WM_KEYDOWN && message.key == ui::VK_F1) {
        CKelvaneApp::OnHelp();
        return true;
    }
    return false;
}

bool CKelvaneDlg::PreTranslateMessage(const ui::KeyMessage& message) {
    if (message.message == ui::WM_SYSKEYDOWN && !message.repeat()) {
        if (IsAltF4(message)) return false;
        if (OnAltShortcut(message)) return true;
    }
    if (message.key == ui::VK_ESCAPE) {
        // Mode 2 takes Esc as a hot key before any window sees it; mode 0 ignores it. Esc
        // never closes the window.
        if (g_Settings.ESCkeyMode == 1) OnHotKey();
        return true;
    }
    return OnFunctionOrPageKey(message);
}

bool CKelvaneDlg::OnFunctionOrPageKey(const ui::KeyMessage& message) {
    const bool own = message.target == this || isAncestorOf(message.target);
    if (!own) return false;
    if (IsFunctionKey(message.key) && !IsAltF4(message)) {
        ExecuteFKey(static_cast<int>(message.key));
        return true;
    }
    if (message.message == ui::WM_KEYDOWN && g_CurrentPage != nullptr && g_CurrentPage->WindowExists())
        PassKeyToPage(message);
    return false;
}

// The page gets a copy of a key pressed in the main window (the tree, a button) and the
// focus; the key itself still reaches the control it was pressed in.
void CKelvaneDlg::PassKeyToPage(const ui::KeyMessage& message) {
    QPointer<ui::Page> page = g_CurrentPage->Window();
    ui::postCall([page] {
        if (!page.isNull()) page->takeFocus();
    });
    ui::postMessage(page, message.message, message.key, message.data);
}

// True when the shortcut consumed the key; false when it is passed on.
bool CKelvaneDlg::OnAltShortcut(const ui::KeyMessage& message) {
    // A firmware job's links are its own: a connect or disconnect would cut its download.
    const bool takesLink = message.key == 'B' || message.key == 'D' || message.key == 'R' || message.key == 'T';
    if (takesLink && g_FirmwareJobRunning != 0) return true;
    switch (message.key) {
        case 'B':
            // The service mode's shortcut; while the Connect page is shown it is that page's
            // Alt+B, whatever has the focus, as the box of a controller found in its boot
            // loader names it.
            if (g_Connected != 0 || (g_ServiceFile == 0 && g_CurrentPage != &g_DialogConnect)) return false;
            g_DialogConnect.ConnectToBootLoader();
            return true;
        case 'U':
            UnlockPage(g_ShowFirmwarePage, g_ServiceFile == 0);
            return true;
        case 'S':
            if (g_ServiceFile == 0 || g_ServiceRestricted == 1) {
                g_ServiceFile = 1;
                g_ServiceRestricted = 0;
                RefreshAll(1, 1);
            }
            return true;
        case 'O':
            UnlockPage(g_ShowScopePage, g_ServiceFile == 0);
            return true;
        case 'C':
            if (g_CurrentPage != &g_Dialog1) return false;
            ui::postMessage(g_Dialog1.Window(), WM_OPEN_CAL_LEARN);
            return true;
        case 'P':
            ToggleProtocolWindow();
            return true;
        case 'T':
            if (g_Connected != 0) return false;
            ConnectInTerminalMode();
            return true;
        case 'R':
            ConnectAndReadSetup();
            return true;
        case 'D':
            if (g_Connected != 0 || g_LinkLost != 0) {
                PressConnectButton(IDC_CONNECT_DISCONNECT);
                g_PollingSuspended = 1;
                g_DialogConnect.Disconnect();
                ShowConnectPageAfterDisconnect();
            }
            return true;
        case 'K':
            UnlockPage(g_ShowCorrectionPage, true);
            return true;
        case 'L':
            g_Language = g_Language + 1 >= 3 ? 0 : g_Language + 1;
            RefreshAll(0, 0);
            return true;
        default:
            return false;
    }
}

// The tree gains the node of a page an Alt key unlocks; in service mode the Firmware
// Update and Scope nodes are there anyway.
void CKelvaneDlg::UnlockPage(int& unlocked, bool allowed) {
    if (unlocked != 0 || !allowed) return;
    unlocked = 1;
    BuildPageTree(1);
}

// The disconnect greys the page tree: the Connect page is shown, as after a disconnect on
// it, so that the next connection is a click away. The page the user was on stays the one
// the next connection returns to.
void CKelvaneDlg::ShowConnectPageAfterDisconnect() {
    if (g_CurrentPage == &g_DialogConnect) return;
    const int lastDialog = g_Settings.LastDialog;
    SelectNode(kNodeConnect);
    g_Settings.LastDialog = lastDialog;
}

void CKelvaneDlg::PressConnectButton(int id) {
    if (g_DialogConnect.WindowExists()) g_DialogConnect.Window()->check(id, true);
}

void CKelvaneDlg::ToggleProtocolWindow() {
    g_ShowProtocolWindow = g_ShowProtocolWindow == 0 ? 1 : 0;
    if (g_DialogConnect.WindowExists())
        g_DialogConnect.Window()->check(IDC_CONNECT_SHOW_PROT, g_ShowProtocolWindow != 0);
    if (g_Connected == 0) return;
    // The driver's window takes the focus when it appears; the user keeps typing where he was.
    QPointer<QWidget> focus = QApplication::focusWidget();
    ApplyProtocolWindow();
    if (!focus.isNull()) focus->setFocus(Qt::OtherFocusReason);
}

// A terminal-mode connect transfers no setup, so the user's choice of direction stays.
void CKelvaneDlg::ConnectInTerminalMode() {
    g_TerminalMode = 1;
    g_PollingSuspended = 1;
    PressConnectButton(IDC_CONNECT_BUTTON);
    g_BootLoaderMode = 0;
    ui::sendMessage(g_DialogConnect.Window(), WM_CONNECT_REQUEST, 1, 0);
}

// Always reads the setup from the controller, and leaves the user's choice of direction as
// it was.
void CKelvaneDlg::ConnectAndReadSetup() {
    g_PollingSuspended = 1;
    const bool sendSelected = g_SendSetupOnConnect != 0;
    if (sendSelected) {
        g_SendSetupOnConnect = 0;
        g_DialogConnect.ShowSetupDirection();
    }
    PressConnectButton(IDC_CONNECT_BUTTON);
    g_BootLoaderMode = 0;
    ui::sendMessage(g_DialogConnect.Window(), WM_CONNECT_REQUEST, 2, 0);
    if (!sendSelected) return;
    steady::sleepMs(100);
    g_SendSetupOnConnect = 1;
    g_DialogConnect.ShowSetupDirection();
}
