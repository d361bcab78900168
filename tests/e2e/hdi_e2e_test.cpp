// The input-device pages against the simulated controller through the real driver library:
// the stored parameters after Store, the key functions' write protection, and the live
// diagnosis of a digital and an analog device.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/io/hdi_info_page.h"
#include "pages/io/hdi_rules.h"
#include "pages/io/hdi_setup2_page.h"
#include "pages/io/hdi_setup_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// Fixture for the input-device pages: Open() leaves the worker quiet for tests that store or lock,
// OpenDiagnosis() leaves polling on for tests that watch live read-outs. Checks go two ways, to
// the texts a page shows and to the simulator's own listing or journal.
class HdiE2e : public ProgramOnSim {
  protected:
    void Open(int node, const std::string& profile = "workbay") {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        // The worker is quieted before the page is selected, and the journal is cleared last, so
        // the traffic of connecting and of opening the page is not left in it.
        QuietWorker();
        dlg_->SelectNode(node);
        Sim().clearJournal();
    }

    // A query that waits for its reply. Lines go to the controller in order, so once this answer
    // is in, what was sent before it has been received too.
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
            // The blank after the keyword keeps a longer name with the same beginning from
            // matching. For a line "keyfunclock 1" the result is "1".
            if (line.rfind(keyword + " ", 0) == 0) return line.substr(keyword.size() + 1);
        }
        // A keyword that is not in the listing gives an empty string, not a failure.
        return "";
    }

    // The diagnosis page on a controller of |profile|, reading out.
    void OpenDiagnosis(const std::string& profile) {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodeHdiInfo);
        ASSERT_EQ(g_CurrentPage, &g_HdiInfo);
        // Unlike Open(), this page needs the polling to run, since its fields are filled by the
        // read-outs.
        g_PollingSuspended = 0;
    }

    // A line of the test's own while the worker rests, as a page does before it talks to
    // the controller itself.
    static void SendWhileResting(const std::string& line) {
        // Polling has to stop first, or the line could mix with a read-out of the worker; it
        // resumes right after the send.
        ASSERT_TRUE(StopPollingUntilWorkerDone());
        Send(line);
        g_PollingSuspended = 0;
    }

    // The read-outs answer within 200 ms a query and restart their sequence after one that
    // took longer, as a loaded machine may make it: the bound allows for a few restarts.
    static bool Shows(int id, const std::string& text) {
        return pumpUntil([id, text] { return g_HdiInfo.Window()->itemText(id) == text; }, waits::Motion());
    }

    // Returns the text |id| shows while |action| is still running. The callback writes to a local
    // by reference, so it must run before action() returns; an action that does not hold for the
    // flash would yield an empty string.
    std::string Flash(ui::Dialog& wnd, int id, const std::function<void()>& action) {
        std::string seen;
        AfterHeldWork(100, [&] { seen = wnd.itemText(id); });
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
    // The answer is queued before the action, because a prompt raised inside it would leave the
    // test no chance to reply.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    const std::string word = Flash(*dlg_, IDC_STORE, [this] {
        dlg_->check(IDC_STORE, true);
        dlg_->OnActionButton(IDC_STORE);
    });
    EXPECT_EQ(word, "OK.");
    EXPECT_NE(SimValue("zwtravel", true).find("0.05"), std::string::npos);
    // Equal live and stored values alone would also hold if the page had changed nothing, so the
    // next check demands a value other than the given one.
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
    // Two lines in one send: the write itself gives no reply, so the text read back is that of
    // "?err", and anything but "0" means that the write was refused.
    ASSERT_EQ(g_Driver->TVQ_SendString("!keymode 1\r?err\r", reply, sizeof reply, 1, 1000), 0);
    EXPECT_NE(std::string(reply), "0");

    // From here the simulator answers this keyword with error 5, so the same button must flash the
    // failure word.
    Sim().addFault("keyfunclock:error=5");
    page.check(IDC_HDIKEY_LOCK, false);
    EXPECT_EQ(Flash(page, IDC_HDIKEY_SET_LOCK, [] { g_HdiSetup2.OnSetKeyFunctionLock(); }), "ERROR!");
}

TEST_F(HdiE2e, DiagnosisShowsADigitalCoaxialDriveLiveAndItsUnplugging) {
    OpenDiagnosis("workbay-velomar");
    SendWhileResting("!simhdiamp 62 91\r");
    SendWhileResting("!simhdisi 3 2 1 4\r");
    SendWhileResting("!simzw 5 -120\r");
    // The simulator counts keys from 1, the page's pictures from 0: keys 1 and 2 appear below as
    // pictures 0 and 1.
    Sim().setHdiKey(1, true);
    Sim().setHdiKey(2, true);
    EXPECT_TRUE(Shows(IDC_HDIINFO_DEVICE_TEXT, "VELOMAR, Multi-Function Wheel [ID: 3 digital]"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_AMP_X, "62 %"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_AMP_Y, "91 %"));
    // The colours are read without waiting, which works because the Shows() calls above have
    // already waited for both amplitudes.
    EXPECT_EQ(g_HdiInfo.BarColourOf(0), static_cast<int>(BarColour::Green));
    EXPECT_EQ(g_HdiInfo.BarColourOf(1), static_cast<int>(BarColour::Yellow));
    EXPECT_TRUE(Shows(IDC_HDIINFO_KEY_TEXT, "F1 Z "));
    EXPECT_EQ(g_HdiInfo.KeyPicture(0), kPicHdiKeyPressed[0]);
    EXPECT_EQ(g_HdiInfo.KeyPicture(1), kPicHdiKeyPressed[1]);
    EXPECT_EQ(g_HdiInfo.KeyPicture(3), kPicHdiKeyMissing);
    EXPECT_TRUE(Shows(kHdiVelocities[0], "0.000"));
    // The four values of "!simhdisi 3 2 1 4" land in field order: the first, 3, in field 0 and the
    // last, 4, in field 3.
    EXPECT_TRUE(Shows(kHdiSpeedIndices[0], "3"));
    EXPECT_TRUE(Shows(kHdiSpeedIndices[3], "4"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_WHEEL_INDEX, "5"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_WHEEL_POS, "-120"));
    const std::vector<std::string> lines = Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "!keyl"), lines.end());

    SendWhileResting("!simhdi -1 0 0\r");
    EXPECT_TRUE(Shows(IDC_HDIINFO_DEVICE_TEXT, "Not connected [ID:-1 digital]"));
    // The text shows the reported -1, while the page's own device number becomes 16.
    EXPECT_EQ(g_HdiInfo.DeviceId(), 16);
}

TEST_F(HdiE2e, DiagnosisShowsAnAnalogCoaxialDrivesAmplitudeAgainstItsOffsets) {
    // No simulator commands follow: the expected numbers come from the profile alone.
    OpenDiagnosis("qrny-coax");
    EXPECT_TRUE(Shows(IDC_HDIINFO_DEVICE_TEXT, "VELOMAR [ID: 3 100%]"));
    EXPECT_TRUE(Shows(kHdiGridOffsets[1], "-40"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_AMP_X, "89 %"));
    EXPECT_EQ(g_HdiInfo.BarColourOf(0), static_cast<int>(BarColour::Yellow));
    EXPECT_TRUE(Shows(IDC_HDIINFO_AMP_Y, "82 %"));
    EXPECT_EQ(g_HdiInfo.BarColourOf(1), static_cast<int>(BarColour::Green));
    EXPECT_TRUE(Shows(kHdiGridFactors[0], "1000"));
    EXPECT_TRUE(Shows(IDC_HDIINFO_KEY_TEXT, "Z"));
    EXPECT_TRUE(Shows(kHdiChannelFields[0], "512"));
}

}  // namespace
