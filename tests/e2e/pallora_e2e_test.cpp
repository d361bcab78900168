// The slide loader page against the simulated controller through the real driver
// library: the parameter transfers with their result words and error protocol, the
// erase without a stage memory, the loader's sequences, the sensor heights, position
// capture from stage and module axes, and the manual adjust mode in and out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/result_words.h"
#include "core/loader_params.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "move_end_steps.h"
#include "pages/tools/pallora_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/error_protocol.h"

namespace {

constexpr const char* kCaptureFailed =
    "The position could not be read from the controller.\nThe parameter keeps its value.";

class PalloraE2e : public ProgramOnSim {
  protected:
    void Start(const std::string& profile) {
        StartSim(SimSetup::Tcp(profile));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        g_ServiceFile = 1;
        dlg_->SelectNode(kNodeLoader);
        ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
        Send("!simpqtime 100\r");
        Sim().clearJournal();
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_ServiceFile = 0;
        g_Settings.ShowErrorProtocol = 0;
    }

    static ui::Page& Page() { return *g_DialogPallora.Window(); }
    static void Type(int n, const std::string& text) { Page().setItemText(kLoaderRows[n].edit, text); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    void SidePanel(int id) { dlg_->itemAs<QAbstractButton>(id)->click(); }

    // The word the last action showed on its button.
    std::string LastWord(int id) const { return words_.Last(id); }
    bool Received(const std::string& line) {
        const std::vector<std::string> lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string Ask(const char* command) {
        std::string reply;
        EXPECT_EQ(SendQuery(command, reply, 95, 500), 0) << command;
        return reply;
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }
    static ErrorProtocolWindow* ShownProtocol() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<ErrorProtocolWindow*>(w);
            if (window != nullptr && window->isVisible()) return window;
        }
        return nullptr;
    }

    ResultWords words_;
};

TEST_F(PalloraE2e, SendReadAndStoreTheParameters) {
    Start("workbay-pallora");
    Type(0, "12,5");
    Type(15, "3");
    Type(28, "2.25");
    SidePanel(IDC_SEND);
    EXPECT_EQ(LastWord(IDC_SEND), "OK.");
    EXPECT_TRUE(Received("!pqpar 0 12.500000"));
    EXPECT_TRUE(Received("!pqpar 15 3"));
    EXPECT_TRUE(Received("!pqpar 28 2.250000"));
    EXPECT_EQ(dlg_->itemText(IDC_SEND), "Write to\nController");
    EXPECT_FALSE(dlg_->isChecked(IDC_SEND));

    ResetLoaderParameters();
    g_DialogPallora.RefreshPage();
    SidePanel(IDC_READ);
    EXPECT_EQ(LastWord(IDC_READ), "OK.");
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 12.5);
    EXPECT_EQ(g_LoaderParams.Par15_Maga_Size, 3);
    EXPECT_EQ(g_LoaderParams.Par28, 2.25);
    EXPECT_TRUE(Received("?pqpar 28"));

    SidePanel(IDC_STORE);
    EXPECT_EQ(LastWord(IDC_STORE), "OK.");
    EXPECT_TRUE(Received("!etspqsave"));
}

// The loader's store in the stage memory follows only parameters that were all taken: a
// refused one, or a reply to "?err" that is no error number, stores nothing. A line the
// controller sends in front of the store's answer does not make a store it did fail.
TEST_F(PalloraE2e, TheStoreFollowsOnlyParametersAllTaken) {
    Start("workbay-pallora");
    const struct {
        const char* fault;
        bool stored;
    } cases[] = {
        {"!pqpar:error=5:once", false},
        {"?err@3:reply=abc:once", false},
        {"?err@3:garbage:once", false},
        {"!etspqsave:garbage:once", true},
    };
    for (const auto& c : cases) {
        Sim().clearJournal();
        ASSERT_TRUE(Sim().addFault(c.fault));
        SidePanel(IDC_STORE);
        EXPECT_EQ(LastWord(IDC_STORE), c.stored ? "OK." : ">ERROR!<") << c.fault;
        EXPECT_EQ(Received("!etspqsave"), c.stored) << c.fault;
        Sim().clearFaults();
    }
}

// Parameter fields take numbers only, and an integer beyond the int range is held at its
// end: the controller then judges it as any value out of its range.
TEST_F(PalloraE2e, FieldsTakeNumbersOnlyAndIntegersStayInTheIntRange) {
    Start("workbay-pallora");
    Type(0, "abc");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    SidePanel(IDC_SEND);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(": \"abc\" is not a number."), std::string::npos) << Texts()[0];
    for (const std::string& line : Journal()) EXPECT_NE(line.rfind("!pqpar", 0), 0u) << line;
    EXPECT_FALSE(dlg_->isChecked(IDC_SEND));

    Type(0, "12,5");
    Type(15, "99999999999");
    SidePanel(IDC_SEND);
    EXPECT_TRUE(Received("!pqpar 0 12.500000"));
    EXPECT_TRUE(Received("!pqpar 15 2147483647"));

    Page().setItemText(IDC_PQ_COL, "99999999999");
    Page().setItemText(IDC_PQ_ROW, "-99999999999");
    Click(IDC_PQ_GET_SLIDE);
    EXPECT_TRUE(Received("!getslide 2147483647 -2147483648"));
    Page().setItemText(IDC_PQ_ROW, "two");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Sim().clearJournal();
    Click(IDC_PQ_GET_SLIDE);
    EXPECT_FALSE(Page().isChecked(IDC_PQ_GET_SLIDE));
    for (const std::string& line : Journal()) EXPECT_NE(line.rfind("!getslide", 0), 0u) << line;
    EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(PalloraE2e, AQuenbyTransfersTwentyOneParameters) {
    Start("qrny-tray");
    EXPECT_EQ(Page().itemText(IDC_PQ_GROUP), "Quenby");
    SidePanel(IDC_READ);
    EXPECT_EQ(LastWord(IDC_READ), "OK.");
    EXPECT_TRUE(Received("?pqpar 20"));
    EXPECT_FALSE(Received("?pqpar 21"));
}

TEST_F(PalloraE2e, ReadErrorsAreListedInTheProtocol) {
    Start("workbay-pallora");
    g_Settings.ShowErrorProtocol = 1;
    // Each question is asked again: parameter 2's two asks and parameter 5's, behind those of
    // parameters 3 and 4.
    for (const char* fault :
         {"?pqpar@3:reply=1 2", "?pqpar@4:reply=1 2", "?pqpar@7:reply=", "?pqpar@8:reply="})
        Sim().addFault(fault);
    SidePanel(IDC_READ);
    EXPECT_EQ(LastWord(IDC_READ), ">ERROR!<");
    ErrorProtocolWindow* protocol = ShownProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->windowTitle().toStdString(), "Read Controller PQ data: 2 errors");
    EXPECT_EQ(protocol->Lines(), (std::vector<std::string>{"pqpar 2 - number of returned arguments",
                                                           "pqpar 5 - returned no arguments"}));
    // Both errors were replies: the read went on to the last parameter.
    EXPECT_TRUE(Received("?pqpar 28"));
}

TEST_F(PalloraE2e, AControllerThatDoesNotAnswerCostsTwoQueries) {
    Start("workbay-pallora");
    Type(0, "12,5");
    Type(15, "3");
    Sim().addFault("?pqpar:none");
    SidePanel(IDC_READ);
    EXPECT_EQ(LastWord(IDC_READ), ">ERROR!<");
    EXPECT_TRUE(Received("?pqpar 1"));
    EXPECT_FALSE(Received("?pqpar 2"));
    // Nothing was read, so nothing the user typed is replaced: not by the read, not by the
    // read-back after a send, and a file saved afterwards holds the typed values.
    EXPECT_EQ(Page().itemText(kLoaderRows[0].edit), "12,5");
    Sim().clearJournal();
    SidePanel(IDC_SEND);
    EXPECT_EQ(LastWord(IDC_SEND), ">ERROR!<");
    EXPECT_TRUE(Received("!pqpar 0 12.500000"));
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 12.5);
    EXPECT_EQ(g_LoaderParams.Par15_Maga_Size, 3);
    EXPECT_EQ(Page().itemText(kLoaderRows[0].edit), "12.5000");
    const std::string path = SettingsPath("typed.pq");
    ui::prompter().scriptFile(path);
    Click(IDC_PQ_SAVE_FILE);
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("Par0_Xcenter=12.5\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Par15_Maga_Size=3\r\n"), std::string::npos) << saved;
}

TEST_F(PalloraE2e, AnEraseWithoutStageMemoryShowsNoEts) {
    Start("qrny-pallora");
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    SidePanel(IDC_DEFAULTS);
    EXPECT_EQ(LastWord(IDC_DEFAULTS), "");
    EXPECT_FALSE(Received("!etspqclr"));
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Clear to\nDefaults");

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    SidePanel(IDC_DEFAULTS);
    EXPECT_EQ(LastWord(IDC_DEFAULTS), ">NO ETS<");
    EXPECT_TRUE(Received("!etspqclr"));
    EXPECT_TRUE(Received("reset"));
    ASSERT_EQ(ui::prompter().messages().size(), 2u);
    EXPECT_EQ(ui::prompter().messages()[1].text,
              "This will erase the current Pallora configuration in the ETS.");
    EXPECT_EQ(ui::prompter().messages()[1].caption, "Pallora");
}

TEST_F(PalloraE2e, LoaderSequencesGiveTheirResultWords) {
    Start("workbay-pallora");
    Page().setItemText(IDC_PQ_COL, "3");
    Page().setItemText(IDC_PQ_ROW, "12,7");
    Click(IDC_PQ_GET_SLIDE);
    EXPECT_EQ(LastWord(IDC_PQ_GET_SLIDE), "OK.");
    EXPECT_TRUE(Received("!getslide 3 12"));
    EXPECT_FALSE(Page().isChecked(IDC_PQ_GET_SLIDE));
    EXPECT_EQ(Page().itemText(IDC_PQ_GET_SLIDE), "Get Slide");

    Sim().addFault("eject:error=13:once");
    Click(IDC_PQ_EJECT);
    EXPECT_EQ(LastWord(IDC_PQ_EJECT), ">ERROR!<");
    Click(IDC_PQ_PUT_SLIDE);
    EXPECT_EQ(LastWord(IDC_PQ_PUT_SLIDE), "OK.");

    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    Click(IDC_PQ_INIT);
    EXPECT_FALSE(Received("!gripper 0 0 0 0"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_INIT);
    EXPECT_EQ(LastWord(IDC_PQ_INIT), "OK.");
    EXPECT_TRUE(Received("!gripper 0 0 0 0"));
    EXPECT_EQ(Ask("?gripper\r"), "0 0 0 0");
}

// An end-of-move status line in front of the replies to the loader's questions (its
// parameters, the error after a sequence) is no answer, and one left from an earlier move
// is no end of the initialisation's calibration: everything goes as at rest.
TEST_F(PalloraE2e, AnEndOfMoveLineInFrontOfItsRepliesChangesNothing) {
    Start("workbay-pallora");
    Send("!pqpar 0 12.5\r!pqpar 15 3\r");
    ASSERT_TRUE(Sim().addFault("?pqpar:status"));
    ASSERT_TRUE(Sim().addFault("?err:status"));
    SidePanel(IDC_READ);
    EXPECT_EQ(LastWord(IDC_READ), "OK.");
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 12.5);
    EXPECT_EQ(g_LoaderParams.Par15_Maga_Size, 3);
    Page().setItemText(IDC_PQ_COL, "3");
    Page().setItemText(IDC_PQ_ROW, "12");
    Click(IDC_PQ_GET_SLIDE);
    EXPECT_EQ(LastWord(IDC_PQ_GET_SLIDE), "OK.");
    // A status line of an earlier move waits when the initialisation begins.
    Sim().addFault("?gripper:status:once");
    EXPECT_EQ(Ask("?gripper\r"), "-1");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_INIT);
    EXPECT_EQ(LastWord(IDC_PQ_INIT), "OK.");
    EXPECT_EQ(Ask("?gripper\r"), "0 0 0 0");
    EXPECT_NE(Ask("?statuslimit\r").rfind("AAAA", 0), std::string::npos);
}

// The initialisation's calibration ends with the line in which every axis has stopped: the
// end of another move that comes while they still run is not its end, and the box says OK
// once the stage stands calibrated.
TEST_F(PalloraE2e, TheInitialisationEndsOnlyOnceEveryAxisHasStopped) {
    Start("workbay-pallora");
    for (char letter : std::string("xyza"))
        Send(std::string("!secvel ") + letter + " 10\r!accel " + letter + " 20\r!calvel " + letter +
             " 10 50\r");
    ASSERT_TRUE(Sim().addFault("!cal:status:once"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_INIT);
    EXPECT_EQ(LastWord(IDC_PQ_INIT), "OK.");
    EXPECT_EQ(Ask("?statuslimit\r").rfind("AAAA", 0), 0u);
    const std::vector<move_end::Step> steps = move_end::StepsAfter(Sim().journal(), "!cal", "?statuslimit");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(move_end::AxesStopped(steps[0], 0xF)) << steps[0].axes;
}

TEST_F(PalloraE2e, SensorHeightsNeedACalibratedZAndAllFourSensors) {
    Start("qrny-pallora");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_SENSORZ);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"Please calibrate the axis first."}));
    EXPECT_FALSE(Received("!sensorz"));

    Sim().addFault("?statuslimit:reply=AAA-DDD---------");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_PQ_SENSORZ);
    EXPECT_EQ(g_LoaderParams.Par21_Sens1Z0, 12.3456);
    EXPECT_EQ(g_LoaderParams.Par24_Sens4Z0, 12.3502);
    EXPECT_EQ(Page().itemText(kLoaderRows[23].edit), "12.2987");
    const ui::MessageRequest& report = ui::prompter().messages().back();
    EXPECT_EQ(report.caption, "SensorZ:");
    EXPECT_EQ(report.text.rfind("Sensor 1 = 12.3456\nSensor 2 = 12.4011\n", 0), 0u) << report.text;
    EXPECT_NE(report.text.find("\nTransfer \"Sensor 1-4\" positions to Kelvane input fields 21-24?"),
              std::string::npos);
    EXPECT_EQ(Page().itemText(IDC_PQ_SENSORZ), "!SensorZ");

    // A report without sensor 3 changes nothing.
    ResetLoaderParameters();
    Sim().addFault("?sensorz:reply=Sensor 1 = 1.5:once");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_PQ_SENSORZ);
    EXPECT_EQ(LastWord(IDC_PQ_SENSORZ), ">ERROR!<");
    EXPECT_EQ(g_LoaderParams.Par21_Sens1Z0, 0.0);
}

TEST_F(PalloraE2e, ACaptureStoresMillimetresAndKeepsTheUnits) {
    Start("workbay-pallora");
    Send("!dim x 1\r");
    Send("!pos x 12345\r");
    Click(kLoaderRows[0].capture);
    EXPECT_DOUBLE_EQ(g_LoaderParams.Par0_Xcenter, 12.345);
    EXPECT_EQ(Page().itemText(kLoaderRows[0].edit), "12.3450");
    EXPECT_EQ(Ask("?dim x\r"), "1");
    EXPECT_EQ(Ask("?dim y\r"), "2");

    // A failed read keeps the parameter, says so and still gives the units back.
    Sim().addFault("?pos:error=4:once");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(kLoaderRows[1].capture);
    EXPECT_EQ(g_LoaderParams.Par1_Ycenter, 0.0);
    EXPECT_EQ(Texts(), std::vector<std::string>{kCaptureFailed});
    EXPECT_EQ(Ask("?dim x\r"), "1");
}

// A change to the loader's unit whose confirmation is lost or comes too late may have
// reached the controller: the units the axes had go back all the same, and the page says
// that nothing was captured.
class PalloraCaptureFault : public PalloraE2e, public testing::WithParamInterface<const char*> {};

TEST_P(PalloraCaptureFault, TheUnitsGoBackAndThePageSaysTheCaptureFailed) {
    Start("workbay-pallora");
    Send("!dim x 1\r");
    Send("!pos x 12345\r");
    Sim().addFault(GetParam());
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(kLoaderRows[0].capture);
    EXPECT_EQ(Texts(), std::vector<std::string>{kCaptureFailed});
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 0.0);
    EXPECT_EQ(Page().itemText(kLoaderRows[0].edit), "0.0000");
    Sim().clearFaults();
    EXPECT_EQ(Ask("?dim x\r"), "1");
    EXPECT_EQ(Ask("?dim y\r"), "2");
    EXPECT_EQ(Ask("?pos x\r"), "12345.0");
}

INSTANTIATE_TEST_SUITE_P(LostOrLate, PalloraCaptureFault, testing::Values("?err:none:once", "?err:late=1000"));

TEST_F(PalloraE2e, TheBraskLoaderCapturesModuleAxes) {
    Start("workbay-brask");
    Send("!xp1 7.25\r");
    Click(kLoaderRows[0].capture);
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 7.25);
    EXPECT_TRUE(Received("xp1"));
}

class PalloraAdjust : public PalloraE2e {
  protected:
    void Prepare() {
        Start("workbay-pallora");
        Sim().addFault("?statuslimit:reply=AAAA------------");
        Send("!configpq 1 1\r");
        Send("!configpq 3 1\r");
        Type(10, "2");
        Type(5, "1");
        Type(6, "0,5");
        before_ = Settings();
        Sim().clearJournal();
    }
    void Enter(ui::Answer last) {
        ui::prompter().scriptAnswer(ui::Answer::Ok);   // set to adjustment mode
        ui::prompter().scriptAnswer(ui::Answer::Yes);  // travel to the magazine
        ui::prompter().scriptAnswer(last);             // ready, or the error
        Click(IDC_PQ_ADJUST);
    }
    static std::vector<std::string> Settings() {
        std::vector<std::string> values;
        for (const char* q :
             {"?lim x\r", "?lim z\r", "?vel x\r", "?vel z\r", "?joydir x\r", "?joydir a\r", "?joy\r",
              "?configpq\r", "?configpq 1\r", "?configpq 2\r", "?configpq 3\r", "?dim x\r"})
            values.push_back(Ask(q));
        return values;
    }
    std::vector<std::string> before_;
};

TEST_F(PalloraAdjust, EntersAndLeavesWithEverySettingBack) {
    Prepare();
    Enter(ui::Answer::Ok);
    EXPECT_EQ(Texts().back(), "Pallora is now ready for manual adjustment by joystick.");
    EXPECT_EQ(Page().itemText(IDC_PQ_ADJUST_STATUS), "0x000b");
    EXPECT_TRUE(Page().isChecked(IDC_PQ_ADJUST));
    EXPECT_FALSE(Page().isItemEnabled(IDC_PQ_INIT));
    EXPECT_TRUE(Received("!lim x -2600 2600"));
    EXPECT_EQ(Ask("?configpq\r"), "0");
    EXPECT_EQ(Ask("?joydir x\r"), "-2");
    EXPECT_EQ(Ask("?pos x\r"), "2.0000");

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_ADJUST);
    EXPECT_EQ(Texts().back(), "Behavior successfully switched back to Pallora mode.");
    EXPECT_EQ(Settings(), before_);
    EXPECT_TRUE(Received("!saveconfig"));
    EXPECT_EQ(Page().itemText(IDC_PQ_ADJUST_STATUS), "");
    EXPECT_TRUE(Page().isItemEnabled(IDC_PQ_INIT));
    EXPECT_FALSE(g_LoaderAdjustBackup.Active());
}

TEST_F(PalloraAdjust, AFailedEntryPutsBackOnlyWhatItSaved) {
    Prepare();
    Sim().addFault("?vel:reply=");
    Enter(ui::Answer::Ok);
    EXPECT_EQ(Texts().back(), "Error while preparing Pallora for adjustment.");
    EXPECT_EQ(Page().itemText(IDC_PQ_ADJUST_STATUS), "0x000b");
    Sim().clearFaults();
    Sim().addFault("?statuslimit:reply=AAAA------------");
    Sim().clearJournal();

    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_ADJUST);
    EXPECT_EQ(Texts().back(), "Behavior successfully switched back to Pallora mode.");
    for (const std::string& line : Journal()) EXPECT_EQ(line.find("vel"), std::string::npos) << line;
    EXPECT_EQ(Settings(), before_);
}

TEST_F(PalloraAdjust, DisconnectingAsksToLeaveFirst) {
    Prepare();
    Enter(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    g_DialogConnect.Disconnect();
    EXPECT_EQ(Texts().back(), "Behavior will be switched back to Pallora mode.");
    EXPECT_FALSE(g_LoaderAdjustBackup.Active());
}

}  // namespace
