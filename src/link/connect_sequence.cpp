// The connect sequence after the port is open, the offline mode and the disconnect.
#include <chrono>
#include <utility>

#include "app/kelvane_dlg.h"
#include "app/page_list.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "app/tool_page_hooks.h"
#include "core/controller_units.h"
#include "core/ets_image.h"
#include "core/loader_params.h"
#include "core/log.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "link/connect_page.h"
#include "link/connect_target.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/axis/scope_page.h"
#include "pages/ets/correction_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/pallora_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kQuiraCaption = "QUIRA INTERPRETER";
// The Synchronize Settings page's text of a read that failed.
constexpr std::size_t kTextReadFailed = 15;
// The driver's interface type of a boot loader, and the rate it speaks.
constexpr int kBootLoaderLink = 5;
constexpr int kBootLoaderBaud = 115200;

// Why a connect failed: the texts of the driver binding and the port text, else the
// text of the driver's result for the port.
std::string FailureText(int result) {
    if (result >= -4 && result <= -1) return g_TextConnect[12 + (-result - 1)];
    return FormatConnectError(result, g_PortName.str());
}

// The results a controller gives that answers nothing.
bool NoResponse(int result) {
    return result == MORVA_ERR_TIMEOUT || result == MORVA_ERR_COMM || result == MORVA_ERR_SEND;
}

// A controller whose firmware update was cut short waits in its boot loader, which
// answers none of the connect's questions: it is asked on the boot loader's own link
// (115200 baud), where it answers ESC with its name, or with "Update aborted." when it
// was left receiving.
bool BootLoaderAnswers() {
    const ConnectTarget target = ParsePortText(g_PortName.str());
    if (g_Driver == nullptr || target.result != 0 ||
        g_Driver->TVQ_ConnectSimple(kBootLoaderLink, target.openName.c_str(), kBootLoaderBaud, 0) != 0)
        return false;
    char reply[92] = {};
    g_Driver->TVQ_SendString("\x1b", reply, 91, 1, 250);
    const std::string text = reply;
    return text.find("oader") != std::string::npos || text.find("orted.") != std::string::npos;
}

// The line the connect puts before the end word of a definition it ends: to whoever lists
// the macro, a note of what happened; to a controller outside a definition, a line it
// refuses and does nothing with. The time makes it the only line of its kind.
std::string DefinitionEndMark() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return "; definition ended at connect " + std::to_string(ms.count());
}

// A macro send whose link was lost inside a definition leaves the controller storing
// every line it receives in that macro instead of carrying it out, so it answers none of
// the connect's questions. The end word ends such a definition (outside one the controller
// refuses it and does nothing), and the line sent just before it is then the macro's last:
// it names the macro and shows that a definition was open. Its number, else -1.
int EndOpenMacroDefinition() {
    const ConnectTarget target = ParsePortText(g_PortName.str());
    const int baud = static_cast<int>(g_BaudRate);
    // A link that asks nothing of its own: a controller inside a definition stores every
    // question as well.
    if (g_Driver == nullptr || target.result != 0 ||
        g_Driver->TVQ_ConnectSimple(kBootLoaderLink, target.openName.c_str(), baud, 0) != 0)
        return -1;
    const std::string mark = DefinitionEndMark();
    for (const std::string& line : {std::string("\r"), mark + "\r", std::string("mend\r")}) {
        if (g_Driver->TVQ_SendString(line.c_str(), nullptr, 0, 0, 150) != 0) return -1;
        ui::pauseHeld(std::chrono::milliseconds(4));
    }
    if (g_Driver->TVQ_ConnectSimple(g_InterfaceType, target.openName.c_str(), baud, 0) != 0) return -1;
    return MacroEndingWith(mark);
}

// A connect that had no answer from a controller whose boot loader answers: the window and
// batch mode name it alike.
bool WaitsInBootLoader(int result) {
    return NoResponse(result) && g_BootLoaderMode == 0 && BootLoaderAnswers();
}

}  // namespace

void CDialogConnect::OnConnectRequest(int wParam, int lParam) {
    if (wParam == 2) {
        wParam = 1;
    } else if (g_Connected != 0) {
        g_Connecting = 0;
        return;
    }
    g_Connecting = 1;
    g_LinkLost = 0;
    g_PollingSuspended = 1;
    g_ControllerType = 0;
    ForgetControllerUnits();
    g_BootLoaderMode = lParam != 0 ? 1 : 0;
    int result = OpenConnection(0);
    // The driver's open asked the controller (the boot loader's link asks nothing).
    m_bControllerAnswered = result == 0 && g_BootLoaderMode == 0;
    if (m_bShowSteps != 0) {
        SetMainLine("Version ...");
        SetPictures(kPicLampConnecting, kPicLampConnecting);
    }
    if (result == 0) result = QueryControllerVersion();
    qCDebug(logLink) << "identification gives" << result << "- type" << Qt::hex << g_ControllerType << Qt::dec
                     << "firmware" << g_FirmwareVersion << "axes" << g_AxisCount << "version"
                     << QString::fromStdString(g_ControllerVersionText);
    if (result == 0) {
        ConnectSucceeded(wParam);
        return;
    }
    ConnectFailed(result);
    // A controller whose open macro definition the failure ended answers again: once.
    if (std::exchange(m_nEndedMacro, -1) >= 0 && !m_bConnectingAgain) {
        m_bConnectingAgain = true;
        OnConnectRequest(wParam, lParam);
        m_bConnectingAgain = false;
    }
}

void CDialogConnect::ConnectSucceeded(int wParam) {
    ui::Page* wnd = Window();
    EnableTree(true);
    EnablePortControls(false);
    g_PortName = wnd->itemText(IDC_CONNECT_PORT).substr(0, 15);
    std::string baud = wnd->itemText(IDC_CONNECT_BAUD);
    g_BaudRate = ParseRounded(baud);
    SetStatusDisplay(2);
    wnd->enableItem(IDC_CONNECT_BUTTON, false);
    wnd->check(IDC_CONNECT_BAUD_DETECT, false);
    wnd->enableItem(IDC_CONNECT_BAUD_DETECT, false);
    wnd->enableItem(IDC_CONNECT_DISCONNECT, true);
    g_DialogOvra.ReadModuleVersion();
    g_Connected = 1;
    SetStatusDisplay(2);
    wnd->check(IDC_CONNECT_BUTTON, true);
    bool transferred = false;
    bool readFailed = false;
    m_nSetupTransfer = -1;
    if (g_BootLoaderMode == 0 && g_TerminalMode == 0) {
        if (g_ScanEtsOnConnect != 0 && g_BatchAction == 0 && g_ConnectHooks.scanEts) {
            SetConnectStatusText("ETS ...", 2);
            g_ConnectHooks.scanEts();
        }
        if (wParam == 1 && (g_BatchAction == 0 || g_BatchAction == 4)) {
            SetConnectStatusText("Parameter ...", 2);
            const int showErrors = g_Settings.ShowErrorProtocol;
            g_Settings.ShowErrorProtocol = 0;
            if (g_ConnectHooks.transferSetup)
                m_nSetupTransfer = g_ConnectHooks.transferSetup(g_SendSetupOnConnect != 0) ? 1 : 0;
            g_Settings.ShowErrorProtocol = showErrors;
            transferred = true;
            readFailed = g_SendSetupOnConnect == 0 && (m_nSetupTransfer == 0 || ui::heldWorkAborted());
            // A transfer cut short (STOP, Esc, a line that timed out) may have left the
            // units it noted behind the controller's: they are asked again before use.
            if (m_nSetupTransfer == 0) ControllerUnitsMayHaveChanged();
        }
    }
    if (!transferred && g_BatchAction != 0) ReadEtsPresence();
    // A controller that fell silent or went away after it was identified: no response.
    if (DriverLinkLost()) {
        qCDebug(logLink) << "link lost while connecting";
        ConnectFailed(MORVA_ERR_COMM);
        return;
    }
    UpdateCapabilityFlags();
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 0);
    SelectFirstPage();
    if (g_DialogScope.WindowExists()) ui::postMessage(g_DialogScope.Window(), WM_SCOPE_DATA, 2, 0);
    if (PageBase* page = g_CurrentPage; page != nullptr && page != &g_DialogScope) {
        // The page prepares itself again for the new controller once this handler ended.
        ui::postCall([page] {
            if (g_CurrentPage != page) return;
            page->Hide();
            page->Show();
        });
    }
    // A read that failed, or that STOP or Esc cut short, leaves values on the pages the
    // controller did not give: the message line says so, as Read Controller does.
    if (readFailed) ShowControllerVersionLine(g_TextLoadSave[kTextReadFailed]);
    g_WorkerBusy = 0;
    g_PollingSuspended = 0;
    g_Connecting = 0;
}

void CDialogConnect::ReadEtsPresence() {
    g_EtsPresentMask = 0;
    std::string reply;
    if (SendQuery("?etspresent\r", reply, 127, 400) != 0 || reply.size() < 4) return;
    if (reply[0] != '0' && reply[0] != '1') return;
    if (reply[0] == '1') g_EtsPresentMask |= 1;
    for (int i = 1; i < 4; ++i) {
        if (reply[static_cast<std::size_t>(i)] == '1') g_EtsPresentMask |= 1 << i;
    }
}

void CDialogConnect::SelectFirstPage() {
    if (m_pMainDlg == nullptr) return;
    int node = g_Settings.LastDialog;
    if (g_BootLoaderMode != 0) {
        node = kNodeFirmwareUpdate;
    } else if (g_TerminalMode != 0) {
        node = kNodeTerminal;
    } else {
        if (g_WorkerThread != nullptr && g_BatchAction == 0) {
            g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
            g_WorkerThread->PostThreadMessage(WM_TASK_READ_STATUS);
        }
        if (node < 0 || node >= kTreeNodeCount || m_pMainDlg->NodeItem(node) == nullptr ||
            node == kNodeConnect)
            node = kNodeManualMove;
        if (g_BatchAction != 0) {
            g_Settings.LastDialog = kNodeSync;
            node = kNodeSync;
        }
    }
    m_pMainDlg->SelectNode(node);
}

// A controller inside a macro definition stores the connect's questions instead of
// answering them: only one that never answered may be defining a macro.
bool CDialogConnect::MayBeDefiningMacro(int result) const {
    return NoResponse(result) && g_BootLoaderMode == 0 && !m_bControllerAnswered;
}

void CDialogConnect::ConnectFailed(int result) {
    // A link lost after the controller had answered is said as such; the questions for a
    // controller that answers nothing would only open the port again.
    const bool linkLost = m_bControllerAnswered && DriverLinkLost();
    g_Connected = 0;
    ui::Page* wnd = Window();
    wnd->check(IDC_CONNECT_BUTTON, false);
    // A connect that fails after the identification had set the page up as connected.
    wnd->enableItem(IDC_CONNECT_BUTTON, true);
    wnd->enableItem(IDC_CONNECT_BAUD_DETECT, true);
    wnd->enableItem(IDC_CONNECT_DISCONNECT, false);
    SetStatusDisplay(0);
    // A connect that STOP or Esc ended fails without a word. Its identification put back what
    // the program knew of the controller before, but nothing is connected: the version line
    // stays as the open left it, empty.
    const bool stopped = ui::heldWorkAborted();
    if (stopped) ShowControllerVersionLine("");
    if (g_BatchAction == 0 && !stopped) {
        if (result >= -4 && result <= -1) {
            AskUser(g_TextConnect[12 + (-result - 1)], "Kelvane", ui::Buttons::Ok, ui::Icon::Error);
        } else if (linkLost) {
            AskUser(ConnectLinkLostText(g_PortName.str()), "Kelvane", ui::Buttons::Ok, ui::Icon::Error);
        } else {
            std::string reply;
            int value = 0;
            // The instruction set is the reply's leading integer, whatever words follow it.
            if (g_BootLoaderMode == 0 && SendQuery("getipreter\r", reply, 127, 250) == 0)
                value = FirstInt(reply).value_or(0);
            if (value == 2) {
                OfferQuiraSwitch();
            } else if (WaitsInBootLoader(result)) {
                // The way the box names starts on the Connect page.
                if (m_pMainDlg != nullptr) m_pMainDlg->ShowConnectPageAfterDisconnect();
                AskUser(BootLoaderFoundText(g_PortName.str()), "Kelvane", ui::Buttons::Ok, ui::Icon::Warning);
            } else if (MayBeDefiningMacro(result) && (m_nEndedMacro = EndOpenMacroDefinition()) >= 0) {
                AskUser(MacroDefinitionEndedText(g_PortName.str(), m_nEndedMacro), "Kelvane", ui::Buttons::Ok,
                        ui::Icon::Warning);
            } else if (!ui::heldWorkAborted()) {
                // STOP or Esc while the questions above waited ends the connect as before them.
                AskUser(FormatConnectError(result, g_PortName.str()), "Kelvane", ui::Buttons::Ok,
                        ui::Icon::Error);
            }
        }
    } else if (g_BatchAction != 0) {
        // The result line says only that nothing is connected: the reason goes beside it.
        if (linkLost) {
            NoteOnStandardError(ConnectLinkLostText(g_PortName.str()));
        } else if (WaitsInBootLoader(result)) {
            NoteOnStandardError(BootLoaderFoundText(g_PortName.str()));
        } else if (MayBeDefiningMacro(result) && (m_nEndedMacro = EndOpenMacroDefinition()) >= 0) {
            NoteOnStandardError(MacroDefinitionEndedText(g_PortName.str(), m_nEndedMacro));
        } else {
            NoteOnStandardError(FailureText(result));
        }
    }
    if (g_Driver != nullptr) {
        // The port is closed again also after STOP.
        ui::HeldCleanup cleanup;
        g_Driver->TVQ_Disconnect();
    }
    EnableTree(false);
    EnablePortControls(true);
    g_Connecting = 0;
}

void CDialogConnect::OfferQuiraSwitch() {
    SetStatusDisplay(2);
    if (AskUser(g_TextConnect[18], kQuiraCaption, ui::Buttons::YesNo, ui::Icon::Warning, 1) !=
        ui::Answer::Yes) {
        SetStatusDisplay(0);
        return;
    }
    if (SendCommand("\r\n1 setipreter\r\n", 150) != 0) return;
    steady::sleepMs(50);
    g_QuiraSwitched = 1;
    g_QuiraUserChanged = 0;
    AskUser(g_TextConnect[19], kQuiraCaption, ui::Buttons::Ok, ui::Icon::Warning);
    SetPictures(kPicLampConnecting, kPicLampConnecting);
    ui::postMessage(Window(), WM_CONNECT_REQUEST, 1, 0);
}

// ---- Offline mode ------------------------------------------------------------------

void CDialogConnect::OnOfflineMode() {
    SetOfflineIdentity();
    g_TerminalMode = 0;
    g_Settings.HideSetup = 0;
    g_OfflineMode = 1;
    g_EtsPresentMask = 15;
    for (int& lock : g_AxisLockState) lock = 0;
    UpdateCapabilityFlags();
    g_DisplayType = -1;
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 0);
    EnableTree(true);
    SetStatusDisplay(3);
}

// ---- Disconnect --------------------------------------------------------------------

void CDialogConnect::Disconnect() {
    // What a page holds changed in the controller across the user's steps and the
    // worker's runs goes back while the link is still there: the loader's adjust mode
    // (which asks, as its button does, but not in the close), Measure Pitch and the
    // correction's acquisition.
    if (g_LoaderAdjustBackup.Active()) {
        g_DialogPallora.LeaveLoaderAdjustMode(m_pMainDlg == nullptr || !m_pMainDlg->Closing());
        g_LoaderAdjustBackup = LoaderAdjustBackup{};
    }
    g_Dialog1.PutBackMeasurePitch();
    g_DialogCorrection.PutBackAcquisition();
    g_PollingSuspended = 1;
    g_PollState = 0;
    ForgetSerialNumber();
    if (g_QuiraSwitched != 0) RestoreQuiraSet();
    EnableTree(false);
    g_Connected = 0;
    g_LinkLost = 0;
    if (g_Driver != nullptr) g_Driver->TVQ_Disconnect();
    ShowDisconnected();
    ShowControllerVersionLine("");
    if (g_WorkerThread != nullptr) g_WorkerThread->m_bAbort = 1;
    // Every page shows that nothing is connected any more (the Info page its "---").
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 0);
    qCDebug(logLink) << "disconnected";
}

void CDialogConnect::ShowDisconnected() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    EnablePortControls(true);
    SetStatusDisplay(0);
    wnd->check(IDC_CONNECT_DISCONNECT, false);
    wnd->enableItem(IDC_CONNECT_DISCONNECT, false);
    wnd->enableItem(IDC_CONNECT_BUTTON, true);
    wnd->check(IDC_CONNECT_BUTTON, false);
    wnd->check(IDC_CONNECT_BAUD_DETECT, false);
    wnd->enableItem(IDC_CONNECT_BAUD_DETECT, true);
}

void CDialogConnect::LeaveConnection(const std::string& messageLine) {
    if (g_Connected != 0) {
        g_Connected = 0;
        if (g_Driver != nullptr) g_Driver->TVQ_Disconnect();
        ShowDisconnected();
        // Every page shows that nothing is connected; the page tree stays, so that the
        // Connect page can be reached.
        if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(0, 0);
    }
    ShowControllerVersionLine(messageLine);
    qCDebug(logLink) << "connection left:" << QString::fromStdString(messageLine);
}

void CDialogConnect::ConnectAgain(int wParam) {
    g_Connected = 0;
    ui::postMessage(Window(), WM_CONNECT_REQUEST, wParam, 0);
}

void CDialogConnect::OnLinkLost() {
    if (g_Connected == 0 || g_Connecting != 0) return;
    g_LinkLost = 1;
    g_Connected = 0;
    // A task under way ends at its next exchange, which fails at once anyway.
    if (g_WorkerThread != nullptr) g_WorkerThread->m_bAbort = 1;
    SetStatusDisplay(0);
    // The page tree stays, so that the Connect page and its Disconnect can be reached.
    if (m_pMainDlg != nullptr) m_pMainDlg->SetSidePanel(g_SidePanelMask, g_SidePanelType.load());
    if (g_ToolPageHooks.showLinkState) g_ToolPageHooks.showLinkState();
    ShowControllerVersionLine(LinkLostText(g_PortName.str()));
    qCDebug(logLink) << "link lost:" << QString::fromStdString(g_PortName.str());
}

int CDialogConnect::ClearErrorAndSync() {
    return ::ClearErrorAndSync();
}
