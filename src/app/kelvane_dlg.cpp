#include "app/kelvane_dlg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/init_defaults.h"
#include "app/main_window_layout.h"
#include "app/page_registry.h"
#include "app/page_tree_plan.h"
#include "app/page_state.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "app/text_tables.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "res/pictures.h"

QLabel* g_StatusWordCtrl = nullptr;

namespace {

constexpr const char* kProgramName = "Kelvane";

// Dialog units to pixels from the dialog font, as the template's layout expects.
struct DialogUnits {
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
        baseY = fm.height();
    }
    int x(int dlu) const { return dlu * baseX / 4; }
    int y(int dlu) const { return dlu * baseY / 8; }
    int baseX;
    int baseY;
};

QWidget* MakeControl(const ControlSpec& c, QWidget* parent) {
    using K = ControlKind;
    switch (c.kind) {
        case K::Tree:
            return new QTreeWidget(parent);
        case K::Button:
        case K::OwnerButton: {
            auto* b = new QPushButton(QString::fromUtf8(c.text), parent);
            b->setAutoDefault(false);
            return b;
        }
        case K::PushCheck:
        case K::PushBitmapCheck: {
            auto* b = new QPushButton(QString::fromUtf8(c.text), parent);
            b->setCheckable(true);
            b->setAutoDefault(false);
            return b;
        }
        case K::GroupBox:
            return new QGroupBox(parent);
        case K::Picture:
        case K::Text:
        case K::TextRight:
        case K::TextCentre: {
            auto* l = new QLabel(QString::fromUtf8(c.text), parent);
            if (c.kind == K::TextRight) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c.kind == K::TextCentre || c.kind == K::Picture) l->setAlignment(Qt::AlignCenter);
            return l;
        }
    }
    return nullptr;
}

}  // namespace

CKelvaneDlg::CKelvaneDlg() {
    setWindowTitle(kProgramName);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font("Segoe UI");
    font.setPointSize(9);
    setFont(font);
    setWindowIcon(ProgramIcon());
    CreateControls();
}

CKelvaneDlg::~CKelvaneDlg() { OnDestroy(); }

void CKelvaneDlg::CreateControls() {
    const DialogUnits du(font());
    setFixedSize(du.x(kMainWidthDlu), du.y(kMainHeightDlu));
    for (const ControlSpec& c : MainWindowControls()) {
        QWidget* w = MakeControl(c, this);
        w->setGeometry(du.x(c.x), du.y(c.y), du.x(c.w), du.y(c.h));
        w->setVisible(c.visible);
        w->setEnabled(c.enabled);
        m_items[c.id] = w;
        if (c.picture != 0) SetItemPicture(c.id, c.picture);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            const int id = c.id;
            connect(b, &QPushButton::clicked, this, [this, id] {
                if (id == IDC_CLOSE) OnCancel();
                if (id == IDC_JOYSTICK) OnJoystickButton();
                if (id == IDC_ENCODER) OnEncoderButton();
                if (id == 1345 || id == 1346 || id == 1347 || id == 1381 || id == 1348 || id == 1349)
                    OnActionButton(id);
            });
        }
    }
    m_tree = static_cast<QTreeWidget*>(Item(IDC_TREE));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (g_TreeBuilding) return;
        g_SelChangeNotified = 1;
        OnPageSelected();
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnTreeClick(item); });
}

QWidget* CKelvaneDlg::Item(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.data();
}

void CKelvaneDlg::SetItemText(int id, const std::string& text) {
    QWidget* w = Item(id);
    const QString t = QString::fromStdString(text);
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(t);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
}

std::string CKelvaneDlg::ItemText(int id) const {
    QWidget* w = Item(id);
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    return {};
}

void CKelvaneDlg::CheckItem(int id, bool checked) {
    if (auto* b = qobject_cast<QPushButton*>(Item(id))) b->setChecked(checked);
}

bool CKelvaneDlg::IsItemChecked(int id) const {
    auto* b = qobject_cast<QPushButton*>(Item(id));
    return b != nullptr && b->isChecked();
}

void CKelvaneDlg::EnableItem(int id, bool enable) {
    if (QWidget* w = Item(id)) w->setEnabled(enable);
}

void CKelvaneDlg::ShowItem(int id, bool show) {
    if (QWidget* w = Item(id)) w->setVisible(show);
}

void CKelvaneDlg::SetItemPicture(int id, int bitmap) {
    QWidget* w = Item(id);
    const QPixmap pm = bitmap != 0 ? Picture(bitmap) : QPixmap();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setPixmap(pm);
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setIcon(QIcon(pm));
        b->setIconSize(pm.size());
    }
    m_pictures[id] = bitmap;
}

int CKelvaneDlg::ItemPicture(int id) const {
    const auto it = m_pictures.find(id);
    return it == m_pictures.end() ? 0 : it->second;
}

// ---- Start-up -------------------------------------------------------------------------

bool CKelvaneDlg::OnInitDialog() {
    g_StatusWordCtrl = nullptr;
    g_CurrentPage = nullptr;
    g_WorkerThread = nullptr;
    // The driver binding (g_Driver) is created here and its version read once it exists.
    m_nTimer1 = m_nTimer2 = 0;
    g_Connected = 0;
    StyleTree();
    UpdateTitle(0);
    ReadScreenMetrics();
    ShowSplash();
    SetSplashStep("Reading INI file...");
    CreateBusyWindow();
    g_StatusWordCtrl = static_cast<QLabel*>(Item(IDC_STATUS_WORD));
    SetSplashStep("Creating Fonts...");
    m_positionFont = QFont("Arial");
    m_positionFont.setPixelSize(14);
    m_positionFont.setBold(true);
    for (int id : kPositionIds) Item(id)->setFont(m_positionFont);
    SetSplashStep("Working Directory...");
    DetermineProgramFolders();
    SetSplashStep("Initializing...");
    InitDefaults();
    SetSplashStep("Checking Command Line...");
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
    StartWorker();
    const int lastDialog = g_Settings.LastDialog;
    SelectNode(kNodeConnect);
    g_Settings.LastDialog = lastDialog;
    ConnectAtStart();
    if (g_SendSetupOnConnect == 0) RefreshAll(0, 0);
    if (g_Connected == 0) UpdateTitle(1, g_TextTree[kNodeConnect]);
    CloseSplash();
    m_tree->setFocus();
    if (g_BatchAction == 0 && m_nTimer1 == 0) StartTimer(1, 200);
    show();
    g_InitDone = 1;
    if (g_BatchAction != 0) {
        g_PollingSuspended = 1;
        if (m_nTimer1 != 0) StopTimer(1);
        g_Settings.LastDialog = kNodeConnect;
        StartTimer(2, 300);
    }
    return true;
}

void CKelvaneDlg::StyleTree() {
    m_tree->setEnabled(false);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIndentation(15);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    m_treeFont = m_tree->font();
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
    g_ScreenRight = virt.left() + virt.width();
    g_ScreenHeight = screen->availableGeometry().height();
}

void CKelvaneDlg::ShowSplash() {
    auto* splash = new QDialog(this, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash->setWindowTitle(kProgramName);
    auto* layout = new QVBoxLayout(splash);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(splash);
    picture->setPixmap(Picture(kPicSplash));
    layout->addWidget(picture);
    splash->show();
    splash->raise();
    m_splash = splash;
}

void CKelvaneDlg::SetSplashStep(const char* step) {
    if (m_splash.isNull()) return;
    m_splash->setWindowTitle(QString("%1 - %2").arg(kProgramName, step));
}

void CKelvaneDlg::CloseSplash() {
    if (m_splash.isNull()) return;
    m_splash->hide();
    steady::sleepMs(10);
    delete m_splash.data();
    steady::sleepMs(10);
}

void CKelvaneDlg::CreateBusyWindow() {
    auto* busy = new QDialog(this, Qt::Tool | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(busy);
    auto* text = new QLabel("Busy...", busy);
    text->setObjectName("busyText");
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    busy->resize(220, 70);
    busy->hide();
    m_busy = busy;
}

void CKelvaneDlg::ReadSettingsAndServiceMode() {
    if (g_BatchAction != 0) {
        const ServiceMode batch = BatchServiceMode();
        g_ServiceFile = batch.serviceFile;
        g_ServiceRestricted = batch.serviceRestricted;
        return;
    }
    if (ReadIniFile(0, g_SettingsDir + "Kelvane.ini", 0, 0) == 0) {
        ReadIniFile(1, g_SettingsDir + "PARLON4.INI", 0, 0);
    }
    const ServiceMode mode = ReadServiceMarker(g_ProgramDir + "Service.ser");
    g_ServiceFile = mode.serviceFile;
    g_ServiceRestricted = mode.serviceRestricted;
    g_InterfaceType = mode.interfaceType;
}

void CKelvaneDlg::LoadPictures() {
    SetItemPicture(IDC_STOP, kPicStop);
    SetItemText(IDC_STOP, "");
    for (int i = 0; i < 4; ++i) {
        SetItemPicture(kAxisStateIds[i], kPicAxisDisabled);
        SetItemPicture(kLimitBarIds[i], kPicLimitNone);
        SetItemPicture(kTcMarkIds[i], 0);
    }
    CheckItem(IDC_ENCODER, g_Settings.ShowEncPos != 0);
}

void CKelvaneDlg::CreatePages() {
    const QRect tree = m_tree->geometry();
    const int width = Item(IDC_STOP)->x() - tree.right() - 12;
    for (PageBase* page : AllPages()) {
        page->Create(this, this);
        page->Window()->resize(width, tree.height());
    }
}

void CKelvaneDlg::RestoreWindowPlacement() {
    const QRect frame = frameGeometry();
    const Rect current{frame.left(), frame.top(), frame.width(), frame.height()};
    const ScreenArea screen{g_ScreenLeft, g_ScreenTop, g_ScreenRight, g_ScreenHeight};
    const Placement p = ChoosePlacement(g_Settings.WinLeft, g_Settings.WinTop, current, screen);
    if (p.choice == PlacementChoice::Template) return;
    move(p.rect.left, p.rect.top);
    if (p.choice == PlacementChoice::Saved && g_Settings.WinShow == 3) setWindowState(Qt::WindowMaximized);
    if (p.choice == PlacementChoice::Saved && g_Settings.WinShow == 2) setWindowState(Qt::WindowMinimized);
}

void CKelvaneDlg::NoteWindowPlacement() {
    g_Settings.WinFlags = 0;
    g_Settings.WinShow = isMaximized() ? 3 : (isMinimized() ? 2 : 1);
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : frameGeometry();
    g_Settings.WinLeft = normal.left();
    g_Settings.WinTop = normal.top();
    g_Settings.WinRight = normal.left() + normal.width();
    g_Settings.WinBottom = normal.top() + normal.height();
}

void CKelvaneDlg::StartWorker() {
    auto* worker = new CMorvaThread;
    worker->m_pMainDlg = this;
    g_WorkerThread = worker;
    worker->Start();
}

void CKelvaneDlg::ConnectAtStart() {
    if (g_AutoConnect == 0) return;
    SetSplashStep("Connecting Controller...");
    const std::string& port = g_PortName.str();
    if (port.size() >= 7 && port.find('.') != std::string::npos) g_DialogConnect.SetPortField(port);
    if (g_DialogConnect.WindowExists()) g_DialogConnect.Window()->repaint();
    g_DialogConnect.AutoConnect();
}

void CKelvaneDlg::StartTimer(int timerId, int ms) {
    const int qtId = startTimer(ms);
    if (timerId == 1) {
        m_qtTimer1 = qtId;
        m_nTimer1 = 1;
    } else {
        m_qtTimer2 = qtId;
        m_nTimer2 = 2;
    }
}

void CKelvaneDlg::StopTimer(int timerId) {
    int& qtId = timerId == 1 ? m_qtTimer1 : m_qtTimer2;
    if (qtId != 0) killTimer(qtId);
    qtId = 0;
    (timerId == 1 ? m_nTimer1 : m_nTimer2) = 0;
}

bool CKelvaneDlg::IsTimerRunning(int timerId) const { return (timerId == 1 ? m_nTimer1 : m_nTimer2) != 0; }

void CKelvaneDlg::timerEvent(QTimerEvent* event) {
    // The polling tick and the batch runner hang here; both come with their own work.
    QDialog::timerEvent(event);
}

// ---- Shut-down ------------------------------------------------------------------------

void CKelvaneDlg::reject() { OnCancel(); }

void CKelvaneDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnCancel();
}

void CKelvaneDlg::keyPressEvent(QKeyEvent* event) {
    // Enter never closes the window; Esc belongs to the STOP handling, not to closing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CKelvaneDlg::OnCancel() {
    KillAllTimers();
    if (g_WorkerThread != nullptr) g_WorkerThread->m_bAbort = 1;
    delete m_busy.data();
    if (g_Connected != 0) g_DialogConnect.Disconnect();
    QDialog::reject();
}

void CKelvaneDlg::KillAllTimers() {
    g_PollingSuspended = 1;
    g_PollState = 0;
    if (m_nTimer1 == 1) StopTimer(1);
    if (m_nTimer2 == 2) StopTimer(2);
    KillPageTimers();
}

void CKelvaneDlg::StopWorker() {
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr) return;
    worker->PostThreadMessage(WM_TASK_EXIT, 0, 0);
    worker->m_bAbort = 1;
    worker->m_bExit = 1;
    for (int step = 1; step <= 501 && worker->IsRunning(); ++step) steady::sleepMs(5);
    // A worker that does not end is left to the process exit: ending a thread from
    // outside is not safe, and its object must outlive it.
    if (worker->Finish()) delete worker;
    g_WorkerThread = nullptr;
}

void CKelvaneDlg::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    KillAllTimers();
    StopWorker();
    if (g_Connected != 0) {
        steady::sleepMs(10);
        g_Connected = 0;
    }
    // Here the driver connection is closed and the driver binding released.
    if (g_BatchAction == 0) {
        StorePages();
        NoteWindowPlacement();
        WriteIniFile(g_SettingsDir + "Kelvane.ini", 1);
    }
    g_CurrentPage = nullptr;
    g_StatusWordCtrl = nullptr;
}
