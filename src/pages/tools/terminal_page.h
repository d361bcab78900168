#pragma once
// The Command Terminal page: the user types commands of the controller's command
// language and sees each with its reply, plus every line the controller sends on its
// own; the protocol can be cleared, searched, copied and saved. Macros move between
// macro files and the controller, and "Service Print" lists a service report, both into
// the same protocol.
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "app/page_base.h"

class CDlg3Find;
class CMorvaThread;

// Controls of the Command Terminal page.
enum TerminalControl : int {
    IDC_TERMINAL_COMMAND = 1048,
    IDC_TERMINAL_PROTOCOL = 1049,
    IDC_TERMINAL_COMMAND_GROUP = 1050,
    IDC_TERMINAL_PROTOCOL_GROUP = 1051,
    IDC_TERMINAL_SEND = 1052,
    IDC_TERMINAL_SAVE = 1053,
    IDC_TERMINAL_CLEAR_ALL = 1054,
    IDC_TERMINAL_CLEAR_SEL = 1055,
    IDC_TERMINAL_SERVICE_PRINT = 1056,
    IDC_TERMINAL_LOG = 1063,
    IDC_TERMINAL_TIMEOUT = 1079,
    IDC_TERMINAL_READ_POS = 1293,
    IDC_TERMINAL_TIMEOUT_LABEL = 1294,
};

// Commands of the protocol list's popup menu.
enum TerminalMenuCommand : int {
    ID_TERMINAL_COPY = 32896,
    ID_TERMINAL_DELETE = 32897,
    ID_TERMINAL_FIND = 32898,
    ID_TERMINAL_FIND_NEXT = 32899,
    ID_TERMINAL_CANCEL = 32808,
};

// Messages the page posts to itself.
inline constexpr unsigned WM_TERMINAL_COPY = 0x807E;
inline constexpr unsigned WM_TERMINAL_SELECT_ALL = 0x807F;

// Result bits of the last macro operation, which the batch mode reports.
inline constexpr std::uint32_t kMacroNotConnected = 0x1;  // or the link failed
inline constexpr std::uint32_t kMacroFileError = 0x8;
inline constexpr std::uint32_t kMacroFileNotOpened = 0x10008;
inline constexpr std::uint32_t kMacroFailed = 0x20000;
inline constexpr std::uint32_t kMacroSucceeded = 0x60000;
extern std::uint32_t g_MacroStatus;

// The name the Save dialog offers: "CommandLine.txt", then the last saved protocol's path.
extern std::string g_ProtocolFileName;

class CDialog3 : public PageBase {
  public:
    CDialog3();
    ~CDialog3() override;

    void RefreshPage();

    // The command line and the protocol.
    void QueueTerminalCommand();
    void AddProtocolLine(const std::string& text, int scroll);
    // Keeps the list's horizontal extent at its longest line; null after lines went.
    void UpdateProtocolExtent(const std::string* text);
    void OnReadPos();
    // STOP while the page is shown (the main window's hook).
    void OnStop();

    // Lines the worker read: its idle reads and the service report.
    void AddReceivedLine(const std::string& text);
    void AddServiceLine(const std::string& text, int headerIndex);
    void EndServicePrint(int headerIndex);

    // Service print: the header, and the controller's report through the worker.
    void ServicePrintStart();

    // Macros: each returns true on success and leaves g_MacroStatus. No boxes: the batch
    // mode and the file drop call them.
    bool ReadMacroToFile(const std::string& path, int macroNumber);
    bool SendMacroFile(const std::string& path);
    bool DeleteMacro(int macroNumber);
    // A macro send cut short inside a definition (STOP, a failed line) leaves the controller
    // storing every later line in that macro instead of carrying it out: this ends the
    // definition and empties the cut macro. A macro whose end word went out but which the
    // controller has not listed gets its end word once more, which ends a definition still
    // open and changes nothing outside one. Nothing when no definition may be open. What it
    // listed of the cut macro, or nothing.
    std::string EndCutMacroDefinition();

    // Protocol tools.
    void OnClearSel();
    void OnClearAll();
    void OnSaveProtocol();
    void CopySelection();
    void SelectAllLines();
    void OpenFindBox();
    void FindNextFromBox();
    bool FindNextInProtocol();
    void OnProtocolRightClick();
    CDlg3Find* FindBox() const;

    bool PreTranslateMessage(const ui::KeyMessage& message) override;

    int m_nTimer1 = 0;  // id of page timer 1 while it runs

    // The command handed to the timer: the command line and a carriage return.
    std::string PendingCommand;
    int CommandPending = 0;
    int SaveRecheck = 0;
    int EnterPending = 0;
    int QueueBusy = 0;
    // Timer ticks before the next idle read request; STOP raises it to at least 1.
    int IdleCountdown = 1;
    // The macro whose definition a send may have begun without its end word, or -1.
    int OpenMacro = -1;
    // A macro of a send whose end word went out but which the controller has not listed
    // (number -1: none): it may still be defining it, its end word lost on the way, or only
    // be slow to answer. lines: the lines sent for it; endSent: its end word went out once
    // more (ended: and the link took it).
    struct UnlistedMacro {
        int number = -1;
        std::vector<std::string> lines;
        bool endSent = false;
        bool ended = false;
    };
    UnlistedMacro Unlisted;
    int SidePanelCountdown = 0;
    int MotionSent = 0;
    int LongestLine = 0;  // characters; -1 measures every line again
    int ExtentLineCount = 0;
    // The Find box's last search.
    std::string SearchText;
    int WholeWord = 0;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageTimer(unsigned id) override;

  private:
    void CreateControls();
    void ConnectNotifications();
    void ShowSettings();
    void ApplyColors();
    void UpdateHistory(const std::string& command);
    void SendPendingCommand();
    void RequestReadOut();
    void PostClick(int buttonId);
    std::string ProtocolLine(int index) const;
    void SetFindResult(bool found);
    void AddServiceHeader(const std::string& dashes);
    void PrepareMacroExchange();
    int SwitchTransferMode(int code);
    // What became of a macro the controller did not list, once its end word went out
    // again; its reasons join those of the send. True when it is listed late as sent.
    bool SettleUnlistedMacro(std::vector<std::string>& reasons);

    QPointer<CDlg3Find> m_findBox;
};

extern CDialog3 g_Dialog3;

// The macro (0 to 8) whose listing ends with the line, asked through the open connection;
// -1 when no macro or more than one does.
int MacroEndingWith(const std::string& line);

// Worker side of the terminal: one pending line into the protocol; true when a line came
// within 10 ms, so that more may follow.
bool ReadTerminalReply(CMorvaThread& worker, std::int32_t timeoutMs, std::int32_t lParam);
// The controller's service report, lParam unused.
void ServicePrintTask(CMorvaThread& worker, std::int32_t headerIndex, std::int32_t lParam);
