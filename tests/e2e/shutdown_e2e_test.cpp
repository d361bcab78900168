// Ending the program while its worker hangs in a driver call: the settings are still
// written, and the driver the worker is inside stays valid until its call returns.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "sim/server.h"

namespace {

// The test's handles on the hanging driver, found in the library the program loaded.
struct StuckDriver {
    StuckDriver() {
        void* library = dlopen(STUCK_DRIVER_FILE, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr) << "the program loads the hanging driver";
        if (library == nullptr) return;
        release = reinterpret_cast<void (*)()>(dlsym(library, "StuckDriver_Release"));
        entered = reinterpret_cast<int (*)()>(dlsym(library, "StuckDriver_Entered"));
        returned = reinterpret_cast<int (*)()>(dlsym(library, "StuckDriver_Returned"));
    }
    void (*release)() = nullptr;
    int (*entered)() = nullptr;
    int (*returned)() = nullptr;
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ShutDownE2e, AWorkerHangingInTheDriverLeavesTheSettingsWrittenAndNothingCrashes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    setenv("KELVANE_DRIVER", STUCK_DRIVER_FILE, 1);
    ui::prompter().reset();
    ui::prompter().setMode(ui::Prompter::Mode::Scripted);
    sim::ServerOptions options;
    options.profile = "workbay";
    options.port = 0;
    sim::Server server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    setenv("MORVA_TCP_PORT", std::to_string(server.port()).c_str(), 1);

    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    StuckDriver stuck;
    ASSERT_NE(stuck.release, nullptr);
    g_DialogConnect.Window()->setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    g_DialogConnect.Window()->itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    ASSERT_EQ(g_Connected, 1);
    // The connect sequence asks the worker for a status read-out, where it now hangs.
    ASSERT_TRUE(pumpUntil([&] { return stuck.entered() > 0; }, 5000));
    CMorvaThread* worker = g_WorkerThread;
    CMorvaDriver* driver = g_Driver;

    dlg->OnCancel();
    dlg->OnDestroy();
    EXPECT_EQ(DetachedWorkers().back(), worker);
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_EQ(g_Driver, driver) << "the worker reaches the driver through g_Driver";
    EXPECT_NE(driver->m_hDll, nullptr);
    const std::string settings = Bytes((dir.path() + "/Kelvane.ini").toStdString());
    EXPECT_EQ(settings.rfind("[Common]\r\nFileVersion=2.24\r\n", 0), 0u);
    EXPECT_NE(settings.find("\r\n[Morva\\A]\r\n"), std::string::npos);
    EXPECT_TRUE(ui::prompter().messages().empty());

    // Let go, the call returns through the library still loaded, and the worker ends.
    stuck.release();
    EXPECT_TRUE(pumpUntil([&] { return stuck.returned() > 0 && !worker->IsRunning(); }, 5000));
    dlg.reset();
    g_Driver = nullptr;
    g_Connected = 0;
    server.stop();
    unsetenv("KELVANE_DRIVER");
    unsetenv("MORVA_TCP_PORT");
    ui::prompter().reset();
    ui::prompter().setMode(ui::Prompter::Mode::Interactive);
}

}  // namespace
