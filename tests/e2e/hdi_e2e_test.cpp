// The input-device setup pages against the simulated controller through the real driver
// library: the stored parameters after Store, and the key functions' write protection.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/io/hdi_setup2_page.h"
#include "pages/io/hdi_setup_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class HdiE2e : public ProgramOnSim {
  protected:
    void Open(int node, const std::string& profile = "workbay") {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        dlg_->SelectNode(node);
        Sim().clearJournal();
    }

    static void Exchange() {
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?resolution\r", reply, sizeof reply, 1, 1000), 0);
    }

    // A value of the simulated controller's parameter listing: the stored one with |stored|.
    std::string SimValue(const std::string& keyword, bool stored = false) {
        Exchange();
        std::istringstream lines(Sim().control(stored ? "stored" : "params"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(keyword + " ", 0) == 0) return line.substr(keyword.size() + 1);
        }
        return "";
    }

    std::string Flash(ui::Dialog& wnd, int id, const std::function<void()>& action) {
        std::string seen;
        QTimer::singleShot(100, [&] { seen = wnd.itemText(id); });
        action();
        return seen;
    }
};

TEST_F(HdiE2e, StoreReachesTheControllersStoredParameters) {
    Open(kNodeHdiDevices);
    g_Settings.ShowErrorProtocol = 1;
    ui::Page& page = *g_HdiSetup.Window();
    page.itemAs<QAbstractButton>(IDC_HDI_QUICK)->click();
    page.setItemText(IDC_HDI_ZW_TRAVEL2, "0.05");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    const std::string word = Flash(*dlg_, IDC_STORE, [this] {
        dlg_->check(IDC_STORE, true);
        dlg_->OnActionButton(IDC_STORE);
    });
    EXPECT_EQ(word, "OK.");
    EXPECT_NE(SimValue("zwtravel", true).find("0.05"), std::string::npos);
    EXPECT_EQ(SimValue("hdimode", true), SimValue("hdimode"));
    EXPECT_NE(SimValue("hdimode", true), "1000000000000000");
}

TEST_F(HdiE2e, LockStateFlashesOkAndTheControllerThenRefusesKeyFunctionWrites) {
    Open(kNodeHdiKeys);
    ASSERT_NE(g_FeatKeyFunctions, 0);
    ui::Page& page = *g_HdiSetup2.Window();
    page.check(IDC_HDIKEY_LOCK, true);
    EXPECT_EQ(Flash(page, IDC_HDIKEY_SET_LOCK, [] { g_HdiSetup2.OnSetKeyFunctionLock(); }), "< OK >");
    EXPECT_EQ(SimValue("keyfunclock"), "1");
    char reply[32] = {};
    ASSERT_EQ(g_Driver->TVQ_SendString("!keymode 1\r?err\r", reply, sizeof reply, 1, 1000), 0);
    EXPECT_NE(std::string(reply), "0");

    Sim().addFault("keyfunclock:error=5");
    page.check(IDC_HDIKEY_LOCK, false);
    EXPECT_EQ(Flash(page, IDC_HDIKEY_SET_LOCK, [] { g_HdiSetup2.OnSetKeyFunctionLock(); }), "ERROR!");
}

}  // namespace
