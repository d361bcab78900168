/*
 * Builds the connect page and opens connections from it. The connect button, Enter in the port
 * field, the automatic connect and the baud search meet in OnConnectClicked, which waits for the
 * worker to be idle and then calls OnConnectRequest; the boot loader key posts that request
 * instead. OpenConnection turns the fields of the page into the driver's connect call and stores
 * them in the global settings. SetStatusDisplay keeps the lamps and the connection line of page
 * and main window in step. The page's methods work on its controls directly, while
 * ShowControllerVersionLine can also be called from another thread.
 */
#include "link/connect_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <array>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/log.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "core/theme.h"
#include "link/connect_target.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/port_map.h"
#include "platform/ui/held_work.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

CDialogConnect g_DialogConnect;
ConnectHooks g_ConnectHooks;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// The array size must match the number of rows, since missing rows would become zeroed controls.
// Connect, Baud Auto Detect and Disconnect are push-like check boxes: they stay down after a click
// until code unchecks them, which is why the handlers test isChecked first. The captions are start
// values that SetCaptions replaces with translated ones.
constexpr std::array<ui::Control, 16> kControls = {{
    {IDC_CONNECT_PORT_LABEL, ControlKind::Static, "Serial Port or IP address", {10, 10, 120, 9}, 0},
    {IDC_CONNECT_PORT, ControlKind::ComboBox, "", {10, 21, 90, 120}, style::DropDown},
    {IDC_CONNECT_DEVICE, ControlKind::Static, "", {104, 23, 90, 9}, 0},
    {IDC_CONNECT_BAUD_LABEL, ControlKind::Static, "Baudrate", {200, 10, 60, 9}, 0},
    {IDC_CONNECT_BAUD, ControlKind::ComboBox, "", {200, 21, 60, 120}, 0},
    {IDC_CONNECT_BUTTON, ControlKind::CheckBox, "Connect", {10, 42, 80, 16}, style::PushLike},
    {IDC_CONNECT_BAUD_DETECT, ControlKind::CheckBox, "Baud Auto Detect", {95, 42, 80, 16}, style::PushLike},
    {IDC_CONNECT_DISCONNECT,
     ControlKind::CheckBox,
     "Disconnect",
     {180, 42, 80, 16},
     style::PushLike | style::Disabled},
    {IDC_CONNECT_STATUS, ControlKind::Bitmap, "", {270, 21, 20, 20}, style::Notify},
    {IDC_CONNECT_OPTIONS, ControlKind::GroupBox, "Program Start Options", {10, 70, 280, 78}, 0},
    {IDC_CONNECT_AUTO, ControlKind::CheckBox, "Automatically connect at program start", {18, 82, 260, 10}, 0},
    {IDC_CONNECT_SHOW_PROT, ControlKind::CheckBox, "Show protocol window", {18, 94, 260, 10}, 0},
    {IDC_CONNECT_SCAN_ETS, ControlKind::CheckBox, "Scan for ETS when connecting", {18, 106, 260, 10}, 0},
    {IDC_CONNECT_READ_SETUP,
     ControlKind::Radio,
     "Read setup from controller",
     {18, 120, 260, 10},
     style::Group},
    {IDC_CONNECT_SEND_SETUP, ControlKind::Radio, "Send setup to controller", {18, 132, 260, 10}, 0},
    {IDC_CONNECT_PICTURE, ControlKind::Bitmap, "", {10, 156, 280, 60}, 0},
}};

// Positions count as well as values: ScanComPorts preselects index 3, which is 57600, and
// SetBaudRate falls back to index 0, which is 9600.
const char* const kBaudRates[] = {"9600", "19200", "38400", "57600", "115200"};

// Case-sensitive and true for COM anywhere in the text. It separates serial ports from network
// addresses for the device label, the baud search and the connection line; opening relies on
// ParsePortText instead.
bool ContainsCom(const std::string& text) {
    return text.find("COM") != std::string::npos;
}

// At most 15 characters, as the fixed port and baud fields held.
std::string Cut15(const std::string& text) {
    return text.substr(0, 15);
}

}  // namespace

CDialogConnect::CDialogConnect() : PageBase(170) {}

void CDialogConnect::OnInitDialog() {
    // The controls must exist before the notifications are connected, because ConnectNotifications
    // looks up the port combo box and its edit field.
    CreateControls();
    ConnectNotifications();
    Window()->onMessage(WM_CONNECT_REQUEST, [this](ui::WParam wParam, ui::LParam lParam) -> ui::MsgResult {
        OnConnectRequest(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    });
    Window()->check(IDC_CONNECT_SHOW_PROT, g_ShowProtocolWindow != 0);
}

bool CDialogConnect::PreTranslateMessage(const ui::KeyMessage& message) {
    // Alt+B asks for the boot loader. Auto-repeat is filtered out so that holding the key posts
    // one request, and the key is consumed instead of going on to the main window.
    if (message.message == ui::WM_SYSKEYDOWN && message.key == 'B' && !message.repeat()) {
        ConnectToBootLoader();
        return true;
    }
    return ForwardKeyToMainWindow(message);
}

void CDialogConnect::ConnectToBootLoader() {
    // A connection that is open stays what it is: the request would be dropped, and the
    // mode would claim a boot loader that is not there.
    if (g_Connected != 0) return;
    // Set before the request is posted, because OpenConnection reads it when the message is
    // handled. This path must not go through OnConnectClicked, which clears the mode.
    g_BootLoaderMode = 1;
    ui::postMessage(Window(), WM_CONNECT_REQUEST, 1, 1);
}

void CDialogConnect::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(300, 220);
    wnd->createControls(kControls);
    for (const char* rate : kBaudRates) wnd->addString(IDC_CONNECT_BAUD, rate);
    SetPictures(kPicLampOff, -1);
}

void CDialogConnect::ConnectNotifications() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_CONNECT_BUTTON, ui::Notify::Clicked, [this] { OnConnectClicked(); });
    wnd->onNotify(IDC_CONNECT_BAUD_DETECT, ui::Notify::Clicked, [this] { OnBaudAutoDetect(); });
    wnd->onNotify(IDC_CONNECT_DISCONNECT, ui::Notify::Clicked, [this] {
        // The box also reports a click that releases it; only the press disconnects.
        if (Window()->isChecked(IDC_CONNECT_DISCONNECT)) Disconnect();
    });
    wnd->onNotify(IDC_CONNECT_STATUS, ui::Notify::Clicked, [this] {
        if (g_Connected == 0) OnOfflineMode();
    });
    wnd->onNotify(IDC_CONNECT_AUTO, ui::Notify::Clicked,
                  [this] { g_AutoConnect = Window()->isChecked(IDC_CONNECT_AUTO) ? 1 : 0; });
    wnd->onNotify(IDC_CONNECT_SCAN_ETS, ui::Notify::Clicked,
                  [this] { g_ScanEtsOnConnect = Window()->isChecked(IDC_CONNECT_SCAN_ETS) ? 1 : 0; });
    // Both radios share one handler that looks at the send button alone, so the setting comes out
    // right whichever of the two was clicked.
    for (int radio : {IDC_CONNECT_READ_SETUP, IDC_CONNECT_SEND_SETUP}) {
        wnd->onNotify(radio, ui::Notify::Clicked,
                      [this] { g_SendSetupOnConnect = Window()->isChecked(IDC_CONNECT_SEND_SETUP) ? 1 : 0; });
    }
    wnd->onNotify(IDC_CONNECT_SHOW_PROT, ui::Notify::Clicked, [this] { OnShowProtocolClicked(); });
    wnd->onNotify(IDC_CONNECT_BAUD, ui::Notify::SelEndOk, [this] {
        std::string text = Window()->itemText(IDC_CONNECT_BAUD);
        g_BaudRate = ParseRounded(text);
    });
    wnd->onNotify(IDC_CONNECT_PORT, ui::Notify::SelEndOk, [this] {
        // The name comes from the chosen list row, not from the edit field. Text that is only
        // typed reaches g_PortName later, in OpenConnection.
        g_PortName = Window()->textAt(IDC_CONNECT_PORT, Window()->curSel(IDC_CONNECT_PORT));
        OnPortTextChanged();
    });
    wnd->onNotify(IDC_CONNECT_PORT, ui::Notify::TextChanged, [this] { OnPortTextChanged(); });
    if (auto* combo = wnd->itemAs<QComboBox>(IDC_CONNECT_PORT)) {
        // The list holds detected ports and connected addresses only, not whatever was typed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Covers typing and changes made by code. The handler may run twice for one change, which
        // just writes the same device label again. With the combo as context object the connection
        // ends when the combo is destroyed.
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this] { OnPortTextChanged(); });
        if (QLineEdit* edit = combo->lineEdit())
            QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] { OnEnterInPortField(); });
    }
}

// The device behind the COM name in the port field, so the user sees which port it is.
void CDialogConnect::OnPortTextChanged() {
    const std::string port = Window()->itemText(IDC_CONNECT_PORT);
    // A network address has no local device behind it, so the label is emptied instead of keeping
    // the device of the port shown before.
    Window()->setItemText(IDC_CONNECT_DEVICE, ContainsCom(port) ? portmap::resolve(port) : std::string());
}

void CDialogConnect::OnEnterInPortField() {
    ui::Page* wnd = Window();
    if (g_Connected != 0 || !wnd->isItemEnabled(IDC_CONNECT_BUTTON) ||
        wnd->itemText(IDC_CONNECT_PORT).empty())
        return;
    // OnConnectClicked returns at once when the button is not down, so it is pressed here first,
    // as a mouse click would do.
    wnd->check(IDC_CONNECT_BUTTON, true);
    OnConnectClicked();
}

void CDialogConnect::OnShowProtocolClicked() {
    const int shown = Window()->isChecked(IDC_CONNECT_SHOW_PROT) ? 1 : 0;
    const bool changed = shown != g_ShowProtocolWindow;
    // Remembered even without a connection; OpenConnection picks it up for the next one. The
    // driver is told only when a connection is open and the value really changed.
    g_ShowProtocolWindow = shown;
    if (g_Connected == 0 || !changed || g_Driver == nullptr) return;
    if (shown == 0) {
        g_Driver->TVQ_SetShowProt(0);
        return;
    }
    static const char* const kLanguages[] = {"English", "German", "French"};
    g_Driver->TVQ_SetShowProt(static_cast<int>(g_ProtocolLevel));
    // TextRow has to yield 0 to 2, the rows of the language table above.
    g_Driver->TVQ_SetLanguage(kLanguages[TextRow(g_Language)]);
}

void CDialogConnect::SetCaptions() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_CONNECT_PORT_LABEL, g_TextConnect[0]);
    wnd->setItemText(IDC_CONNECT_BAUD_LABEL, g_TextConnect[1]);
    wnd->setItemText(IDC_CONNECT_PORT, g_PortName.str());
    wnd->setItemText(IDC_CONNECT_BUTTON, g_TextConnect[2]);
    wnd->setItemText(IDC_CONNECT_BAUD_DETECT, g_TextConnect[3]);
    wnd->setItemText(IDC_CONNECT_DISCONNECT, g_TextConnect[4]);
    wnd->setItemText(IDC_CONNECT_OPTIONS, g_TextConnect[6]);
    wnd->setItemText(IDC_CONNECT_AUTO, g_TextConnect[7]);
    wnd->setItemText(IDC_CONNECT_SHOW_PROT, g_TextConnect[8]);
    wnd->setItemText(IDC_CONNECT_SCAN_ETS, g_TextConnect[9]);
    wnd->setItemText(IDC_CONNECT_READ_SETUP, g_TextConnect[10]);
    wnd->setItemText(IDC_CONNECT_SEND_SETUP, g_TextConnect[11]);
    wnd->check(IDC_CONNECT_SHOW_PROT, g_ShowProtocolWindow != 0);
    // The status line and the lost-link message are translated texts too, so they are written
    // again after a change of language.
    if (g_Connected == 0) SetStatusDisplay(0);
    if (g_LinkLost != 0) ShowControllerVersionLine(LinkLostText(g_PortName.str()));
}

void CDialogConnect::ScanComPorts() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int id : {IDC_CONNECT_BUTTON, IDC_CONNECT_BAUD_DETECT, IDC_CONNECT_DISCONNECT})
        wnd->check(id, false);
    SetStatusDisplay(0);
    ShowSetupDirection();
    const int controls[] = {IDC_CONNECT_PORT,       IDC_CONNECT_BAUD,   IDC_CONNECT_PORT_LABEL,
                            IDC_CONNECT_BAUD_LABEL, IDC_CONNECT_BUTTON, IDC_CONNECT_BAUD_DETECT};
    // Locked while the list is rebuilt and released once it is complete.
    for (int id : controls) wnd->enableItem(id, false);
    wnd->enableItem(IDC_CONNECT_DISCONNECT, false);
    wnd->resetContent(IDC_CONNECT_PORT);
    // Both detection methods of the settings list the same here: the mapped and the
    // present serial devices.
    for (const auto& [name, device] : portmap::list()) {
        const int index = wnd->addString(IDC_CONNECT_PORT, name);
        if (auto* combo = wnd->itemAs<QComboBox>(IDC_CONNECT_PORT))
            combo->setItemData(index, QString::fromStdString(device), Qt::ToolTipRole);
    }
    // Brings back the last port that was connected without being in the list. At least four
    // characters are required, and either a leading C or a dot: "COM7" passes, as does a dotted
    // address, while "COM" alone is dropped.
    if (g_LastPortName.size() >= 4 &&
        (g_LastPortName[0] == 'C' || g_LastPortName.find('.') != std::string::npos))
        wnd->addString(IDC_CONNECT_PORT, g_LastPortName);
    for (int id : controls) wnd->enableItem(id, true);
    wnd->setCurSel(IDC_CONNECT_BAUD, 3);
    wnd->check(IDC_CONNECT_AUTO, false);
    wnd->check(IDC_CONNECT_READ_SETUP, true);
    wnd->check(IDC_CONNECT_SEND_SETUP, false);
    // With no port found, the field gets the focus and the start of a port name, so the user has
    // only the number to add.
    if (wnd->count(IDC_CONNECT_PORT) > 0) {
        wnd->setCurSel(IDC_CONNECT_PORT, 0);
    } else {
        wnd->setItemFocus(IDC_CONNECT_PORT);
        wnd->setItemText(IDC_CONNECT_PORT, "COM");
    }
    OnPortTextChanged();
}

void CDialogConnect::SetPortField(const std::string& port) {
    if (WindowExists()) Window()->setItemText(IDC_CONNECT_PORT, port);
}

void CDialogConnect::AutoConnect() {
    if (g_Connected != 0 || !WindowExists()) return;
    // Pressed by code for the same reason as in OnEnterInPortField: OnConnectClicked ignores a
    // button that is up.
    Window()->check(IDC_CONNECT_BUTTON, true);
    OnConnectClicked();
}

void CDialogConnect::ShowSetupDirection() {
    if (!WindowExists()) return;
    Window()->check(IDC_CONNECT_READ_SETUP, g_SendSetupOnConnect == 0);
    Window()->check(IDC_CONNECT_SEND_SETUP, g_SendSetupOnConnect != 0);
}

void CDialogConnect::SetBaudRate(int baud) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const int index = wnd->findStringExact(IDC_CONNECT_BAUD, std::to_string(baud));
    // A rate that is not in the list selects the first one, and g_BaudRate is then read back from
    // the field so that setting and display agree: 14400 ends as 9600 in both.
    wnd->setCurSel(IDC_CONNECT_BAUD, index < 0 ? 0 : index);
    std::string text = wnd->itemText(IDC_CONNECT_BAUD);
    g_BaudRate = ParseRounded(text);
    SetMainLine(ConnectionLine());
}

void CDialogConnect::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    m_pMainDlg->enableItem(IDC_STOP, false);
    ui::Page* wnd = Window();
    wnd->check(IDC_CONNECT_SHOW_PROT, g_ShowProtocolWindow != 0);
    const int port = wnd->findStringExact(IDC_CONNECT_PORT, g_PortName.str());
    // A stored port that is no longer listed shows the first row instead; g_PortName itself is not
    // changed here. The device label is refreshed at the end to match the selection.
    wnd->setCurSel(IDC_CONNECT_PORT, port < 0 ? 0 : port);
    const int baud = wnd->findStringExact(IDC_CONNECT_BAUD, std::to_string(g_BaudRate));
    wnd->setCurSel(IDC_CONNECT_BAUD, baud < 0 ? 0 : baud);
    ShowSetupDirection();
    wnd->check(IDC_CONNECT_AUTO, g_AutoConnect != 0);
    wnd->check(IDC_CONNECT_SCAN_ETS, g_ScanEtsOnConnect != 0);
    OnPortTextChanged();
}

// ---- Opening the connection --------------------------------------------------------

int CDialogConnect::OpenConnection(int detect) {
    // Done ahead of the early returns, so the serial number of the previous controller does not
    // survive a failed attempt.
    ForgetSerialNumber();
    if (g_Driver == nullptr) return -1;
    // A negative driver status is passed on as the result before lamps or settings are touched.
    if (g_Driver->m_nStatus < 0) return g_Driver->m_nStatus;
    SetStatusDisplay(1);
    ShowControllerVersionLine("");
    g_InterfaceType = g_ServiceRestricted == 0 ? 1 : 2;
    ui::Page* wnd = Window();
    const std::string port = Cut15(wnd->itemText(IDC_CONNECT_PORT));
    std::string baud = Cut15(wnd->itemText(IDC_CONNECT_BAUD));
    g_BaudRate = ParseRounded(baud);
    g_SendSetupOnConnect = wnd->isChecked(IDC_CONNECT_SEND_SETUP) ? 1 : 0;
    g_AutoConnect = wnd->isChecked(IDC_CONNECT_AUTO) ? 1 : 0;
    const ConnectTarget target = ParsePortText(port);
    // Text that cannot be parsed ends the attempt before g_PortName is replaced, so the stored
    // port stays the last one that could be parsed.
    if (target.result != 0) return target.result;
    // An address replaces the interface type chosen above, whatever the service restriction said.
    if (target.address) g_InterfaceType = 6;
    g_PortName = port;
    // Level 0 means no protocol window: during a baud search, where ports open and close in quick
    // succession, or when the user has it switched off. Otherwise the level is at least 1, and the
    // dark theme adds 10 if the driver library is new enough, so level 2 becomes 12.
    int level = detect != 0 || g_ShowProtocolWindow == 0 ? 0 : std::max(static_cast<int>(g_ProtocolLevel), 1);
    if (level != 0 && g_DarkTheme != 0 && g_DllVersion >= 1.5449) level += 10;
    // The boot loader is opened with a fixed type and 115200 baud, whatever rate the page shows;
    // the port still comes from the field.
    const int result = g_BootLoaderMode != 0
                           ? g_Driver->TVQ_ConnectSimple(5, target.openName.c_str(), 115200, level)
                           : g_Driver->TVQ_ConnectSimple(g_InterfaceType, target.openName.c_str(),
                                                         static_cast<int>(g_BaudRate), level);
    // A typed port enters the list only after it has connected. g_LastPortName keeps it for
    // ScanComPorts, which clears the list.
    if (result == 0 && wnd->findStringExact(IDC_CONNECT_PORT, port) < 0) {
        g_LastPortName = port;
        wnd->setCurSel(IDC_CONNECT_PORT, wnd->addString(IDC_CONNECT_PORT, port));
    }
    qCDebug(logLink) << "connect" << QString::fromStdString(port) << "at" << g_BaudRate << "baud, type"
                     << g_InterfaceType << "gives" << result;
    if (detect != 0) {
        // The port is closed again also after STOP.
        ui::HeldCleanup cleanup;
        // A search only tests the rate, so the port is released again after a failed try too; the
        // caller still gets the result of the connect, not of this call.
        g_Driver->TVQ_Disconnect();
    }
    return result;
}

void CDialogConnect::OnBaudAutoDetect() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_CONNECT_BAUD_DETECT)) return;
    // Only a serial port has a rate to search for; with an address the button just springs back.
    if (!ContainsCom(wnd->itemText(IDC_CONNECT_PORT))) {
        wnd->check(IDC_CONNECT_BAUD_DETECT, false);
        return;
    }
    g_DisplayType = -1;
    EnableTree(false);
    wnd->enableItem(IDC_CONNECT_BAUD_DETECT, false);
    const int items = wnd->count(IDC_CONNECT_BAUD);
    const int previous = wnd->curSel(IDC_CONNECT_BAUD);
    bool found = false;
    // STOP and Esc end the search, and no connect follows.
    for (int i = 0; i < items && !found && !ui::heldWorkAborted(); ++i) {
        SetStatusDisplay(1);
        wnd->setCurSel(IDC_CONNECT_BAUD, i);
        // The loop keeps the user-interface thread busy, so the newly selected rate is painted
        // explicitly.
        wnd->repaint();
        found = OpenConnection(1) == 0;
    }
    if (!found) {
        wnd->check(IDC_CONNECT_BAUD_DETECT, false);
        wnd->enableItem(IDC_CONNECT_BAUD_DETECT, true);
        wnd->setCurSel(IDC_CONNECT_BAUD, previous);
        SetStatusDisplay(0);
        wnd->repaint();
        // An aborted search ends here. One that tried the whole list in vain goes on to a normal
        // connect with the rate selected before.
        if (ui::heldWorkAborted()) return;
    }
    wnd->check(IDC_CONNECT_BUTTON, true);
    OnConnectClicked();
    if (g_Connected != 0) return;
    // The normal connect failed as well: the search may be tried again.
    wnd->check(IDC_CONNECT_BAUD_DETECT, false);
    wnd->enableItem(IDC_CONNECT_BAUD_DETECT, true);
}

void CDialogConnect::OnConnectClicked() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_CONNECT_BUTTON)) return;
    g_Connecting = 1;
    // A normal connect leaves the boot loader mode; otherwise OpenConnection would still use the
    // fixed type and rate of an earlier Alt+B.
    g_BootLoaderMode = 0;
    g_TerminalMode = 0;
    // A worker that has only just been started becomes idle at once: it is waited for (the
    // connect at start on a loaded machine), and then given that moment. STOP, Esc and
    // Close end the wait, and the connect, without a word.
    if (WaitForThreadIdle(200) == 0) {
        // The message box appears only if the worker stayed busy; a user who broke off the wait
        // already knows why nothing happened.
        if (!ui::heldWorkAborted()) AskUser(g_TextConnect[5], "Kelvane", ui::Buttons::Ok, ui::Icon::Error);
        wnd->check(IDC_CONNECT_BUTTON, false);
        g_Connecting = 0;
        return;
    }
    // SetConnectStatusText writes only while this is set, so progress texts appear during a
    // connect started here and not for a request posted by Alt+B.
    m_bShowSteps = 1;
    OnConnectRequest(1, 0);
    m_bShowSteps = 0;
    if (g_Connected != 0) SetStatusDisplay(2);
    g_Connecting = 0;
}

// ---- Status display ----------------------------------------------------------------

std::string CDialogConnect::ConnectionLine() const {
    // A serial port reads like "COM3: 57600 Baud"; an address stands alone because the rate says
    // nothing about it.
    if (!ContainsCom(g_PortName.str())) return g_PortName.str();
    return g_PortName.str() + ": " + std::to_string(g_BaudRate) + " Baud";
}

// The steps show while the connect waits on the controller, which keeps the window painting
// (held work): the changed controls are painted then, and a repaint of the whole window
// here would only hold it up longer.
void CDialogConnect::SetMainLine(const std::string& text) {
    if (m_pMainDlg == nullptr) return;
    m_pMainDlg->setItemText(IDC_CONNECTION_LINE, text);
}

void CDialogConnect::SetPictures(int pagePicture, int mainPicture) {
    // A negative picture number leaves that lamp as it is: CreateControls passes -1 for the main
    // window and so sets only the page's own.
    if (pagePicture >= 0 && WindowExists()) Window()->setItemImage(IDC_CONNECT_STATUS, Picture(pagePicture));
    if (mainPicture >= 0 && m_pMainDlg != nullptr) m_pMainDlg->SetItemPicture(IDC_LAMP, mainPicture);
}

void CDialogConnect::ResetAxisPictures() {
    if (m_pMainDlg == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        m_pMainDlg->SetItemPicture(kAxisStateIds[i], kPicAxisDisabled);
        m_pMainDlg->SetItemPicture(kLimitBarIds[i], kPicLimitNone);
        m_pMainDlg->SetItemPicture(kPosMarkIds[i], kPicPosMarkNone);
    }
}

void CDialogConnect::SetStatusDisplay(int state) {
    // Stopped first on each change of state, so a timer started for an earlier state cannot go on
    // acting on the new one.
    KillPageTimer(m_nTimer1);
    switch (state) {
        case 0:
            SetPictures(kPicLampOff, kPicLampOff);
            SetMainLine(g_TextMain[5]);
            ResetAxisPictures();
            return;
        case 1:
            SetPictures(kPicLampConnecting, kPicLampConnecting);
            SetMainLine("...");
            return;
        case 2:
            SetPictures(kPicLampConnected, kPicLampConnected);
            SetMainLine(ConnectionLine());
            return;
        case 3:
            // The offline state keeps the off pictures; nothing blinks.
            SetMainLine(g_TextConnect[24]);
            ResetAxisPictures();
            return;
        // An unlisted state refreshes the connection line only and leaves the lamps and axis
        // pictures alone.
        default:
            SetMainLine(ConnectionLine());
            return;
    }
}

// image 1: connecting pictures; 2: busy pictures.
void CDialogConnect::SetConnectStatusText(const std::string& text, int image) {
    if (m_bShowSteps == 0) return;
    SetMainLine(text);
    // Both numbers lead to the same lamp pictures; another value changes only the text.
    if (image == 1 || image == 2) SetPictures(kPicLampConnecting, kPicLampConnecting);
}

// Callable from the worker as well as the user-interface thread. The window is touched only on the
// latter and only after isLive has confirmed the pointer, since the main window can be destroyed
// while the global page still points to it.
void ShowControllerVersionLine(const std::string& text) {
    CKelvaneDlg* main = g_DialogConnect.m_pMainDlg;
    if (main == nullptr) return;
    if (ui::isUiThread()) {
        // The page outlives the window that created it.
        if (!ui::Dialog::isLive(main)) return;
        main->setItemText(IDC_MESSAGE_LINE, text);
        return;
    }
    // The text is captured by value because the caller's string may be gone when the call runs,
    // and isLive is asked at that moment because the window may close in between.
    ui::postCall([main, text] {
        if (ui::Dialog::isLive(main)) main->setItemText(IDC_MESSAGE_LINE, text);
    });
}

void CDialogConnect::EnablePortControls(bool enable) {
    Window()->enableItem(IDC_CONNECT_PORT, enable);
    Window()->enableItem(IDC_CONNECT_BAUD, enable);
}

void CDialogConnect::EnableTree(bool enable) {
    // Does nothing while the page has no main window.
    if (m_pMainDlg != nullptr) m_pMainDlg->EnableTree(enable);
}
