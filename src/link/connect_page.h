#pragma once
// The Connect page: the port list and baud rate, connect, baud search and disconnect,
// the connect sequence with the controller identification, the switch of a controller
// running the QUIRA instruction set, and the offline mode.
#include <functional>
#include <string>

#include "app/page_base.h"

// Controls of the Connect page.
enum ConnectControl : int {
    IDC_CONNECT_PORT = 1055,
    IDC_CONNECT_BAUD = 1056,
    IDC_CONNECT_BUTTON = 1064,
    IDC_CONNECT_BAUD_DETECT = 1065,
    IDC_CONNECT_DISCONNECT = 1066,
    IDC_CONNECT_PORT_LABEL = 1067,
    IDC_CONNECT_BAUD_LABEL = 1068,
    IDC_CONNECT_PICTURE = 1069,
    IDC_CONNECT_READ_SETUP = 1070,
    IDC_CONNECT_AUTO = 1071,
    IDC_CONNECT_STATUS = 1072,
    IDC_CONNECT_SHOW_PROT = 1073,
    IDC_CONNECT_SCAN_ETS = 1074,
    IDC_CONNECT_OPTIONS = 1080,
    IDC_CONNECT_SEND_SETUP = 1023,
    // The device path of the port in the port field.
    IDC_CONNECT_DEVICE = 1099,
};

// Steps of the connect sequence that come with the parameter engines; empty until then.
struct ConnectHooks {
    std::function<void()> scanEts;
    // true: send the setup to the controller; false: read it from the controller. True
    // when it was transferred without a failure.
    std::function<bool(bool send)> transferSetup;
};
extern ConnectHooks g_ConnectHooks;

class CDialogConnect : public PageBase {
  public:
    CDialogConnect();

    void SetCaptions();
    void ScanComPorts();
    void SetPortField(const std::string& port);
    void AutoConnect();
    void ShowSetupDirection();
    void SetBaudRate(int baud);

    // 0 connected, -1/-2 driver binding, -3/-4 port text, else the driver's result.
    int OpenConnection(int detect);
    // State 0 off, 1 connecting, 2 connected, 3 offline; other values rewrite the line only.
    void SetStatusDisplay(int state);

    void OnConnectClicked();
    void OnBaudAutoDetect();
    void OnOfflineMode();
    // The connect sequence, handler of WM_CONNECT_REQUEST.
    void OnConnectRequest(int wParam, int lParam);
    void Disconnect();
    // The driver found the link of the connection lost: the program shows it and counts
    // itself unconnected until Disconnect or the next connect.
    void OnLinkLost();
    // A firmware job left the link with something other than the firmware the program
    // was connected to (a boot loader, a controller restarting): the program counts itself
    // unconnected, though nothing is said to the controller, closes the link and says why
    // on the message line. The page tree stays for the Connect page.
    void LeaveConnection(const std::string& messageLine);
    // A firmware job's link leads to firmware the program does not know yet: the connect
    // sequence runs as for a new controller (WM_CONNECT_REQUEST with wParam, posted).
    void ConnectAgain(int wParam);
    // Repeats a store in the QUIRA set; 1 when nothing was to do or it succeeded.
    int SaveWithQuiraInterpreter();
    int ClearErrorAndSync();
    // The setup transfer of the last connect sequence: 1 done without a failure, 0 failed,
    // -1 none ran.
    int SetupTransferResult() const { return m_nSetupTransfer; }

    int m_nTimer1 = 0;  // id of page timer 1 while it runs
    int m_bShowSteps = 0;

    // Alt+B connects to the boot loader from here; the main window's keys, Alt+T among
    // them, go to the main window.
    bool PreTranslateMessage(const ui::KeyMessage& message) override;
    // Alt+B, here and in the main window around this page: the connect sequence with the
    // controller's boot loader. Nothing while a connection is open.
    void ConnectToBootLoader();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    const char* ForwardedAltKeys() const override { return "DKLOPRSTU"; }

  private:
    int m_nSetupTransfer = -1;
    // The macro whose open definition the failed connect ended (-1: none), and whether the
    // connect that follows it runs.
    int m_nEndedMacro = -1;
    bool m_bConnectingAgain = false;
    // Whether the controller answered the open of the connect under way.
    bool m_bControllerAnswered = false;
    void CreateControls();
    void ConnectNotifications();
    void OnPortTextChanged();
    void OnEnterInPortField();
    void OnShowProtocolClicked();
    void SetConnectStatusText(const std::string& text, int image);
    void SetPictures(int pagePicture, int mainPicture);
    void SetMainLine(const std::string& text);
    std::string ConnectionLine() const;
    void ResetAxisPictures();
    void EnablePortControls(bool enable);
    void EnableTree(bool enable);
    // The page's controls and the main window's lamp and lines as without a connection.
    void ShowDisconnected();
    void ConnectSucceeded(int wParam);
    void ConnectFailed(int result);
    bool MayBeDefiningMacro(int result) const;
    void OfferQuiraSwitch();
    void SelectFirstPage();
    void ReadEtsPresence();
    void RestoreQuiraSet();
    bool ConfirmQuiraRestore();
};

extern CDialogConnect g_DialogConnect;
