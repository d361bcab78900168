/*
 * Gives each test its own folders and environment, then drives the main window or a bare driver in
 * them. SetUp points the environment at the folders before it resets the globals. TearDown goes
 * the other way: window, driver, globals, then environment.
 */
#include "common/program_test.h"

#include <QAbstractButton>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/kelvane_dlg.h"
#include "app/program_reset.h"
#include "common/event_pump.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/morva_driver.h"
#include "platform/ui/held_work.h"

// Defined here, where CKelvaneDlg is complete: the unique_ptr member needs the whole type to
// delete it.
ProgramTest::ProgramTest() = default;
ProgramTest::~ProgramTest() = default;

void ProgramTest::SetUp() {
    ASSERT_TRUE(settingsDir_.isValid());
    ASSERT_TRUE(programDir_.isValid());
    setenv("KELVANE_SETTINGS_DIR", settingsDir_.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", settingsDir_.filePath("ports.map").toUtf8().constData(), 1);
    unsetenv("MORVA_TCP_PORT");
    g_ProgramDirOverride = programDir_.path().toStdString();
    // The program's command line is the test's own; the test binary's is none of its business.
    CKelvaneDlg::s_commandLine = std::vector<std::string>{};
    // Work an earlier test held the window for (and a STOP that aborted it) is over.
    pumpUntil([] { return !ui::heldStretchRunning(); });
    ResetProgramState();
}

void ProgramTest::TearDown() {
    Close();
    // The window is closed by now, so it never outlives the driver deleted here.
    if (g_Driver != nullptr) {
        g_Driver->TVQ_Disconnect();
        delete g_Driver;
        g_Driver = nullptr;
    }
    ResetProgramState();
    g_ProgramDirOverride.clear();
    unsetenv("MORVA_TCP_PORT");
    unsetenv("KELVANE_PORT_MAP");
    unsetenv("KELVANE_SETTINGS_DIR");
}

CKelvaneDlg& ProgramTest::Start() {
    // A second Start() ends the first window, so references to that one dangle.
    Close();
    dlg_ = std::make_unique<CKelvaneDlg>();
    dlg_->OnInitDialog();
    return *dlg_;
}

void ProgramTest::Close() {
    // Without a window this does nothing, so a test may close before TearDown does.
    if (!dlg_) return;
    dlg_->OnCancel();
    dlg_->OnDestroy();
    dlg_.reset();
}

void ProgramTest::ConnectThroughPage(const std::string& port, const char* baud) {
    ui::Page& page = *g_DialogConnect.Window();
    page.setItemText(IDC_CONNECT_PORT, port);
    page.setCurSel(IDC_CONNECT_BAUD, page.findStringExact(IDC_CONNECT_BAUD, baud));
    page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
}

CMorvaDriver& ProgramTest::BindDriver() {
    // A driver already bound is reused, and g_Driver owns it until TearDown.
    if (g_Driver == nullptr) g_Driver = new CMorvaDriver();
    EXPECT_EQ(g_Driver->m_nStatus, 0);
    return *g_Driver;
}

std::string ProgramTest::SettingsPath(const char* name) const {
    return settingsDir_.filePath(name).toStdString();
}

void ProgramTest::WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream closes with the statement, so the content is written out before the
    // return.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ProgramTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened reads as "".
    ss << in.rdbuf();
    return ss.str();
}
