// The ETS editor page in service mode on the simulated controller: scanning a slot into
// the overview, programming a changed cell, the serial-number question, clearing the
// slot, the overview's erase menus, and filling a grid column from the controller's
// limits and settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/ets/ets_grid.h"
#include "pages/ets/ets_page.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"
#include "sync/load_save_page.h"
#include "sync/parameter_read.h"

namespace {

class EtsPageE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        ui::setResultWordObserver([this](int, const std::string& word) { words_.push_back(word); });
    }
    void TearDown() override {
        ui::setResultWordObserver({});
        ProgramOnSim::TearDown();
    }

    // Service mode, connected with the stage memory of slot 0 scanned, the slot's page shown.
    void OpenSlot0() {
        StartSim(SimSetup::Tcp("workbay"));
        Start();
        g_ServiceFile = 1;
        g_ScanEtsOnConnect = 1;
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        Send("!simets 1000\r");
        ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
        dlg_->RefreshAll(1, 1);
        dlg_->SelectNode(kNodeFirstEtsSlot);
        ASSERT_EQ(g_CurrentPage, &g_DialogEts);
        Quiet();
    }

    // The ETS page shows no axis states: polling stopped and the worker idle is enough.
    void Quiet() {
        EXPECT_TRUE(StopPollingUntilWorkerDone());
    }

    ui::Page& Page() { return *g_DialogEts.Window(); }

    // Presses a side-panel button as the user does.
    void Press(int button) {
        dlg_->check(button, true);
        dlg_->OnActionButton(button);
    }

    std::vector<std::string> Lines(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const sim::JournalEntry& e : Sim().journal())
            if (e.line.rfind(prefix, 0) == 0) lines.push_back(e.line);
        return lines;
    }

    void RightClickAt(int id) {
        ui::setCursorPos(Page().itemScreenRect(id).center());
        Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    }

    bool Present(int id) {
        return Page().itemAs<QLabel>(id)->pixmap().toImage() == Picture(kPicEtsPresent).toImage();
    }

    std::vector<std::string> words_;
};

TEST_F(EtsPageE2e, ScanProgramAskAndClear) {
    OpenSlot0();
    g_EtsImage.Header[0].StageSN = "";
    g_DialogEts.RefreshOverview();
    Press(IDC_READ);
    EXPECT_EQ(words_.back(), ">OK<");
    dlg_->SelectNode(kNodeFirstEtsSlot);
    EXPECT_EQ(Page().itemText(IDC_ETS_SERIAL), "240312010");
    EXPECT_EQ(Page().itemText(IDC_ETS_NAME), "SCAN 130x85");
    EXPECT_EQ(Page().itemText(EtsCellId(0, 0)), "2.0000");
    EXPECT_TRUE(Present(IDC_ETS_FACTORY_X));
    EXPECT_FALSE(Present(IDC_ETS_FACTORY_X + 2));

    // A changed cell with its apply box ticked reaches the stored memory and survives a rescan.
    g_EtsImage.Axis[0][2].Apply = 1;
    g_DialogEts.RefreshOverview();
    Page().itemAs<QAbstractButton>(EtsApplyCheckId(6, 2))->click();
    Page().setItemText(EtsCellId(6, 2), "123.5");
    Quiet();
    Sim().clearJournal();
    Press(IDC_STORE);
    EXPECT_EQ(words_.back(), ">OK<");
    EXPECT_FALSE(Lines("!etssave 0").empty());
    ASSERT_FALSE(Lines("!etsclear").empty());
    EXPECT_EQ(Lines("!etsclear").back(), "!etsclear   0 4");  // user data not written: erased
    g_EtsImage.Axis[0][2].VelMax = 0;
    ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][2].VelMax, 123.5);
    EXPECT_NE(g_EtsImage.Axis[0][2].AssignWord() & 0x40, 0u);

    // The start-up serial number asks; Cancel sends nothing.
    dlg_->SelectNode(kNodeFirstEtsSlot);
    Page().setItemText(IDC_ETS_SERIAL, "--------");
    Quiet();
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    Press(IDC_STORE);
    EXPECT_EQ(ui::prompter().messages().back().caption, "Warning: No Serial Number");
    EXPECT_EQ(words_.back(), ">ERROR!<");
    EXPECT_TRUE(Lines("!ets").empty());
    EXPECT_FALSE(dlg_->isChecked(IDC_STORE));

    // "Clear ETS" erases the whole slot.
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Press(IDC_DEFAULTS);
    EXPECT_EQ(Lines("!etsclear"), std::vector<std::string>{"!etsclear 0"});
    EXPECT_EQ(words_.back(), ">OK<");
    EXPECT_EQ(g_EtsImage.Header[0].StageSN.str(), "--------");
    EXPECT_EQ(g_EtsImage.Header[0].FixFlags[0], 0);
}

// "Program ETS" with "Write User Data to ETS" ticked, into a stage memory that holds user data
// already: their flag cannot tell the save and nothing reads user data back, so the controller's
// answer 0 to the save stores them. The button says ">OK<", no box comes, the message line says
// that nothing read them back (after the rescan that follows the store), the user data go out in
// one save, and none are erased. Such a store used to end in the error box, its save not
// confirmed.
TEST_F(EtsPageE2e, ProgramEtsWithUserDataOverUserDataEndsOkAndSaysTheyWereNotReadBack) {
    OpenSlot0();
    char reply[16] = {};
    ASSERT_EQ(g_Driver->TVQ_SendString("!etssave 0 4\rerr\r", reply, sizeof reply - 1, 1, 2000), 0);
    ASSERT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    g_EtsImage.Header[0].StageSN = ".";
    g_DialogEts.RefreshOverview();
    Page().itemAs<QAbstractButton>(IDC_ETS_WRITE_USER_DATA)->click();
    ASSERT_TRUE(Page().isChecked(IDC_ETS_WRITE_USER_DATA));
    dlg_->setItemText(IDC_MESSAGE_LINE, "");
    const std::size_t boxes = ui::prompter().messages().size();
    Quiet();
    Sim().clearJournal();
    Press(IDC_STORE);
    EXPECT_EQ(words_.back(), ">OK<");
    EXPECT_EQ(ui::prompter().messages().size(), boxes);
    EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE),
              "User data saved; not confirmed by a read-back (the stage memory held user data before)");
    EXPECT_EQ(Lines("!etssave 0 4"), std::vector<std::string>{"!etssave 0 4"});
    // The groups the slot does not use are erased as every write erases them; no erase takes the
    // user data (0x04) or the whole memory.
    for (const std::string& line : Lines("!etsclear")) {
        const std::size_t last = line.find_last_of(' ');
        ASSERT_NE(line.find(' '), last) << line;
        EXPECT_EQ(std::stoi(line.substr(last + 1)) & 4, 0) << line;
    }
    EXPECT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
}

// "Program ETS" with "Write User Data to ETS" unticked, into a stage memory that holds user
// data and another maximum velocity of X than the page, from the slot's page and from its piezo
// page: a write the controller takes erases the
// user data, since the slot programmed without them holds none. A save it refuses (error 71) or
// that is lost on its way every time fails the store with the box "Error writing to ETS[0]",
// and nothing erases the user data: the memory keeps them. A failed store used to erase them
// all the same.
TEST_F(EtsPageE2e, ProgramEtsErasesTheUserDataOnlyAfterAWriteThatSucceeded) {
    const struct {
        const char* fault;  // nothing: the write is taken
        int node;
    } cases[] = {
        {nullptr, kNodeFirstEtsSlot},
        {"!etssave:error=71", kNodeFirstEtsSlot},
        {"!etssave:none", kNodeFirstEtsSlot},
        {nullptr, kNodeFirstEtsPiezo},
        {"!etssave:error=71", kNodeFirstEtsPiezo},
    };
    OpenSlot0();
    int velocity = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault != nullptr ? c.fault : "taken") + " on node " +
                     std::to_string(c.node));
        Sim().clearFaults();
        // Into the memory past the page, which still shows what the last scan read.
        const std::string memory = "!etsmaxvel x 0 " + std::to_string(++velocity) + "\r!etssave 0 6\rerr\r";
        char reply[16] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString(memory.c_str(), reply, sizeof reply - 1, 1, 2000), 0);
        ASSERT_STREQ(reply, "0");
        ASSERT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
        dlg_->SelectNode(c.node);
        if (c.node == kNodeFirstEtsSlot) {
            ASSERT_FALSE(Page().isChecked(IDC_ETS_WRITE_USER_DATA));
        }
        ASSERT_EQ(WriteUserData, 0);
        const bool taken = c.fault == nullptr;
        if (!taken) {
            ASSERT_TRUE(Sim().addFault(c.fault));
            ui::prompter().scriptAnswer(ui::Answer::Ok);
        }
        const std::size_t boxes = ui::prompter().messages().size();
        Quiet();
        Sim().clearJournal();
        Press(IDC_STORE);
        EXPECT_EQ(words_.back(), taken ? ">OK<" : ">ERROR!<");
        const auto& shown = ui::prompter().messages();
        ASSERT_EQ(shown.size(), boxes + (taken ? 0 : 1));
        if (!taken) {
            EXPECT_EQ(shown.back().text, "Error writing to ETS[0]");
        }
        EXPECT_EQ(Lines("!etsclear   0 4").size(), taken ? 1u : 0u);
        EXPECT_NE(Sim().control("ets stored 0").find(taken ? "\nuserdata 0\n" : "\nuserdata 1\n"),
                  std::string::npos);
    }
}

// "Program ETS" with "Write User Data to ETS" unticked, into a stage memory that holds user
// data, from the slot's page and from its piezo page: the write is taken, and the erase of the
// user data behind it ("!etsclear   0 4") is refused (error 5, error 71). The store fails: the
// box "Error writing to ETS[0]" names the erase and its error, so does the protocol ("Program
// ETS: 1 error"), and the memory keeps its user data. The refused erase used to end the button
// as a success, with no box and no protocol line.
TEST_F(EtsPageE2e, ProgramEtsWhoseErasureOfTheUserDataIsRefusedFails) {
    OpenSlot0();
    const auto holdUserData = [this] {
        char reply[16] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("!etssave 0 4\rerr\r", reply, sizeof reply - 1, 1, 2000), 0);
        ASSERT_STREQ(reply, "0");
        ASSERT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    };
    // The erases a write sends, the user data's the last of them; the fault below finds that one
    // by its place among the erases sent after it was added.
    const auto erases = [this] { return Lines("!etsclear").size(); };
    holdUserData();
    const std::size_t before = erases();
    Quiet();
    Press(IDC_STORE);
    ASSERT_EQ(words_.back(), ">OK<");
    ASSERT_EQ(Lines("!etsclear").back(), "!etsclear   0 4");
    ASSERT_NE(Sim().control("ets stored 0").find("\nuserdata 0\n"), std::string::npos);
    const std::size_t perWrite = erases() - before;
    const struct {
        int error;
        int node;
    } cases[] = {
        {5, kNodeFirstEtsSlot},
        {71, kNodeFirstEtsSlot},
        {5, kNodeFirstEtsPiezo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " on node " + std::to_string(c.node));
        holdUserData();
        dlg_->SelectNode(c.node);
        ASSERT_EQ(WriteUserData, 0);
        Sim().clearFaults();
        const std::string fault =
            "!etsclear@" + std::to_string(perWrite) + ":error=" + std::to_string(c.error);
        ASSERT_TRUE(Sim().addFault(fault));
        // The protocol as the user sees it beside the box (the rescan behind the box reuses it).
        std::string title;
        std::vector<std::string> protocol;
        bool visible = false;
        ui::prompter().scriptAnswer(ui::Answer::Ok, [&] {
            if (ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol()) {
                visible = window->isVisible();
                title = window->windowTitle().toStdString();
                protocol = window->Lines();
            }
        });
        const std::size_t boxes = ui::prompter().messages().size();
        Quiet();
        Press(IDC_STORE);
        ASSERT_EQ(Lines("!etsclear").back(), "!etsclear   0 4");
        EXPECT_EQ(words_.back(), ">ERROR!<");
        const std::string step =
            "ETS[0]: the store ended at \"!etsclear   0 4\": the controller refused it with error " +
            std::to_string(c.error) + ".";
        const auto& shown = ui::prompter().messages();
        ASSERT_EQ(shown.size(), boxes + 1);
        EXPECT_EQ(shown.back().text, "Error writing to ETS[0]\n\n" + step);
        EXPECT_TRUE(visible);
        EXPECT_EQ(title, "Program ETS: 1 error");
        EXPECT_EQ(protocol, (std::vector<std::string>{"Error while erasing User Data in ETS", step}));
        EXPECT_NE(Sim().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    }
    Sim().clearFaults();
}

TEST_F(EtsPageE2e, OverviewEraseItemsSendTheirAxisAndMask) {
    OpenSlot0();
    Send("!simetsdata 0 corr x\r!simetsdata 0 corr z\r!simetsdata 0 table2d\r!simetsdata 0 loader\r");
    ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
    dlg_->SelectNode(kNodeFirstEtsSlot);
    ASSERT_TRUE(Present(IDC_ETS_CORR1D_X + 2));
    ASSERT_TRUE(Present(IDC_ETS_CORR2D_X));
    ASSERT_TRUE(Present(IDC_ETS_LOADER));
    struct Case {
        int area;
        int command;
        const char* line;
        int cleared;  // the picture that shows absent afterwards
    };
    const Case cases[] = {
        {IDC_ETS_CORR1D_X + 2, ID_ETS_ERASE_CORR1D_X + 2, "!etsclear z 0 8", IDC_ETS_CORR1D_X + 2},
        {IDC_ETS_CORR1D_X, ID_ETS_ERASE_CORR1D, "!etsclear   0 8", IDC_ETS_CORR1D_X},
        {IDC_ETS_CORR2D_X + 1, ID_ETS_ERASE_CORR2D, "!etsclear y 0 32", IDC_ETS_CORR2D_X},
        {IDC_ETS_LOADER, ID_ETS_ERASE_LOADER, "!etsclear x 0 32", IDC_ETS_LOADER},
        {IDC_ETS_DESCRIPTOR_X, ID_ETS_ERASE_DESCRIPTOR_X, "!etsclear x 0 16", IDC_ETS_DESCRIPTOR_X},
        {IDC_ETS_FACTORY_X + 1, ID_ETS_ERASE_FACTORY_X + 1, "!etsclear y 0 2", IDC_ETS_FACTORY_X + 1},
        {IDC_ETS_FACTORY_X, ID_ETS_ERASE_FACTORY, "!etsclear   0 2", IDC_ETS_FACTORY_X},
    };
    for (const Case& c : cases) {
        Quiet();
        Sim().clearJournal();
        ui::prompter().scriptPopup(c.command);
        RightClickAt(c.area);
        EXPECT_EQ(Lines("!etsclear"), std::vector<std::string>{c.line}) << c.line;
        EXPECT_FALSE(Present(c.cleared)) << c.line;
    }
    Quiet();
    ui::prompter().scriptPopup(ID_ETS_ERASE_SERIAL);
    RightClickAt(IDC_ETS_SERIAL);
    EXPECT_EQ(Page().itemText(IDC_ETS_SERIAL), "--------");
}

TEST_F(EtsPageE2e, LimitsToAxisLengthAfterCalAndRangeMeasureAndSettingsToEts) {
    OpenSlot0();
    Send("!secvel x 200\r!accel x 20\r!calvel x 200 50\r!rmvel x 200 50\r");
    Page().itemAs<QAbstractButton>(IDC_ETS_TAB_OVERVIEW + 1)->click();
    ui::setCursorPos(QPoint(Page().itemScreenRect(EtsColumnCheckId(0)).center().x(),
                            Page().itemScreenRect(EtsCellId(0, 0)).center().y()));

    // Without RM: the error box, nothing changed.
    Send("!cal x\r");
    ASSERT_TRUE(pumpUntil(
        [] {
            char status[64] = {};
            return g_Driver->TVQ_GetStatusLimit(status, 63) == 0 && status[0] == 'A';
        },
        waits::Motion()));
    const double before = g_EtsImage.Axis[0][0].AxLen;
    ui::prompter().scriptPopup(ID_ETS_LIMITS_TO_AXLEN);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    EXPECT_EQ(ui::prompter().messages().back().text,
              "Error: Axis must be calibrated and range measured for this option.");
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][0].AxLen, before);

    Send("!rm x\r");
    ASSERT_TRUE(pumpUntil(
        [] {
            char status[64] = {};
            return g_Driver->TVQ_GetStatusLimit(status, 63) == 0 && status[4] == 'D';
        },
        waits::Motion()));
    char reply[64] = {};
    ASSERT_EQ(g_Driver->TVQ_SendString("?lim x\r", reply, 63, 1, 150), 0);
    double lower = 0, upper = 0;
    ASSERT_EQ(std::sscanf(reply, "%lf %lf", &lower, &upper), 2);
    g_EtsImage.Axis[0][0].Apply = 0;
    g_EtsImage.Axis[0][0].SetAssignWord(0);
    ui::prompter().scriptPopup(ID_ETS_LIMITS_TO_AXLEN);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    const EtsAxisData& x = g_EtsImage.Axis[0][0];
    EXPECT_NEAR(x.AxLen, upper - lower, 1e-6);
    EXPECT_EQ(x.AssignWord(), 1u << 20);
    EXPECT_EQ(x.Apply, 1u);
    EXPECT_TRUE(Page().isChecked(EtsColumnCheckId(0)));
    EXPECT_TRUE(Page().isChecked(EtsApplyCheckId(19, 0)));

    // The controller's settings of every axis, with the motor values of "?motcp".
    Send("!pitch y 2.5\r!motorsteps y 400\r");
    Sim().clearJournal();
    ui::prompter().scriptPopup(ID_ETS_CONTROLLER_TO_ETS);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    EXPECT_FALSE(Lines("?motcp y").empty());
    EXPECT_DOUBLE_EQ(g_EtsImage.Axis[0][1].PitchDefault, 2.5);
    EXPECT_EQ(g_EtsImage.Axis[0][1].MotorSteps, 400u);
    EXPECT_EQ(g_EtsImage.Axis[0][1].AssignWord() & 0x4B283F9Du, 0x4B283F9Du);
    EXPECT_EQ(g_ReadMotCP, 0);
}

// "Current X Axis Settings --> ETS" takes the CAL and RM offsets and the position shift
// into the stage memory's millimetres in the unit the controller uses, as the position and
// limit items take theirs: with X in micrometres, a CAL offset of 2 mm (2000 µm) becomes
// 2.0000, not 2000. An axis in degrees keeps the slot's values, and the box says why.
TEST_F(EtsPageE2e, AxisSettingsToEtsTakeTheOffsetsInMillimetres) {
    OpenSlot0();
    Page().itemAs<QAbstractButton>(IDC_ETS_TAB_OVERVIEW + 1)->click();
    ui::setCursorPos(QPoint(Page().itemScreenRect(EtsColumnCheckId(0)).center().x(),
                            Page().itemScreenRect(EtsCellId(0, 0)).center().y()));
    Send("!dim x 1\r!calos x 2000\r!rmos x 500\r!posshift x 250\r");
    ui::prompter().scriptPopup(ID_ETS_AXIS_TO_ETS);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    const EtsAxisData& x = g_EtsImage.Axis[0][0];
    EXPECT_DOUBLE_EQ(x.CalibOffset, 2.0);
    EXPECT_DOUBLE_EQ(x.RmOffset, 0.5);
    EXPECT_DOUBLE_EQ(x.PosShift, 0.25);
    EXPECT_EQ(x.AssignWord() & 0x4B283F9Du, 0x4B283F9Du);
    EXPECT_EQ(Page().itemText(EtsCellId(22, 0)), "2.0000");
    EXPECT_TRUE(ui::prompter().messages().empty());

    Send("!dim x 3\r");
    ui::prompter().scriptPopup(ID_ETS_AXIS_TO_ETS);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Page().dispatchMessage(ui::kMsgRButtonDown, 0, 0);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Error: Dim must be set to 1, 2, 9 or 10 for this option.");
    EXPECT_DOUBLE_EQ(x.CalibOffset, 2.0);
    EXPECT_DOUBLE_EQ(x.RmOffset, 0.5);
    EXPECT_DOUBLE_EQ(x.PosShift, 0.25);
}

}  // namespace
