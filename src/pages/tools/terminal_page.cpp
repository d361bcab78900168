/*
 * Takes a typed line to the motion controller and lists what comes back. Sending is split in two:
 * QueueTerminalCommand prepares the text and sets CommandPending, and OnPageTimer later sends it
 * and reads the first reply line, once the worker is idle. With nothing to send and IdleCountdown
 * at 0, each timer step that gets through has the worker read on, and ReadTerminalReply posts a
 * line it received back to the UI thread. g_PollingSuspended holds the timer off while state is
 * being changed. The timer starts in OnPageShown, only when connected, and is stopped in
 * OnPageHidden.
 */
#include "pages/tools/terminal_page.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/tool_page_hooks.h"
#include "core/settings.h"
#include "core/theme.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/tools/terminal_commands.h"
#include "pages/tools/terminal_find_box.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"
#include "texts/text_tables.h"

CDialog3 g_Dialog3;

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr unsigned kTimerId = 1;
constexpr int kTimerMs = 20;
// Applied twice: as the input limit of the command line, and again when the text is taken over for
// sending.
constexpr int kCommandChars = 127;
constexpr int kHistoryEntries = 8;
// Longest reply text without its end; the buffer is made one char larger, so a terminating zero
// remains.
constexpr int kReplyChars = 320;
constexpr int kIdleReadMs = 10;
constexpr int kReceivedChars = 383;
// A line that came sooner may have others right behind it.
constexpr std::chrono::milliseconds kQuickLine{10};

// The numbers are x, y, width and height in dialog units and must fit the page size set in
// CreateControls. The wide boxes end at 6 + 350 = 356, which leaves a margin of 6 in the width of
// 362. RefreshPage replaces most of these captions from g_TextTerminal, but not the timeout label
// or Service Print.
constexpr std::array<ui::Control, 13> kControls = {{
    {IDC_TERMINAL_COMMAND_GROUP, ControlKind::GroupBox, "Command Line", {6, 4, 350, 54}, 0},
    {IDC_TERMINAL_COMMAND, ControlKind::ComboBox, "", {13, 17, 251, 120}, style::DropDown | style::LowerCase},
    {IDC_TERMINAL_SEND, ControlKind::Button, "Send >", {272, 16, 76, 15}, 0},
    {IDC_TERMINAL_LOG, ControlKind::CheckBox, "Log commands", {13, 39, 130, 10}, 0},
    {IDC_TERMINAL_TIMEOUT_LABEL, ControlKind::Static, "Timeout [ms]:", {148, 39, 66, 9}, style::AlignRight},
    {IDC_TERMINAL_TIMEOUT, ControlKind::Edit, "", {218, 37, 46, 12}, style::Number},
    {IDC_TERMINAL_READ_POS, ControlKind::Button, "Read pos", {272, 36, 76, 15}, 0},
    {IDC_TERMINAL_PROTOCOL_GROUP, ControlKind::GroupBox, "Protocol Window", {6, 62, 350, 262}, 0},
    {IDC_TERMINAL_PROTOCOL, ControlKind::ListBox, "", {13, 74, 335, 218}, style::ExtendedSel},
    {IDC_TERMINAL_SAVE, ControlKind::Button, "Save", {13, 300, 62, 16}, 0},
    {IDC_TERMINAL_CLEAR_ALL, ControlKind::Button, "Clear all", {81, 300, 62, 16}, 0},
    {IDC_TERMINAL_CLEAR_SEL, ControlKind::Button, "Clear sel", {149, 300, 62, 16}, 0},
    {IDC_TERMINAL_SERVICE_PRINT, ControlKind::Button, "Service\nPrint", {286, 297, 62, 22}, style::MultiLine},
}};

// Background of the list and the command line in the dark theme.
const QColor kDarkListBack(0x16, 0x20, 0x2B);

bool Contains(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}

// Compares through QString because the strings are UTF-8: a byte-wise comparison would miss upper
// and lower case of letters outside ASCII.
bool SameLetters(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The driver's reply buffer as a string of the program (UTF-8).
std::string FromController(const char* bytes) {
    return cp1252::toUtf8(bytes);
}

}  // namespace

CDialog3::CDialog3() : PageBase(152) {}

CDialog3::~CDialog3() = default;

// The controls must exist before the limit, the font and the settings are applied to them. The
// hooks hold a bare pointer to this page, so they must not be called once it is destroyed.
void CDialog3::OnInitDialog() {
    CreateControls();
    ConnectNotifications();
    ui::Page* wnd = Window();
    wnd->limitText(IDC_TERMINAL_COMMAND, kCommandChars);
    wnd->item(IDC_TERMINAL_PROTOCOL)->setFont(ui::fixedListFont());
    ShowSettings();
    IdleCountdown = 1;
    CommandPending = EnterPending = QueueBusy = 0;
    // STOP and a dropped macro file reach the page from the main window through these.
    g_ToolPageHooks.holdTerminalReplyRead = [this] { OnStop(); };
    g_ToolPageHooks.sendMacroFile = [this](const std::string& path) { return SendMacroFile(path); };
    g_ToolPageHooks.endCutMacroDefinition = [this] { EndCutMacroDefinition(); };
}

void CDialog3::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(362, 330);
    wnd->createControls(kControls);
}

void CDialog3::ConnectNotifications() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_TERMINAL_SEND, ui::Notify::Clicked, [this] { QueueTerminalCommand(); });
    wnd->onNotify(IDC_TERMINAL_LOG, ui::Notify::Clicked, [this] {
        g_TerminalSettings.ProtCommands = Window()->isChecked(IDC_TERMINAL_LOG) ? 1 : 0;
    });
    wnd->onNotify(IDC_TERMINAL_TIMEOUT, ui::Notify::TextChanged, [this] {
        StoreWindowTruncated(*Window(), IDC_TERMINAL_TIMEOUT, g_TerminalSettings.Timeout);
    });
    wnd->onNotify(IDC_TERMINAL_READ_POS, ui::Notify::Clicked, [this] { OnReadPos(); });
    wnd->onNotify(IDC_TERMINAL_SAVE, ui::Notify::Clicked, [this] { OnSaveProtocol(); });
    wnd->onNotify(IDC_TERMINAL_CLEAR_ALL, ui::Notify::Clicked, [this] { OnClearAll(); });
    wnd->onNotify(IDC_TERMINAL_CLEAR_SEL, ui::Notify::Clicked, [this] { OnClearSel(); });
    wnd->onNotify(IDC_TERMINAL_SERVICE_PRINT, ui::Notify::Clicked, [this] { ServicePrintStart(); });
    wnd->onNotify(IDC_TERMINAL_PROTOCOL, ui::Notify::RightClick, [this] { OnProtocolRightClick(); });
    wnd->onMessage(WM_TERMINAL_COPY, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        CopySelection();
        return 0;
    });
    wnd->onMessage(WM_TERMINAL_SELECT_ALL, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        SelectAllLines();
        return 0;
    });
}

// Enter sends from anywhere on the page; the protocol list takes the copy, select and
// delete keys; Ctrl+F opens the Find box. The main window's keys go on to it.
bool CDialog3::PreTranslateMessage(const ui::KeyMessage& message) {
    if (!message.keyDown()) return ForwardKeyToMainWindow(message);
    // Stays false for a key-down message of another kind, so the Ctrl shortcuts below need a plain
    // WM_KEYDOWN.
    const bool ctrl = message.message == ui::WM_KEYDOWN && ui::isKeyHeld(ui::VK_CONTROL);
    if (message.key == ui::VK_RETURN) {
        // Swallows the repeats of a held Enter key: EnterPending stays set from the posted click
        // until QueueTerminalCommand clears it, so one press queues one click.
        if (EnterPending != 0 || QueueBusy != 0) return true;
        EnterPending = 1;
        PostClick(IDC_TERMINAL_SEND);
        return true;
    }
    if (ctrl && message.key == 'F') {
        OpenFindBox();
        return true;
    }
    // Copy, select all and delete act on the list only when it is the target of the key. Without
    // this test, Delete in the command line would remove protocol lines.
    if (message.target == nullptr || message.target != Window()->item(IDC_TERMINAL_PROTOCOL))
        return ForwardKeyToMainWindow(message);
    if (ctrl && (message.key == 'C' || message.key == 'A')) {
        ui::postMessage(Window(), message.key == 'C' ? WM_TERMINAL_COPY : WM_TERMINAL_SELECT_ALL);
        return true;
    }
    if (message.key == ui::VK_DELETE) {
        PostClick(IDC_TERMINAL_CLEAR_SEL);
        return true;
    }
    return ForwardKeyToMainWindow(message);
}

void CDialog3::PostClick(int buttonId) {
    // The click runs later from the event loop, after the key message is finished. The window may
    // be gone by then, so it is checked inside the call and not before it.
    ui::postCall([this, buttonId] {
        if (WindowExists()) Window()->clickItem(buttonId);
    });
}

void CDialog3::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_TERMINAL_COMMAND_GROUP, g_TextTerminal[0]);
    wnd->setItemText(IDC_TERMINAL_SEND, g_TextTerminal[1]);
    wnd->setItemText(IDC_TERMINAL_LOG, g_TextTerminal[2]);
    wnd->setItemText(IDC_TERMINAL_READ_POS, g_TextTerminal[3]);
    wnd->setItemText(IDC_TERMINAL_SAVE, g_TextTerminal[4]);
    wnd->setItemText(IDC_TERMINAL_CLEAR_ALL, g_TextTerminal[5]);
    wnd->setItemText(IDC_TERMINAL_CLEAR_SEL, g_TextTerminal[6]);
    wnd->setItemText(IDC_TERMINAL_PROTOCOL_GROUP, g_TextTerminal[7]);
    ShowSettings();
    // The Find box may not have been created yet.
    if (m_findBox) m_findBox->SetCaptions();
    ApplyColors();
}

// The settings in use, also after a settings file was read.
void CDialog3::ShowSettings() {
    ui::Page* wnd = Window();
    wnd->check(IDC_TERMINAL_LOG, g_TerminalSettings.ProtCommands != 0);
    const std::string timeout = std::to_string(g_TerminalSettings.Timeout);
    // The field is written only when its text differs, so a refresh does not disturb a value that
    // already matches.
    if (wnd->itemText(IDC_TERMINAL_TIMEOUT) != timeout) wnd->setItemText(IDC_TERMINAL_TIMEOUT, timeout);
}

void CDialog3::ApplyColors() {
    const QColor back = g_DarkTheme != 0 ? kDarkListBack : GetThemeBackColor();
    for (int id : {IDC_TERMINAL_PROTOCOL, IDC_TERMINAL_COMMAND})
        Window()->setItemColors(id, GetThemeTextColor(), back);
}

// ---- The command line -----------------------------------------------------------------

void CDialog3::QueueTerminalCommand() {
    // Cleared before any return, otherwise Enter would stay blocked after a call that queues
    // nothing.
    EnterPending = 0;
    // There is room for one waiting command. While it is unsent, a further one is not taken, and
    // its text stays in the command line.
    if (g_Connected == 0 || CommandPending != 0) return;
    // Waits in units of 5 ms, for the timeout plus about 25 ms but at least 500 ms. A timeout of
    // 1000 gives 205 steps, or 1025 ms; a timeout of 100 gives 25 steps, raised to 100, or 500 ms.
    // Events are served meanwhile, so the command text is read only afterwards.
    const int steps = std::max(g_TerminalSettings.Timeout / 5 + 5, 100);
    ui::waitWhileServing([this] { return QueueBusy == 0; }, std::chrono::milliseconds(5 * steps));
    ui::Page* wnd = Window();
    std::string command = cp1252::truncateChars(wnd->itemText(IDC_TERMINAL_COMMAND), kCommandChars);
    if (command.empty()) return;
    // OnPageTimer returns while this is set, so no timer step can act on a half-prepared command.
    g_PollingSuspended = 1;
    QueueBusy = 1;
    // A line without a question mark counts as one that may move axes. The position display is
    // greyed, and MotionSent lets OnPageHidden stop the axes when the page is left.
    if (!Contains(command, '?')) {
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
        MotionSent = 1;
    }
    // Decimal commas become points: "10,5" goes out as "10.5". This affects every comma in the
    // line, and the history stores the changed text.
    std::replace(command.begin(), command.end(), ',', '.');
    // Must come before the carriage return is added, or the history entries would contain it.
    UpdateHistory(command);
    command += '\r';
    if (const int baud = RequestedBaudRate(command, g_BaudRate)) g_DialogConnect.SetBaudRate(baud);
    if (SwitchesInterpreter(command)) g_QuiraUserChanged = 1;
    // Only noted here; SendPendingCommand acts on it after the line has gone out.
    SaveRecheck = IsSaveCommand(command) ? 1 : 0;
    PendingCommand = command;
    CommandPending = 1;
    // Keeps the idle read away for two timer steps. The step that sends lowers this to 1 and the
    // next one to 0; the one after that asks the worker to read again.
    IdleCountdown = 2;
    g_PollingSuspended = 0;
    QueueBusy = 0;
}

// The latest command first, each once, at most eight; the command line keeps the command
// selected or is emptied.
void CDialog3::UpdateHistory(const std::string& command) {
    ui::Page* wnd = Window();
    int found = -1;
    for (int i = 0; i < wnd->count(IDC_TERMINAL_COMMAND) && found < 0; ++i) {
        if (SameLetters(wnd->textAt(IDC_TERMINAL_COMMAND, i), command)) found = i;
    }
    // A repeated command moves to the top, in its new spelling if only the case differs. Removing
    // it already makes room, so the loop below trims only for a new command: with eight entries,
    // index 7 goes and the new one becomes index 0.
    if (found >= 0) wnd->deleteString(IDC_TERMINAL_COMMAND, found);
    while (found < 0 && wnd->count(IDC_TERMINAL_COMMAND) >= kHistoryEntries)
        wnd->deleteString(IDC_TERMINAL_COMMAND, kHistoryEntries - 1);
    wnd->insertString(IDC_TERMINAL_COMMAND, 0, command);
    wnd->setCurSel(IDC_TERMINAL_COMMAND, -1);
    if (g_TerminalSettings.KeepSentData == 1) {
        wnd->setItemText(IDC_TERMINAL_COMMAND, command);
        wnd->selectAllText(IDC_TERMINAL_COMMAND);
    } else {
        wnd->setItemText(IDC_TERMINAL_COMMAND, "");
    }
    wnd->setItemFocus(IDC_TERMINAL_COMMAND);
}

// STOP: the reply is read one timer step later, and the command line is as after a
// completed command, selected with the focus, so that what is typed next replaces the
// stopped command instead of being added to it (the click on STOP took the focus, which
// lost the selection).
void CDialog3::OnStop() {
    // Only raises the countdown: 0 becomes 1, while a 5 left by OnPageShown stays 5.
    IdleCountdown = std::max(IdleCountdown, 1);
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->setItemFocus(IDC_TERMINAL_COMMAND);
    wnd->selectAllText(IDC_TERMINAL_COMMAND);
}

// ---- The timer ------------------------------------------------------------------------

void CDialog3::OnPageTimer(unsigned id) {
    if (id != kTimerId) return;
    CMorvaThread* worker = g_WorkerThread;
    // Both this thread and the worker talk to the driver, so a step does nothing unless the worker
    // is idle. A pending command then waits for a later step, and the two countdowns stand still
    // as well.
    if (g_PollingSuspended != 0 || g_WorkerBusy != 0 || !ControllerReachable() || worker == nullptr ||
        worker->m_bIdle.load() != 1)
        return;
    if (CommandPending != 0) SendPendingCommand();
    // Ends the live display started by RequestReadOut. Set to 3, the countdown reaches 0 on the
    // third step that gets through, and the panel is greyed once.
    if (SidePanelCountdown > 0 && --SidePanelCountdown == 0)
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
    if (IdleCountdown > 0) {
        --IdleCountdown;
        return;
    }
    worker->PostThreadMessage(WM_TASK_READ_TERMINAL, kIdleReadMs, 0);
}

// Only the first reply line is read here; further lines come with the idle reads.
void CDialog3::SendPendingCommand() {
    const int timeout = g_TerminalSettings.Timeout;
    const bool log = g_TerminalSettings.ProtCommands != 0;
    // PendingCommand is UTF-8, but the controller is sent Windows-1252 bytes.
    const std::string bytes = cp1252::fromUtf8(PendingCommand);
    // The line goes out as typed; it may change an axis's unit behind the program.
    int sent = -1;
    // The guard object lives until the end of the if statement and so spans the send. If it is not
    // ready, nothing is sent, and the -1 is handled below like a failed send.
    if (const UnitsMayChange change; change.Ready())
        sent = g_Driver->TVQ_SendString(bytes.c_str(), nullptr, 0, 0, timeout);
    if (sent != 0) {
        if (log) AddProtocolLine("[send error]", 1);
    } else {
        // The last character is the carriage return added by QueueTerminalCommand; with logging
        // on, "?pos" is listed as "?pos --> " followed by the reply.
        std::string line =
            log ? PendingCommand.substr(0, PendingCommand.size() - 1) + " --> " : std::string();
        // The terminal shows every line as it came, an end-of-move status line too.
        std::vector<char> reply(kReplyChars + 1, '\0');
        // The buffer starts zeroed, so if nothing arrives the text is empty. With logging on, the
        // command is then listed without a reply; with logging off, no line is added.
        g_Driver->TVQ_ReceiveLine(MORVA_LINE_ANY, reply.data(), kReplyChars, timeout);
        const std::string text = FromController(reply.data());
        // The axes have come to rest, so leaving the page need not stop them any more.
        if (ShowsAxesAtRest(text)) MotionSent = 0;
        line += text;
        if (!line.empty() && line.front() != '\r') AddProtocolLine(line, 1);
    }
    if (SaveRecheck != 0) {
        SaveRecheck = 0;
        g_DialogConnect.SaveWithQuiraInterpreter();
    }
    // Cleared last: until the reply is read and any save is handled, QueueTerminalCommand turns
    // further commands away.
    CommandPending = 0;
}

// ---- The protocol list ----------------------------------------------------------------

void CDialog3::AddProtocolLine(const std::string& text, int scroll) {
    if (!WindowExists()) return;
    const int index = Window()->addString(IDC_TERMINAL_PROTOCOL, text);
    // With scroll at 0 the list keeps its position, and the caller decides where to scroll.
    if (scroll > 0) Window()->setTopIndex(IDC_TERMINAL_PROTOCOL, index);
    UpdateProtocolExtent(&text);
}

// Keeps the horizontal scroll range wide enough for the longest line. Pass the added text after an
// addition; with null only the line count is updated, and the width is reset if the list is empty.
// Removing the longest line from a list that still has others therefore leaves the range as it
// was.
void CDialog3::UpdateProtocolExtent(const std::string* text) {
    ui::Page* wnd = Window();
    ExtentLineCount = wnd->count(IDC_TERMINAL_PROTOCOL);
    if (ExtentLineCount == 0) {
        LongestLine = 0;
        wnd->setHorizontalExtent(IDC_TERMINAL_PROTOCOL, 0);
        return;
    }
    if (text == nullptr) return;
    const int length = static_cast<int>(cp1252::charCount(*text));
    // Lines are compared by character count, and only a new longest one is measured in pixels:
    // after a line of 40 characters, another of 40 changes nothing and one of 41 is measured. This
    // relies on a list font with characters of equal width.
    if (length <= LongestLine) return;
    LongestLine = length;
    const QFontMetrics metrics(wnd->item(IDC_TERMINAL_PROTOCOL)->font());
    const int width = metrics.horizontalAdvance(QString::fromStdString(*text)) + metrics.maxWidth();
    wnd->setHorizontalExtent(IDC_TERMINAL_PROTOCOL, width < 1 ? 0 : width);
}

std::string CDialog3::ProtocolLine(int index) const {
    return Window()->textAt(IDC_TERMINAL_PROTOCOL, index);
}

void CDialog3::AddReceivedLine(const std::string& text) {
    // The call was posted by the worker, so the page may have lost its window before it runs.
    if (!WindowExists()) return;
    AddProtocolLine(text, 0);
    Window()->setTopIndex(IDC_TERMINAL_PROTOCOL, Window()->count(IDC_TERMINAL_PROTOCOL) - 1);
}

// ---- Read pos, showing and hiding ------------------------------------------------------

void CDialog3::OnReadPos() {
    if (g_Connected == 0) return;
    g_PollingSuspended = 1;
    // Puts the idle read off by one more step, which leaves the worker time for the status and
    // position reads requested below.
    ++IdleCountdown;
    if (g_Driver != nullptr) g_Driver->TVQ_FlushBuffer(0);
    RequestReadOut();
    g_PollingSuspended = 0;
}

// The side panel shows the live read-out for a moment, and the worker reads it.
void CDialog3::RequestReadOut() {
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    if (g_WorkerThread != nullptr) {
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_STATUS);
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
    }
    SidePanelCountdown = 3;
}

void CDialog3::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
    // Must be reset before RequestReadOut, which sets it anew.
    SidePanelCountdown = 0;
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_TERMINAL_SERVICE_PRINT, true);
    EnterPending = QueueBusy = 0;
    MotionSent = 0;
    IdleCountdown = 5;
    // Without a connection, or with another page in front, the page is only drawn and its timer is
    // not started here.
    if (g_Connected == 0 || g_CurrentPage != this) return;
    if (g_TerminalMode == 0) RequestReadOut();
    wnd->setItemFocus(IDC_TERMINAL_COMMAND);
    g_PollState = 0;
    // A command still waiting from an earlier visit is dropped, not sent on return.
    CommandPending = 0;
    // Nonzero while the timer runs, so showing the page again does not start it twice.
    if (m_nTimer1 == 0) {
        wnd->setTimer(kTimerId, kTimerMs);
        m_nTimer1 = static_cast<int>(kTimerId);
    }
}

void CDialog3::OnPageHidden() {
    g_PollingSuspended = 1;
    KillPageTimer(m_nTimer1);
    g_PollingSuspended = 0;
    // Stops the axes only if a line without a question mark was queued since the page was shown
    // and no first reply has reported them at rest since, and only if the setting asks for it.
    if (MotionSent != 0 && g_Settings.AbortOnDlgChange == 1 && ControllerReachable())
        g_Driver->TVQ_StopAxes();
}

// ---- The worker's idle read -----------------------------------------------------------

bool ReadTerminalReply(CMorvaThread&, std::int32_t timeoutMs, std::int32_t) {
    const auto start = steady::Clock::now();
    std::vector<char> line(kReceivedChars + 1, '\0');
    const int result = g_Driver->TVQ_ReceiveLine(MORVA_LINE_ANY, line.data(), kReceivedChars, timeoutMs);
    // Decided by the buffer and not by the result, so text that came with a failed read is listed
    // too. It is converted before posting, because the buffer ends with this function.
    if (line[0] != '\0') {
        CMorvaThread::PostToUi(
            [text = FromController(line.data())](WorkerUi&) { g_Dialog3.AddReceivedLine(text); });
    }
    // True tells the caller that more lines may be waiting: a good read after 3 ms gives true,
    // while one that took 10 ms or more, or failed, gives false.
    return result == 0 && steady::Clock::now() - start < kQuickLine;
}
