// Ending the program while its worker hangs in a driver call: the settings are still
// written, and the driver the worker is inside stays valid until its call returns.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"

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

// The program loads the hanging driver in place of the real one.
class ShutDownE2e : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        setenv("KELVANE_DRIVER", STUCK_DRIVER_FILE, 1);
    }
    void TearDown() override {
        unsetenv("KELVANE_DRIVER");
        ProgramTest::TearDown();
    }
};

TEST_F(ShutDownE2e, AWorkerHangingInTheDriverLeavesTheSettingsWrittenAndNothingCrashes) {
    const auto sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    CKelvaneDlg& dlg = Start();
    StuckDriver stuck;
    ASSERT_NE(stuck.release, nullptr);
    ConnectThroughPage(sim->Port());
    ASSERT_EQ(g_Connected, 1);
    // The connect sequence asks the worker for a status read-out, where it now hangs.
    ASSERT_TRUE(pumpUntil([&] { return stuck.entered() > 0; }, waits::Exchange()));
    CMorvaThread* worker = g_WorkerThread;
    CMorvaDriver* driver = g_Driver;

    dlg.OnCancel();
    dlg.OnDestroy();
    EXPECT_EQ(DetachedWorkers().back(), worker);
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_EQ(g_Driver, driver) << "the worker reaches the driver through g_Driver";
    EXPECT_NE(driver->m_hDll, nullptr);
    const std::string settings = ReadFile(SettingsPath("Kelvane.ini"));
    EXPECT_EQ(settings.rfind("[Common]\r\nFileVersion=2.24\r\n", 0), 0u);
    EXPECT_NE(settings.find("\r\n[Morva\\A]\r\n"), std::string::npos);
    EXPECT_TRUE(ui::prompter().messages().empty());

    // Let go, the call returns through the library still loaded, and the worker ends.
    stuck.release();
    EXPECT_TRUE(pumpUntil([&] { return stuck.returned() > 0 && !worker->IsRunning(); }, waits::Exchange()));
    dlg_.reset();
    // The driver stays with the worker that was left inside it (KeepDriverForTheWorker).
    g_Driver = nullptr;
}

}  // namespace
