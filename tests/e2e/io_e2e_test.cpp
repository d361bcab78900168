// The I/O pages against the simulated controller through the real driver library: the
// monitor's outputs, inputs, AUX pins and analog values on both firmware forms of the AUX
// outputs, the replies it refuses, and the I/O settings' address sending and store words.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/mouse_click.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/io/io_monitor_page.h"
#include "pages/io/io_setup_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// The tests work from both sides: they click on the page and look at what the simulator stored, or
// set the simulator directly and look at what the page then shows. Open comes first in each test,
// as the helpers need the connection.
class IoE2e : public ProgramOnSim {
  protected:
    void Open(int node, const std::string& profile = "workbay") {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        dlg_->SelectNode(node);
        g_PollingSuspended = 0;
        // Emptied last, so that the journal holds nothing of the connect or of the page's opening
        // and Lines finds only what came after.
        Sim().clearJournal();
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        // The settings are a global that outlives the fixture, so one test's outputs would
        // otherwise be the next one's starting state. Reset after the base class is done, so that
        // nothing running there can leave values behind.
        g_IoMonitorSettings = IoMonitorSettings{};
    }

    // One page object serves the port, the multi port and the I/O node; which commands it sends
    // depends on the node opened.
    static ui::Page& Monitor() { return *g_Dialog2.Window(); }
    // click() runs the button's handlers before it returns and toggles a check box, so clicking a
    // box twice switches it on and off again.
    static void Click(ui::Dialog& wnd, int id) { wnd.itemAs<QAbstractButton>(id)->click(); }

    // One exchange: the controller has taken every line sent before it once it answers.
    static void Exchange() {
        char reply[32] = {};
        // The query sets nothing; only its answer matters. Without it a line just sent could still
        // be on its way when the simulator is looked at.
        ASSERT_EQ(g_Driver->TVQ_SendString("?resolution\r", reply, sizeof reply, 1, 1000), 0);
    }

    // A stored value of the simulated controller, as its parameter listing gives it.
    std::string SimValue(const std::string& keyword) {
        // The listing comes over the simulator's control side, not over the program's link, so the
        // exchange must come first to put the two in order.
        Exchange();
        std::istringstream lines(Sim().control("params"));
        std::string line;
        while (std::getline(lines, line)) {
            // The match is at the start of the line and includes the blank, so "digout" finds
            // "digout 10010000" and returns "10010000", but does not take "edigout" for it. A
            // keyword not listed gives an empty string.
            if (line.rfind(keyword + " ", 0) == 0) return line.substr(keyword.size() + 1);
        }
        return "";
    }

    // The controller's lines starting with prefix, after one exchange has passed them.
    std::vector<std::string> Lines(const std::string& prefix) {
        Exchange();
        std::vector<std::string> found;
        for (const std::string& line : Journal()) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

TEST_F(IoE2e, OutputBoxesReachTheControllerAndReadBackRestoresThem) {
    Open(kNodeIoPort);
    Click(Monitor(), kIoMonOutputs[0]);
    Click(Monitor(), kIoMonOutputs[3]);
    // The leftmost digit is output 0, so outputs 0 and 3 give "10010000".
    EXPECT_EQ(SimValue("digout"), "10010000");
    // Sent past the page, which learns of it only by reading back.
    Send("!digout 01000001\r");
    Click(Monitor(), IDC_IOMON_READ_BACK);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(Monitor().isChecked(kIoMonOutputs[j]), j == 1 || j == 7) << j;
    // Output j is bit j of the value, so the text reads the other way round than the number:
    // "01000001" has outputs 1 and 7 on, which is 0x02 + 0x80 = 0x82.
    EXPECT_EQ(g_IoMonitorSettings.DigOutVal, 0x82);
    EXPECT_EQ(g_PollingSuspended.load(), 0);
}

TEST_F(IoE2e, RefusedOutputRepliesChangeNothing) {
    Open(kNodeIoPort);
    Click(Monitor(), kIoMonOutputs[2]);
    // One reply is a digit short, the other has eight characters with a blank among them. Both
    // start with 1, so a page that took them even in part would switch output 0 on and lose output
    // 2.
    for (const char* reply : {"1000000", "1000 001"}) {
        Sim().addFault(std::string("?digout:reply=") + reply + ":once");
        Click(Monitor(), IDC_IOMON_READ_BACK);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(Monitor().isChecked(kIoMonOutputs[j]), j == 2) << reply << " " << j;
    }
}

TEST_F(IoE2e, PolledInputsShowAtTheNextTick) {
    Open(kNodeIoPort);
    // Digits not given count as off: "101" sets inputs 0 and 2, and input 23 has to stay inactive.
    Send("!simdigin 101\r");
    Click(Monitor(), IDC_IOMON_POLL_DIGITAL);
    EXPECT_TRUE(
        pumpUntil([] { return g_Dialog2.InputActive(0) && g_Dialog2.InputActive(2); }, waits::Exchange()));
    EXPECT_FALSE(g_Dialog2.InputActive(1));
    EXPECT_FALSE(g_Dialog2.InputActive(23));
    Send("!simdigin 0\r");
    EXPECT_TRUE(pumpUntil([] { return !g_Dialog2.InputActive(0); }, waits::Exchange()));
    // Reading by hand ends the polling: the box is cleared and the timer is gone.
    Click(Monitor(), IDC_IOMON_READ_DIGITAL);
    EXPECT_FALSE(Monitor().isChecked(IDC_IOMON_POLL_DIGITAL));
    EXPECT_EQ(g_Dialog2.m_nTimer1, 0);

    Send("!simadigin 00101\r");
    Click(Monitor(), IDC_IOMON_READ_AUX);
    EXPECT_TRUE(g_Dialog2.AuxInputActive(2));
    EXPECT_TRUE(g_Dialog2.AuxInputActive(4));
    EXPECT_FALSE(g_Dialog2.AuxInputActive(0));
}

// A click on an output box while the polled inputs wait for a reply is not lost: it comes
// once the read is over, and the output reaches the controller.
TEST_F(IoE2e, AClickWhileAPolledReadWaitsComesAfterIt) {
    Open(kNodeIoPort);
    // The inputs' question goes unanswered: every polled read waits its whole time-out.
    ASSERT_TRUE(Sim().addFault("?digin:none"));
    Click(Monitor(), IDC_IOMON_POLL_DIGITAL);
    // The click comes while the read waits: the question is the last line the controller got.
    const WhileHeldWork user(
        [this] {
            // While the question is the journal's last line, its reply is still being waited for,
            // which is the moment the click has to fall into.
            const std::vector<std::string> lines = Journal();
            return !lines.empty() && lines.back() == "?digin";
        },
        [] { ClickCheckBoxAsUser(Monitor().item(kIoMonOutputs[0])); });
    ASSERT_TRUE(pumpUntil([&] { return user.done(); }, waits::Exchange()));
    EXPECT_TRUE(pumpUntil([] { return Monitor().isChecked(kIoMonOutputs[0]); }, waits::Exchange()));
    // The second click ends the polling, and the fault goes next, so that the exchange inside
    // SimValue is not held up by reads that get no answer.
    Click(Monitor(), IDC_IOMON_POLL_DIGITAL);
    Sim().clearFaults();
    EXPECT_EQ(SimValue("digout"), "10000000");
}

TEST_F(IoE2e, MultiPortUsesItsOwnCommandsAndTheRelay) {
    Open(kNodeMultiIoPort);
    Click(Monitor(), kIoMonOutputs[1]);
    Click(Monitor(), IDC_IOMON_RELAY);
    EXPECT_EQ(SimValue("edigout"), "01000000");
    EXPECT_EQ(SimValue("edigrly"), "1");
    // Twelve digits, the last of them for input 11.
    Send("!simedigin 000000000001\r");
    Click(Monitor(), IDC_IOMON_READ_DIGITAL);
    EXPECT_TRUE(g_Dialog2.InputActive(11));
    Send("!edigrly 0\r");
    // The same button also reads the relay back, which was switched off past the page.
    Click(Monitor(), IDC_IOMON_READ_BACK);
    EXPECT_FALSE(Monitor().isChecked(IDC_IOMON_RELAY));
}

TEST_F(IoE2e, AuxOutputsBeforeAndFrom1514) {
    Open(kNodeIo, "workbay-1513");
    Click(Monitor(), kIoMonAuxOutputs[2]);
    // The older firmware gets the state of all four outputs in one pattern; the newer one in the
    // next test gets "2 1", the output's index and its new state. Both must end in the same stored
    // "0010".
    EXPECT_EQ(Lines("!adigout"), std::vector<std::string>{"!adigout 0010"});
    EXPECT_EQ(SimValue("adigout"), "0010");
}

TEST_F(IoE2e, AuxOutputsFrom1514SendOneOutput) {
    Open(kNodeIo);
    Click(Monitor(), kIoMonAuxOutputs[2]);
    EXPECT_EQ(Lines("!adigout"), std::vector<std::string>{"!adigout 2 1"});
    EXPECT_EQ(SimValue("adigout"), "0010");
    Send("!adigout 1001\r");
    Click(Monitor(), IDC_IOMON_READ_BACK);
    EXPECT_TRUE(Monitor().isChecked(kIoMonAuxOutputs[0]));
    EXPECT_FALSE(Monitor().isChecked(kIoMonAuxOutputs[2]));
    EXPECT_EQ(g_IoMonitorSettings.AdigOutVal, 0x9);
}

TEST_F(IoE2e, AnalogValuesPresetsAndTheInputRoundTrip) {
    Open(kNodeIo);
    ui::Page& page = Monitor();
    // A decimal comma is accepted, but the value comes back with a point and two decimals.
    page.setItemText(IDC_IOMON_ANA_OUT0, "42,5");
    page.setItemText(IDC_IOMON_ANA_OUT1, "7");
    Click(page, IDC_IOMON_SET_ANALOG);
    // The same two fields serve the outputs and the presets, so each read below must replace what
    // the other left.
    page.setItemText(IDC_IOMON_ANA_OUT0, "12");
    page.setItemText(IDC_IOMON_ANA_OUT1, "88");
    Click(page, IDC_IOMON_SET_PRESET);
    page.setItemText(IDC_IOMON_ANA_OUT0, "0");
    Click(page, IDC_IOMON_READ_ANALOG_OUT);
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT0), "42.50");
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT1), "7.00");
    // The slider counts in tenths: 42.5 stands at 425.
    EXPECT_EQ(page.pos(IDC_IOMON_SLIDER0), 425);
    Click(page, IDC_IOMON_READ_PRESET);
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT0), "12.00");
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT1), "88.00");
    EXPECT_DOUBLE_EQ(g_IoMonitorSettings.AnaOutVal1, 88.0);
    // The second line of the presets was taken by the page, not left for the next query.
    Click(page, IDC_IOMON_READ_ANALOG_OUT);
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT0), "42.50");

    Send("!simanain 10 700\r");
    Click(page, IDC_IOMON_READ_ANALOG);
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_IN_VALUE), "700");
    EXPECT_EQ(page.pos(IDC_IOMON_ANA_IN_BAR), 700);
}

TEST_F(IoE2e, AnalogOutputReplyWithOneNumberChangesNothing) {
    Open(kNodeIo);
    Sim().addFault("?anaout:reply=12.5:once");
    // A typed value that the refused reply must leave alone, although its one number would fit
    // this field.
    Monitor().setItemText(IDC_IOMON_ANA_OUT0, "3");
    Click(Monitor(), IDC_IOMON_READ_ANALOG_OUT);
    EXPECT_EQ(Monitor().itemText(IDC_IOMON_ANA_OUT0), "3");
}

// ---- I/O settings ------------------------------------------------------------------------

TEST_F(IoE2e, SendIpSendsTheThreeAddressesAndRefusesOthers) {
    Open(kNodeIoSettings);
    ui::Page& page = *g_DialogIoSetup.Window();
    page.setItemText(IDC_IOSET_IP_ADDRESS, "192.168.5.17");
    std::string flashed;
    // Set up before the click, because the result word stands on the button only for a moment
    // while the click is being handled.
    AfterHeldWork(100, [&] { flashed = page.itemText(IDC_IOSET_SEND_IP); });
    Click(page, IDC_IOSET_SEND_IP);
    EXPECT_EQ(flashed, " < OK > ");
    EXPECT_EQ(SimValue("ipaddr"), "192.168.5.17");
    EXPECT_EQ(Lines("!netmask"), std::vector<std::string>{"!netmask 255.255.255.0"});
    EXPECT_EQ(Lines("!gateway"), std::vector<std::string>{"!gateway 192.168.1.254"});

    // An address a settings file brought that is no address.
    Sim().clearJournal();
    // 300 is beyond the 255 an address part can hold. The whole sending is refused, so the valid
    // netmask must not go out either.
    g_CtrlParams.IPaddr = "10.0.0.300";
    dlg_->RefreshAll(0, 0);
    AfterHeldWork(100, [&] { flashed = page.itemText(IDC_IOSET_SEND_IP); });
    Click(page, IDC_IOSET_SEND_IP);
    EXPECT_EQ(flashed, " < ERROR! > ");
    EXPECT_TRUE(Lines("!ipaddr").empty());
    EXPECT_TRUE(Lines("!netmask").empty());
}

TEST_F(IoE2e, StoreShowsItsResultWords) {
    Open(kNodeIoPort);
    g_Settings.ShowErrorProtocol = 1;
    // A visit keeps the status output the list cannot show.
    g_CtrlParams.StatusOut = 17;
    dlg_->SelectNode(kNodeIoSettings);
    dlg_->SelectNode(kNodeIoPort);
    EXPECT_EQ(g_CtrlParams.StatusOut, 17);
    g_CtrlParams.StatusOut = 4;
    g_CtrlParams.StopPol = 17;
    dlg_->SelectNode(kNodeIoSettings);
    // The handler is called directly, so the button is pressed down by hand first; it has to be up
    // again afterwards. Each call needs an answer scripted before it for the question that storing
    // asks.
    const auto store = [this] {
        std::string seen;
        AfterHeldWork(100, [&] { seen = dlg_->itemText(IDC_STORE); });
        dlg_->check(IDC_STORE, true);
        dlg_->OnActionButton(IDC_STORE);
        EXPECT_FALSE(dlg_->isChecked(IDC_STORE));
        return seen;
    };
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(store(), "OK.");
    // Set without "once", so the fault still holds during the cancelled store. Its "---" therefore
    // differs from the error word a save would have given.
    Sim().addFault("save:reply=FAIL");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(store(), ">ERROR!<");
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    EXPECT_EQ(store(), "---");
    EXPECT_EQ(SimValue("stout"), "4");
    EXPECT_EQ(SimValue("stoppol"), "17");
}

}  // namespace
