// The parameter image read from the simulated controller through the real driver: on
// connecting through the Connect page, and after the user accepts a different
// controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "common/event_pump.h"
#include "common/wait_bounds.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

namespace {

class ParameterReadE2e : public ProgramOnSim {
  protected:
    // A read of the engine's own, as a page makes it; the journal then holds the read's
    // lines only.
    int Read(int first, int last) {
        QuietWorker();
        Sim().clearJournal();
        const int result = g_DialogLoadSave.ReadParameters(first, last, 0);
        g_PollingSuspended = 0;
        return result;
    }

    std::vector<std::string> ProtocolLines() const {
        const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
        return window == nullptr ? std::vector<std::string>{} : window->Lines();
    }
};

TEST_F(ParameterReadE2e, ADifferentControllerIsReadOnlyWhenTheUserSaysYes) {
    StartSim(SimSetup::Tcp());
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(g_AxisParams[0].Gear, 1.0);
    QuietWorker();
    Send("!gear x 2\r!simsn 2412C0999\r");

    // The polling timer's check reports the change as this message.
    ui::prompter().scriptAnswer(ui::Answer::No);
    dlg_->OnCtrlChanged();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(g_AxisParams[0].Gear, 1.0);

    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Send("!simsn 2412C0457\r");
    dlg_->OnCtrlChanged();
    ASSERT_EQ(ui::prompter().messages().size(), 2u);
    EXPECT_EQ(g_AxisParams[0].Gear, 2.0);
    EXPECT_EQ(g_PollingSuspended.load(), 1);
}

TEST_F(ParameterReadE2e, UnansweredAndShortRepliesFillTheErrorProtocol) {
    StartSim(SimSetup::Tcp());
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    ASSERT_EQ(g_AxisCount, 4);
    // The connect read ran without the protocol: nothing is left of it.
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);

    ASSERT_TRUE(Sim().addFault("?swpol:none"));
    ASSERT_TRUE(Sim().addFault("?caldir:reply=1 0"));
    g_Settings.ShowErrorProtocol = 1;
    EXPECT_EQ(Read(0, 3), 0);
    EXPECT_EQ(ProtocolLines(),
              (std::vector<std::string>{"SwPol X:  No Reply", "SwPol Y:  No Reply", "SwPol Z:  No Reply",
                                        "SwPol A:  No Reply", "CalDir:  Insufficient Arguments"}));
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Read Controller: 5 errors");
    EXPECT_TRUE(window->isVisible());

    g_Settings.ShowErrorProtocol = 0;
    EXPECT_EQ(Read(0, 3), 0);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

TEST_F(ParameterReadE2e, AReadOfOneAxisAsksForThatAxisOnly) {
    StartSim(SimSetup::Tcp());
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    // A controller that is still busy answers '@' for a while.
    ASSERT_TRUE(Sim().addFault("?gear:reply=@:3"));
    EXPECT_EQ(Read(1, 1), 1);
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "?gear y 16"), 4);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "?axis y"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "?NoSetLimit Y"), 1);
    // The driver's getters of four values ask every axis; the read takes Y of them.
    const std::regex otherAxis(
        R"(^\?(?!(calos|rmos|ctr|cur|curdel|encref|joydir|red|vel) )\w+ [xzaXZA]( .*|\d)?$)");
    for (const std::string& line : journal) EXPECT_FALSE(std::regex_match(line, otherAxis)) << line;
}

}  // namespace
