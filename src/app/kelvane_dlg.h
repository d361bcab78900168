#pragma once
// The main window: page tree on the left, the current page in the middle, STOP, Close,
// the side-panel buttons and the position area on the right.
#include <QFont>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "link/worker_ui.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

class QTreeWidget;
// Draws the tree's items in the theme colours and the red bar beside the selected one.
void InstallTreeDrawing(QTreeWidget* tree);

class QTreeWidgetItem;
class QLabel;
class PageBase;

// Told the name of every page hook the refresh and store passes call, in order.
using HookObserver = std::function<void(const char* hook)>;

class CKelvaneDlg : public ui::Dialog, public WorkerUi {
  public:
    CKelvaneDlg();
    ~CKelvaneDlg() override;

    // Start-up and shut-down.
    bool OnInitDialog();
    void OnCancel();
    // Closes as the Close button does once no action is under way (ui::actionUnderWay):
    // the action is aborted first and its box put away (StopHeldWork), a dialog on the
    // screen or an open popup menu is put away, and every later question takes its default
    // answer. Once the close
    // itself runs, a box it shows takes its default answer and the close goes on. For a
    // close request from outside (a signal) and Close and the close box during an action.
    void CloseWhenFree();
    // The close runs (OnCancel's shut-down, then OnDestroy): what a page's end would ask,
    // it puts back without asking.
    bool Closing() const { return m_closing; }
    void KillAllTimers();
    void OnDestroy();

    // Page tree and pages.
    void BuildPageTree(int quiet);
    void SetTreeCaptions();
    void OnPageSelected();
    void OnTreeClick();
    int FindNode(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* NodeItem(int node) const { return m_hNode[node]; }
    void SelectNode(int node);
    // The Connect page shown in place of another, the page the user was on kept as the one
    // the next connection returns to.
    void ShowConnectPageAfterDisconnect();
    void EnableTree(bool enable);
    void ShowPage(PageBase* page, int slot);
    void SetSidePanel(int mask, int type);
    void OnActionButton(int buttonId);
    void OnJoystickButton();
    void SetJoystickButton(int on) override;
    void OnEncoderButton();
    void UpdateTitle(int withPage, const char* text = nullptr);
    void RefreshAll(int rebuild, int quiet);
    void ShowBusyWindow(const std::string& text);
    static void LowerCase(char* text);

    // The position area's pictures from the worker's reports, and the question when
    // another controller answers.
    void OnAxisState(unsigned status, unsigned limit);
    void OnPosMarks(unsigned marks);
    void OnCtrlChanged();
    void OnReactivateAmplifiers();
    // The popup that offers to switch the amplifiers on again.
    bool AxisStatePopupOffered(const QPoint& globalPos) const;
    void ShowAxisStatePopup(const QPoint& globalPos);

    // What the worker reaches on this side.
    ui::Dialog* window(WorkerTarget target) override;
    void OnCalRmFinished(int done) override;
    void SetLastPositions(const std::array<double, 4>& positions) override;
    // The last position of an axis the worker read, in the unit of the position display.
    double LastPosition(int axis) const { return m_dLastPositions[axis]; }

    // Pictures of the main window's controls by their numbers.
    void SetItemPicture(int id, int bitmap);
    int ItemPicture(int id) const;
    // The lamp while the program's own work talks to the controller (busy) and after it:
    // connected, or off once the driver tells that the link is lost.
    void ShowWorkLamp(bool busy);

    // The settings and parameter files.
    int ReadIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage);
    int WriteIniFile(const std::string& path, int fullMode);

    // Keys: the Alt shortcuts, Esc, the function keys and the keys passed on to the page;
    // true when the key was consumed. Pages post the main window's keys here.
    bool PreTranslateMessage(const ui::KeyMessage& message);
    bool preTranslateKey(const ui::KeyMessage& message) override;
    // What a key no one consumed does in the main window or a page: F1 opens the manual,
    // Alt+F4 closes the program. True when it did something.
    bool OnUnhandledKey(const ui::KeyMessage& message);

    // STOP: everything that moves or runs stops.
    void StopAll();
    void OnStop();
    void OnHotKey();
    // STOP during an action under way (held_work.h: its held work, or a box it has open):
    // the work always ends, also where the page keeps the STOP button disabled, and the
    // button keeps its state; the action's open box is put away (what it asked for is not
    // done), and the action runs out as after STOP. Close does the same first
    // (CloseWhenFree). Outside an action it stops as STOP always does.
    void StopHeldWork();
    // STOP before a connection is made: a connect under way ends.
    void StopConnecting();
    // Takes the Esc hot key or gives it back when ESCkeyMode changed.
    void RegisterEscHotKey();
    void OnDrawItem(const ui::DrawItem& item);

    // The PC function keys F2 to F12 (virtual-key codes), and the tree's menu that binds a
    // node to one of them.
    void ExecuteFKey(int key);
    void OnTreeRightClick();

    // Files dropped on the window, loaded by their extension.
    void OnDropFiles(const std::vector<std::string>& paths);
    // Commands of the window menu: the About box.
    void OnSysCommand(int command);

    // Batch mode: the command line's action (0: a normal start), its one result line (the
    // controller is disconnected first; report 0 writes nothing) and the run itself.
    unsigned ParseCommandLine();
    // The words behind the program name when set (main sets them as the command line gave
    // them, bytes that are no UTF-8 too), else the application's arguments.
    static std::optional<std::vector<std::string>> s_commandLine;
    int ReportBatchResult(int report);
    void RunBatch();
    // Batch mode's stores of a stage-memory file and of a correction file into a present
    // slot: the status bits they add to the result line. The file is read whole first; one
    // the reader refuses sends nothing, and standard error says why.
    unsigned StoreEtsFile(const std::string& path, int slot);
    unsigned StoreCorFile(const std::string& path, int slot);
    // Batch mode's connect, its store of the parameter file (g_BatchArguments) and its scan
    // of the stage memories, each adding its status bits to g_BatchStatus; the store is true
    // unless the run ends.
    void ConnectForBatch();
    bool BatchStoreIni();
    // The stage-memory scan before a read or store of the batch run. False when the run ends
    // there: a read or store whose scan failed reads or sends nothing, and for a store
    // standard error names the step that failed.
    bool ScanEtsForBatch();
    void ScanEtsSlots();

    static HookObserver s_hookObserver;

  protected:
    void onCancel() override;
    void onTimer(unsigned id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void SelectBatchPage(int node);
    void EndBatchRun();
    bool BatchReadIniFile();
    void BatchWriteEtsFile();
    void BatchWriteCorFile();
    bool BatchReadCorFile();
    bool BatchWriteUserData();
    bool BatchReadEtsFile();
    void CreateControls();
    void InstallPositionDisplay();
    void SetPictureIfChanged(int id, int bitmap);
    void InstallIniHooks();
    void RemoveIniHooks();
    void StyleTree();
    void ShowSplash();
    void SetSplashStep(const char* step);
    void CloseSplash();
    void CreateBusyWindow();
    void DetermineFolders();
    void ReadSettingsAndServiceMode();
    void LoadPictures();
    void CreatePages();
    void RestoreWindowPlacement();
    void NoteWindowPlacement();
    void StartDriver();
    void StopDriver(bool workerEnded);
    void ConnectAtStart();
    void LoadPositionListAtStart();
    // The store hook of the page shown (the others stored themselves when they were hidden).
    void StorePages();
    void KillPageTimers();
    void ReadScreenMetrics();
    void RefreshPageHooks();
    void RefreshMainTexts();
    void ApplyTheme();
    void ApplyProtocolWindow();
    void ApplyJoystickSwitch();
    void SetPositionArea(bool show, bool enable);
    void SpoilStatusCells();
    bool ActionInterlockOk(int buttonId) const;
    void MapKeyMessages();
    void ReleaseEscHotKey();
    bool OnAltShortcut(const ui::KeyMessage& message);
    bool OnFunctionOrPageKey(const ui::KeyMessage& message);
    void PassKeyToPage(const ui::KeyMessage& message);
    void ToggleProtocolWindow();
    void ConnectInTerminalMode();
    void ConnectAndReadSetup();
    void PressConnectButton(int id);
    void UnlockPage(int& unlocked, bool allowed);
    bool ExecuteCommandFile(const std::string& path);
    void ShowDropConfirmation();
    void InstallHeldWorkInput();
    void RemoveHeldWorkInput();

    std::map<int, int> m_pictures;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_hNode[78] = {};
    QPointer<ui::Dialog> m_splash;
    QPointer<ui::Dialog> m_aboutBox;  // while the About box is open
    QFont m_positionFont;
    QFont m_treeFont;
    QFont m_treeBoldFont;
    std::array<double, 4> m_dLastPositions{};
    int m_nTimer1 = 0;         // 1 while the polling timer runs
    int m_nTimer2 = 0;         // 2 while the batch timer runs
    int m_nEscKeyMode = -99;   // the ESCkeyMode the Esc hot key follows
    QString m_droppedCaption;  // the caption while "File loaded." shows; empty otherwise
    bool m_destroyed = false;
    bool m_closing = false;       // the close runs: OnCancel's shut-down, then OnDestroy
    bool m_closePending = false;  // CloseWhenFree tries again shortly
};

// Waits until the worker is idle, serving its calls meanwhile, and returns as soon as it
// is: 1 when idle (or there is no worker), 0 after the time-out. A worker that has not
// started yet is waited for first, however long it takes (STOP, Esc and Close end that
// wait: 0); the time-out counts from its start. Every wait for an idle worker goes
// through here.
int WaitForThreadIdle(int timeoutMs);

// The level the driver's protocol window is shown with: the setting's level, 10 higher in
// the dark scheme when the driver knows dark colours (1.5449 on).
int ProtocolWindowLevel(int level);

extern QLabel* g_StatusWordCtrl;
// The busy window from start-up until the window closes; those who show it through
// ShowBusyWindow hide it again themselves.
extern ui::BusyWindow* g_BusyWindow;
