/*
 * Builds the main window, brings up what works behind it and takes both down again. OnInitDialog
 * runs the start-up in a fixed order: driver, command line, settings, pages, worker thread,
 * connection, then the timer that drives polling or the batch run. Most state is shared through
 * globals, and the batch action read from the command line decides at many steps what is left out.
 * Closing has two stages: OnCancel stops motion and disconnects while the worker can still answer,
 * then OnDestroy ends the worker, releases the driver and writes the settings.
 */
#include "app/kelvane_dlg.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_app.h"
#include "link/cal_learn_job.h"
#include "app/main_window_layout.h"
#include "app/page_base.h"
#include "app/page_list.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "app/polling_timer.h"
#include "app/program_reset.h"
#include "app/settings_file.h"
#include "app/startup_rules.h"
#include "core/log.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/firmware_download.h"
#include "link/info_page.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/protocol_window.h"
#include "link/start_port.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/axis/scope_page.h"
#include "pages/io/hdi_info_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/position_list_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

// Borrowed from the dialog's controls: set in OnInitDialog and only cleared, not deleted, in
// OnDestroy.
QLabel* g_StatusWordCtrl = nullptr;
ui::BusyWindow* g_BusyWindow = nullptr;

namespace {

constexpr const char* kProgramName = "Kelvane";

// A worker that did not end may be inside the library and call it again through
// g_Driver: the binding, its connection and the library stay as they are until the
// process ends (a disconnect could wait for that very call).
void KeepDriverForTheWorker(CMorvaDriver* driver) {
    // The vector is never freed, so the kept drivers stay reachable through static destruction at
    // process exit.
    static auto* kept = new std::vector<CMorvaDriver*>;
    kept->push_back(driver);
}

// The file the driver library was loaded from, for the link log; empty without one.
std::string DriverFile(const CMorvaDriver& driver) {
    Dl_info info{};
    const auto entry = reinterpret_cast<void*>(driver.TVQ_SendString.entry);
    // dladdr tells which shared object contains an address, so the entry point of one bound
    // function is enough to find the library's file.
    if (entry == nullptr || ::dladdr(entry, &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

constexpr int kActionIds[] = {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS, IDC_OPEN_ETS, IDC_SAVE_ETS};

}  // namespace

CKelvaneDlg::CKelvaneDlg()
    : ui::Dialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(kProgramName);
    setWindowIcon(ProgramIcon());
    CreateControls();
}

// InitInstance has normally called OnDestroy by now, and m_destroyed makes this second call do
// nothing. It matters for a window destroyed without that call.
CKelvaneDlg::~CKelvaneDlg() {
    OnDestroy();
}

void CKelvaneDlg::CreateControls() {
    setSizeDlu(kMainWidthDlu, kMainHeightDlu);
    setFixedSize(size());
    createControls(MainWindowControls());
    SetItemPicture(IDC_LAMP, kPicLampOffline);
    for (int i = 0; i < 4; ++i) {
        SetItemPicture(kAxisStateIds[i], kPicAxisDisabled);
        SetItemPicture(kLimitBarIds[i], kPicLimitNone);
        SetItemPicture(kPosMarkIds[i], kPicPosMarkNone);
    }
    InstallPositionDisplay();
    onNotify(IDC_CLOSE, ui::Notify::Clicked, [this] { OnCancel(); });
    onNotify(IDC_STOP, ui::Notify::Clicked, [this] { OnStop(); });
    onDrawItem(IDC_STOP, [this](const ui::DrawItem& item) { OnDrawItem(item); });
    onNotify(IDC_HELP, ui::Notify::Clicked, [] { CKelvaneApp::OnHelp(); });
    onNotify(IDC_JOYSTICK, ui::Notify::Clicked, [this] { OnJoystickButton(); });
    onNotify(IDC_ENCODER, ui::Notify::Clicked, [this] { OnEncoderButton(); });
    // The id is captured by value, so each button passes its own number to the shared handler
    // after the loop has ended.
    for (int id : kActionIds) onNotify(id, ui::Notify::Clicked, [this, id] { OnActionButton(id); });
    m_tree = itemAs<QTreeWidget>(IDC_TREE);
    onNotify(IDC_TREE, ui::Notify::SelChange, [this] {
        // Filling the tree also changes its selection; those changes must not switch pages.
        if (g_TreeBuilding) return;
        g_SelChangeNotified = 1;
        OnPageSelected();
    });
    onNotify(IDC_TREE, ui::Notify::Clicked, [this] { OnTreeClick(); });
    onNotify(IDC_TREE, ui::Notify::RightClick, [this] { OnTreeRightClick(); });
    MapKeyMessages();
}

// Number 0 clears the picture. The number is kept in m_pictures because the image set on the
// control does not tell which one it was.
void CKelvaneDlg::SetItemPicture(int id, int bitmap) {
    setItemImage(id, bitmap != 0 ? Picture(bitmap) : QPixmap());
    m_pictures[id] = bitmap;
}

// Busy wins over a lost link: the lamp shows the loss only once the work is over. Either the
// program's own flag or the driver's report counts as a loss.
void CKelvaneDlg::ShowWorkLamp(bool busy) {
    const bool lost = g_LinkLost != 0 || DriverLinkLost();
    SetItemPicture(IDC_LAMP, busy ? kPicLampConnecting : lost ? kPicLampOff : kPicLampConnected);
}

// Gives 0 both for a control that never had a picture and for one whose picture was cleared.
int CKelvaneDlg::ItemPicture(int id) const {
    const auto it = m_pictures.find(id);
    return it == m_pictures.end() ? 0 : it->second;
}

// ---- Start-up -------------------------------------------------------------------------

bool CKelvaneDlg::OnInitDialog() {
    InstallHeldWorkInput();
    g_StatusWordCtrl = nullptr;
    g_BusyWindow = nullptr;
    g_CurrentPage = nullptr;
    g_WorkerThread = nullptr;
    StartDriver();
    m_nTimer1 = m_nTimer2 = 0;
    g_Connected = 0;
    ResetSerialNumbers();
    StyleTree();
    UpdateTitle(0);
    ReadScreenMetrics();
    ShowSplash();
    SetSplashStep("Reading INI file...");
    CreateBusyWindow();
    g_StatusWordCtrl = itemAs<QLabel>(IDC_STATUS_WORD);
    SetSplashStep("Creating Fonts...");
    m_positionFont = QFont("Arial");
    m_positionFont.setPixelSize(14);
    m_positionFont.setBold(true);
    for (int id : kPositionIds) item(id)->setFont(m_positionFont);
    SetSplashStep("Working Directory...");
    DetermineProgramFolders();
    SetSplashStep("Initializing...");
    ResetProgramState();
    InstallIniHooks();
    SetSplashStep("Checking Command Line...");
    // Must come before the settings, the port scan and the connection, since each of them looks at
    // g_BatchAction.
    ParseCommandLine();
    // A batch line that cannot be run has had its result line: nothing else happens.
    if (g_BatchAction == kBatchRunOver) {
        CloseSplash();
        // No page, worker or timer has been started yet. InitInstance skips the modal loop on
        // false and goes straight to OnDestroy.
        return false;
    }
    ReadSettingsAndServiceMode();
    LoadPictures();
    SetSplashStep("Creating Dialogs...");
    CreatePages();
    SetSplashStep("Detecting COM Ports...");
    if (g_BatchAction == 0) g_DialogConnect.ScanComPorts();
    SetSplashStep("Updating Language...");
    RefreshAll(1, 0);
    SetSplashStep("Window Placement...");
    RestoreWindowPlacement();
    SetSplashStep("Starting Thread...");
    StartWorkerThread(this);
    // The start selects the Connect page; the node from the settings is held here and put back, so
    // that this selection does not replace the page the user was on.
    const int lastDialog = g_Settings.LastDialog;
    SelectNode(kNodeConnect);
    g_Settings.LastDialog = lastDialog;
    ConnectAtStart();
    if (g_SendSetupOnConnect == 0) RefreshAll(0, 0);
    if (g_Connected == 0) UpdateTitle(1, g_TextTree[kNodeConnect]);
    CloseSplash();
    m_tree->setFocus();
    // Started only if nothing before it has done so. m_nTimer1 must be 1 while timer 1 runs,
    // because KillAllTimers goes by that value.
    if (g_BatchAction == 0 && m_nTimer1 == 0) {
        setTimer(1, 200);
        m_nTimer1 = 1;
    }
    LoadPositionListAtStart();
    show();
    g_InitDone = 1;
    onDropFiles([this](const std::vector<std::string>& paths) { OnDropFiles(paths); });
    // The batch action is not run here but from timer 2, so this function can return first.
    // Polling is switched off so that it does not talk to the controller in between.
    if (g_BatchAction != 0) {
        g_PollingSuspended = 1;
        if (m_nTimer1 != 0) killTimer(1);
        m_nTimer1 = 0;
        g_Settings.LastDialog = kNodeConnect;
        setTimer(2, 300);
        m_nTimer2 = 2;
    }
    return true;
}

// The list file the settings name is loaded again; one that cannot be read is forgotten.
void CKelvaneDlg::LoadPositionListAtStart() {
    if (g_BatchAction != 0 || g_QplFile.empty()) return;
    // A result of 0 means the file could not be loaded.
    if (g_PositionListPage.LoadPositionListFile(g_QplFile) == 0) g_QplFile.clear();
}

void CKelvaneDlg::StyleTree() {
    m_tree->setEnabled(false);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIndentation(15);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    m_treeFont = m_tree->font();
    // The bold font starts as a copy of the tree's own font, so the two differ in weight alone.
    m_treeBoldFont = m_treeFont;
    m_treeBoldFont.setBold(true);
    InstallTreeDrawing(m_tree);
}

void CKelvaneDlg::ReadScreenMetrics() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect virt = screen->virtualGeometry();
    g_ScreenLeft = virt.left();
    g_ScreenTop = virt.top();
    // This edge is exclusive, unlike QRect::right(), which is one less: a desktop starting at 0
    // and 3840 wide gives 3840 here, not 3839. The height below leaves out panels and covers the
    // primary screen alone.
    g_ScreenRight = virt.left() + virt.width();
    g_ScreenHeight = screen->availableGeometry().height();
}

void CKelvaneDlg::ShowSplash() {
    static constexpr ui::Control kSplashControls[] = {{1, ui::ControlKind::Bitmap, "", {0, 0, 200, 90}, 0}};
    auto* splash = new ui::Dialog(this, Qt::Window | Qt::WindowStaysOnTopHint);
    splash->setSizeDlu(200, 90);
    splash->createControls(kSplashControls);
    // Scaled to the window's size in pixels, so setSizeDlu has to come first.
    splash->setItemImage(1, Picture(kPicSplash).scaled(splash->size(), Qt::KeepAspectRatio));
    splash->setWindowTitle(kProgramName);
    splash->show();
    splash->raise();
    m_splash = splash;
}

void CKelvaneDlg::SetSplashStep(const char* step) {
    // The QPointer becomes null when the splash is deleted, so a late step is simply ignored.
    if (m_splash.isNull()) return;
    m_splash->setWindowTitle(QString("%1 - %2").arg(kProgramName, step));
}

void CKelvaneDlg::CloseSplash() {
    if (m_splash.isNull()) return;
    m_splash->hide();
    steady::sleepMs(10);
    // Deleting the window also clears m_splash, which makes a second CloseSplash return at once.
    delete m_splash.data();
    steady::sleepMs(10);
}

void CKelvaneDlg::CreateBusyWindow() {
    g_BusyWindow = new ui::BusyWindow(this);
}

void CKelvaneDlg::ReadSettingsAndServiceMode() {
    // A batch run reads neither the settings file nor the marker file: its service mode comes from
    // BatchServiceMode, and g_InterfaceType is left as it was.
    if (g_BatchAction != 0) {
        const ServiceMode batch = BatchServiceMode();
        g_ServiceFile = batch.serviceFile;
        g_ServiceRestricted = batch.serviceRestricted;
        return;
    }
    ReportSettingsLocation();
    const int read = ReadIniFile(0, SettingsFilePath(), 0, 0);
    NoteSettingsFileRead();
    // The second file is tried only when the first read returned 0. Its name is matched without
    // regard to case, as file names on Linux are case-sensitive.
    if (read == 0) ReadIniFile(1, FindFileIgnoringCase(g_SettingsDir, "PARLON4.INI"), 0, 0);
    const ServiceMode mode = ReadServiceMarker(FindFileIgnoringCase(g_ProgramDir, "Service.ser"));
    g_ServiceFile = mode.serviceFile;
    g_ServiceRestricted = mode.serviceRestricted;
    g_InterfaceType = mode.interfaceType;
}

void CKelvaneDlg::LoadPictures() {
    SetItemPicture(IDC_STOP, kPicStop);
    setItemText(IDC_STOP, "");
    for (int i = 0; i < 4; ++i) {
        SetItemPicture(kAxisStateIds[i], kPicAxisDisabled);
        SetItemPicture(kLimitBarIds[i], kPicLimitNone);
        SetItemPicture(kTcMarkIds[i], 0);
    }
    // Needs ShowEncPos from the settings, so this function has to run after
    // ReadSettingsAndServiceMode.
    check(IDC_ENCODER, g_Settings.ShowEncPos != 0);
}

void CKelvaneDlg::CreatePages() {
    const QRect tree = m_tree->geometry();
    // The pages fill the space between the tree and STOP. With the tree's right edge at 200 and
    // STOP at 700, a page is 700 - 200 - 12 = 488 wide.
    const int width = item(IDC_STOP)->x() - tree.right() - 12;
    for (const PageEntry& entry : PageList()) {
        entry.page->Create(this);
        entry.page->Window()->resize(width, tree.height());
    }
}

void CKelvaneDlg::RestoreWindowPlacement() {
    const QRect frame = frameGeometry();
    const Rect current{frame.left(), frame.top(), frame.width(), frame.height()};
    const ScreenArea screen{g_ScreenLeft, g_ScreenTop, g_ScreenRight, g_ScreenHeight};
    const Placement p = ChoosePlacement(g_Settings.WinLeft, g_Settings.WinTop, current, screen);
    // Template leaves the window where it is. The other choices move it, but only a saved
    // placement also brings back the maximized (3) or minimized (2) state.
    if (p.choice == PlacementChoice::Template) return;
    move(p.rect.left, p.rect.top);
    if (p.choice == PlacementChoice::Saved && g_Settings.WinShow == 3) setWindowState(Qt::WindowMaximized);
    if (p.choice == PlacementChoice::Saved && g_Settings.WinShow == 2) setWindowState(Qt::WindowMinimized);
}

void CKelvaneDlg::NoteWindowPlacement() {
    g_Settings.WinFlags = 0;
    g_Settings.WinShow = isMaximized() ? 3 : (isMinimized() ? 2 : 1);
    // A maximized or minimized window saves the place it returns to when restored, not the one it
    // covers now. Right and bottom are exclusive edges: left 100 and width 800 give 900.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : frameGeometry();
    g_Settings.WinLeft = normal.left();
    g_Settings.WinTop = normal.top();
    g_Settings.WinRight = normal.left() + normal.width();
    g_Settings.WinBottom = normal.top() + normal.height();
}

void CKelvaneDlg::StartDriver() {
    g_Driver = new CMorvaDriver;
    ReadDllVersion(*g_Driver);
    qCDebug(logLink) << "driver" << QString::fromStdString(DriverFile(*g_Driver)) << "status"
                     << g_Driver->m_nStatus << "version" << g_DllVersion;
    OpenProtocolWindow(*g_Driver, this);
}

void CKelvaneDlg::StopDriver(bool workerEnded) {
    CloseProtocolWindow(g_Driver);
    if (g_Driver == nullptr) return;
    // g_Driver is left set on this path, because the worker still calls through it; only a worker
    // that has ended allows the disconnect and the delete below.
    if (!workerEnded) {
        KeepDriverForTheWorker(g_Driver);
        return;
    }
    g_Driver->TVQ_Disconnect();
    delete g_Driver;
    g_Driver = nullptr;
}

ui::Dialog* CKelvaneDlg::window(WorkerTarget target) {
    switch (target) {
        case WorkerTarget::MainWindow:
            return this;
        case WorkerTarget::ManualMovePage:
            return g_Dialog1.Window();
        case WorkerTarget::InfoPage:
            return g_DialogInfo.Window();
        case WorkerTarget::ScopePage:
            return g_DialogScope.Window();
        case WorkerTarget::PositionListPage:
            return g_PositionListPage.Window();
        case WorkerTarget::MeanderPage:
            return g_MeanderPage.Window();
        case WorkerTarget::OvraPage:
            return g_DialogOvra.Window();
        case WorkerTarget::HdiInfoPage:
            return g_HdiInfo.Window();
        case WorkerTarget::CalLearnWindow:
            // Loaded once per call, so the caller gets a single value even if another thread
            // changes the pointer meanwhile. It can be null.
            return g_CalLrnWindow.load();
        case WorkerTarget::EncoderInfoPage:
            return g_EncoderInfo.Window();
    }
    // Reached only by a value outside the cases above, so callers have to expect null.
    return nullptr;
}

void CKelvaneDlg::SetLastPositions(const std::array<double, 4>& positions) {
    m_dLastPositions = positions;
}

void CKelvaneDlg::OnCalRmFinished(int done) {
    g_Dialog1.OnCalRmFinished(done);
}

void CKelvaneDlg::ConnectAtStart() {
    // A batch run connects in its own first step.
    if (g_BatchAction != 0) return;
    std::vector<std::string> arguments;
    // mid(1) leaves out the program's own name.
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    const std::string commandPort = g_BatchAction == 0 ? StartPortFromArguments(arguments) : std::string();
    // A port on the command line connects even when automatic connection is off in the settings.
    if (g_AutoConnect == 0 && commandPort.empty()) return;
    SetSplashStep("Connecting Controller...");
    if (!commandPort.empty()) g_PortName = commandPort;
    const std::string& port = g_PortName.str();
    // A port from the settings goes into the field only if it looks like a network address: four
    // single digits with dots are exactly 7 characters, while COM3 is too short and has no dot.
    if (!commandPort.empty() || (port.size() >= 7 && port.find('.') != std::string::npos))
        g_DialogConnect.SetPortField(port);
    // repaint draws at once; an update would wait for the event loop, which does not run during
    // the connect.
    if (g_DialogConnect.WindowExists()) g_DialogConnect.Window()->repaint();
    g_DialogConnect.AutoConnect();
}

void CKelvaneDlg::onTimer(unsigned id) {
    // Timer 2 is the batch runner's: its first tick runs the whole batch action.
    if (id == 2) {
        // m_nTimer2 is 2 only while the batch timer is meant to run, so a tick that arrives after
        // it was killed does nothing.
        if (m_nTimer2 == 2) RunBatch();
        return;
    }
    // The loss is handled before PollingTick, so that the same tick already polls with the new
    // state.
    if (id == 1 && g_Connected != 0 && DriverLinkLost()) g_DialogConnect.OnLinkLost();
    PollingTick(id);
}

// ---- Shut-down ------------------------------------------------------------------------

void CKelvaneDlg::onCancel() {
    // The base class's virtual hook; it differs from the public OnCancel only in the case of its
    // first letter and leads to the same close.
    OnCancel();
}

void CKelvaneDlg::OnCancel() {
    // An action is under way further up this thread's stack (held work, a box of the
    // action): it is aborted and ends first. Once the close runs, it goes on.
    if (ui::actionUnderWay()) {
        CloseWhenFree();
        return;
    }
    // Set before the steps below, which can show boxes or serve events: a CloseWhenFree arriving
    // during them then answers the open box instead of starting a second close.
    m_closing = true;
    // A firmware download ends first, with its boot loader told to stop receiving.
    const bool loaderLink = EndFirmwareJob();
    KillAllTimers();
    // The abort flag is raised early, so the worker can already be winding down when PauseWorker
    // is called.
    if (g_WorkerThread != nullptr) g_WorkerThread->m_bAbort = 1;
    delete g_BusyWindow;
    g_BusyWindow = nullptr;
    if (g_Connected != 0) {
        // Nothing the program started goes on moving once it is gone: the axes stop first,
        // as STOP stops them (a boot loader moves nothing and is told nothing).
        if (g_BatchAction != 0) {
            StopAll();
        } else if (g_Driver != nullptr && g_BootLoaderMode == 0 && !loaderLink) {
            g_Driver->TVQ_StopAxes();
        }
        // The worker's task ends as after STOP, and puts back what its run changed while the
        // link is still there (link/run_put_back.h).
        if (g_BootLoaderMode == 0 && !loaderLink) PauseWorker();
        // The disconnect shows the image on every page: what the page shown holds goes
        // into the image first.
        if (g_BatchAction == 0) StorePages();
        // Comes after PauseWorker and StorePages, both of which need the state from before the
        // disconnect.
        g_DialogConnect.Disconnect();
    }
    // Ends runModal; InitInstance ignores the result and calls OnDestroy, which does the rest.
    endDialog(2);
}

void CKelvaneDlg::KillAllTimers() {
    g_PollingSuspended = 1;
    g_PollState = 0;
    // The members are set to 0 below, so OnDestroy's second call after OnCancel finds nothing left
    // to kill.
    if (m_nTimer1 == 1) killTimer(1);
    if (m_nTimer2 == 2) killTimer(2);
    m_nTimer1 = m_nTimer2 = 0;
    KillPageTimers();
}

void CKelvaneDlg::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    // OnCancel has not run when the start-up ended early, so the flag is set here too.
    m_closing = true;
    KillAllTimers();
    // The worker has to end before the driver is released, and the result decides whether the
    // driver may be deleted at all.
    const bool workerEnded = EndWorkerThread();
    if (g_Connected != 0) {
        steady::sleepMs(10);
        // Only the flag is cleared here; the driver's own disconnect follows in StopDriver.
        g_Connected = 0;
    }
    StopDriver(workerEnded);
    ReleaseEscHotKey();
    // A batch run writes no settings here. Otherwise the page shown and the window's place go into
    // the settings first, since WriteSettingsFile writes what they hold at that moment.
    if (g_BatchAction == 0) {
        StorePages();
        NoteWindowPlacement();
        WriteSettingsFile();
    }
    // Removed only after the settings file is written, so the hooks are still in place during that
    // write.
    RemoveIniHooks();
    RemoveHeldWorkInput();
    g_CurrentPage = nullptr;
    g_StatusWordCtrl = nullptr;
    g_BusyWindow = nullptr;
}
