// The ETS descriptor, device-function and piezo pages against the simulated controller
// through the real driver, in service mode: values typed on the pages are programmed
// into the stage memory and come back after a rescan; a wrong serial number asks first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <string>
#include <utility>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/mouse_click.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// Presses the side-panel buttons on one stage-memory slot's pages and checks the outcome in
// g_EtsImage, in the lines the simulator journaled and in the texts and result words on screen.
// The fixture connects with the slot already scanned, so a test begins by showing a page through
// its tree node. A press runs its whole action before it returns, so an answer for a message box
// has to be scripted beforehand. To prove that a value came from the stage memory, tests spoil the
// image after programming and then press the read button. The image, the mode flags and the
// current page are globals shared with the program.
class EtsSlotPagesOnSim : public ProgramOnSim {
  protected:
    // The scan flag has to be set before Connect, because the scan made while connecting is what
    // fills g_EtsPresentMask; bit 0 stands for slot 0, the slot these tests use. Service mode is
    // switched on afterwards, and RefreshAll then brings the window up to date with it. The
    // observer comes last, so words_ holds nothing from the start-up.
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        g_ScanEtsOnConnect = 1;
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        ASSERT_EQ(g_EtsPresentMask & 1, 1);
        g_ServiceFile = 1;
        dlg_->RefreshAll(1, 1);
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.emplace_back(id, word); });
    }
    // The observer captures this fixture, so it is removed before anything else is torn down. The
    // two globals outlive the test and would otherwise carry over into the next one.
    void TearDown() override {
        ui::setResultWordObserver(nullptr);
        ProgramOnSim::TearDown();
        g_ServiceFile = 0;
        g_DescriptorMode = 0;
    }

    // A failed assertion leaves only this helper, not the test that called it, so callers assert
    // g_CurrentPage before they use the page.
    void Show(int node) {
        ASSERT_NE(dlg_->NodeItem(node), nullptr) << node;
        dlg_->SelectNode(node);
    }
    // Clicks the real button, which must be enabled for the node shown. The button must be
    // released again when click() returns, which shows that the action has ended by then.
    void SidePanel(int id) {
        ASSERT_TRUE(dlg_->isItemEnabled(id));
        dlg_->itemAs<QAbstractButton>(id)->click();
        EXPECT_FALSE(dlg_->isChecked(id));
    }
    // Searches everything recorded since words_ was last cleared, not just the newest word.
    bool Flashed(int id, const std::string& word) const {
        for (const auto& [button, shown] : words_)
            if (button == id && shown == word) return true;
        return false;
    }
    // Matches only at the start of a line: "!etsclear" finds "!etsclear 0", but "etsclear" would
    // find nothing.
    bool Journaled(const std::string& prefix) {
        for (const std::string& line : Journal())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    static void Click(ui::Page& page, int id) { page.itemAs<QAbstractButton>(id)->click(); }

    // Button id and result word, in the order they were shown.
    std::vector<std::pair<int, std::string>> words_;
};

TEST_F(EtsSlotPagesOnSim, ADescriptorValueTypedUnderVariableIsProgrammedAndReadBack) {
    Show(kNodeFirstEtsDescriptor);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts2);
    ui::Page& page = *g_DialogEts2.Window();
    // The factory's descriptor set of X.
    ASSERT_TRUE(page.isChecked(IDC_ETS2_USE_X));
    page.setItemText(1582, "12.5");
    // Leaving the variable view takes the typed text into the image. The same field then shows the
    // fast view's figure: 12.5 is stored and 25.000 is displayed, so the displayed number must not
    // be mistaken for the stored one.
    Click(page, IDC_ETS2_FAST);
    EXPECT_EQ(g_EtsImage.Descriptor[0][0].Vel0, 12.5);
    EXPECT_EQ(page.itemText(1582), "25.000");

    Sim().clearJournal();
    SidePanel(IDC_STORE);
    EXPECT_TRUE(Flashed(IDC_STORE, ">OK<"));
    EXPECT_TRUE(Journaled("!etsxjvel"));
    // The result word has given way to the button's own caption by the time the press is over.
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Program\nETS");

    // What the page shows after "Scan and Read ETS" comes from the stage memory.
    g_EtsImage.Descriptor[0][0].Vel0 = 1.0;
    // Back to the view in which the field shows the stored value itself, so that 12.5 reads as
    // "12.500" below.
    Click(page, IDC_ETS2_VARIABLE);
    words_.clear();
    SidePanel(IDC_READ);
    EXPECT_TRUE(Flashed(IDC_READ, ">OK<"));
    EXPECT_EQ(g_CurrentPage, &g_DialogEts2);
    EXPECT_EQ(g_EtsImage.Descriptor[0][0].Vel0, 12.5);
    EXPECT_EQ(page.itemText(1582), "12.500");
}

TEST_F(EtsSlotPagesOnSim, BrakeAndWheelComeBackTheSameAfterProgrammingAndARescan) {
    Show(kNodeFirstEtsAdditional);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts3);
    ui::Page& page = *g_DialogEts3.Window();
    Click(page, IDC_ETS3_ASSIGN_BRAKE);
    Click(page, IDC_ETS3_ASSIGN_WHEEL);
    // These texts are compared literally after the rescan, so each must be written just as the
    // page formats it: "7.500" comes back equal, "7.5" would not.
    const std::pair<int, const char*> typed[] = {
        {IDC_ETS3_BRAKE_X, "1"},    {IDC_ETS3_BRAKE_Z, "3"},          {IDC_ETS3_VBRAKE1, "22.5"},
        {IDC_ETS3_VBRAKE2, "12.0"}, {IDC_ETS3_BRAKE_DELAY, "250"},    {IDC_ETS3_NUM_POS, "6"},
        {IDC_ETS3_TEETH_MOT, "12"}, {IDC_ETS3_TEETH_WHEEL, "72"},     {IDC_ETS3_VEL, "7.500"},
        {IDC_ETS3_ACCEL, "0.25"},   {kEts3PosCorrIds[0], "0.012500"}, {kEts3PosCorrIds[5], "-0.002000"},
    };
    for (const auto& [id, text] : typed) page.setItemText(id, text);
    page.setCurSel(IDC_ETS3_WHEEL_TYPE, 1);
    page.setCurSel(IDC_ETS3_WHEEL_AXIS, 4);
    page.setCurSel(IDC_ETS3_REF_MODE, 2);
    page.check(IDC_ETS3_REVERSED, true);

    SidePanel(IDC_STORE);
    EXPECT_TRUE(Flashed(IDC_STORE, ">OK<"));
    EXPECT_EQ(g_EtsImage.Brake[0].BrakeDelay, 250);
    // The selection made in the reference list is one ahead of its table index: entry 2 is stored
    // as kWheelRefBits[1]. The reversed tick adds kWheelDir, and the exact comparison rules out
    // further flags.
    EXPECT_EQ(g_EtsImage.Wheel[0].WheelFlags, kWheelDir | kWheelRefBits[1]);

    // Changed in the image only: the rescan brings back what the memory holds.
    g_EtsImage.Brake[0] = EtsBrakeData{};
    g_EtsImage.Wheel[0] = EtsWheelData{};
    SidePanel(IDC_READ);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts3);
    for (const auto& [id, text] : typed) EXPECT_EQ(page.itemText(id), text) << id;
    EXPECT_TRUE(page.isChecked(IDC_ETS3_ASSIGN_BRAKE));
    EXPECT_TRUE(page.isChecked(IDC_ETS3_ASSIGN_WHEEL));
    EXPECT_EQ(page.curSel(IDC_ETS3_WHEEL_TYPE), 1);
    EXPECT_EQ(page.curSel(IDC_ETS3_WHEEL_AXIS), 4);
    EXPECT_EQ(page.curSel(IDC_ETS3_REF_MODE), 2);
    EXPECT_TRUE(page.isChecked(IDC_ETS3_REVERSED));
}

// Programs real values first, so that the cleared ones have something to overwrite in the memory.
TEST_F(EtsSlotPagesOnSim, ClearAllThenProgramLeavesUnsetPiezoValuesInTheMemory) {
    Show(kNodeFirstEtsPiezo);
    ASSERT_EQ(g_CurrentPage, &g_DialogEts4);
    ui::Page& page = *g_DialogEts4.Window();
    Click(page, IDC_ETS4_ASSIGN_PIEZO);
    for (int i = 0; i < 16; ++i) {
        // The fields are read as hexadecimal. Entry 3 becomes 0x12345673, and the modulo keeps
        // entries 10 to 15 at eight digits; the shorter "ABC" becomes 0x00000ABC.
        page.setItemText(kEts4PiezoXIds[i], "1234567" + std::to_string(i % 10));
        page.setItemText(kEts4PiezoYIds[i], "ABC");
    }
    SidePanel(IDC_STORE);
    ASSERT_EQ(g_EtsImage.Piezo[0].PiezoDataY[15], 0xABCu);
    ASSERT_EQ(g_EtsImage.Piezo[0].PiezoDataX[3], 0x12345673u);

    Click(page, IDC_ETS4_CLEAR_ALL);
    // G is no hexadecimal digit, so this entry is stored as unset, FFFFFFFF, like the cleared ones
    // around it.
    page.setItemText(kEts4PiezoXIds[2], "G12");
    Sim().clearJournal();
    SidePanel(IDC_STORE);
    EXPECT_TRUE(Flashed(IDC_STORE, ">OK<"));
    EXPECT_TRUE(Journaled("!etspiezodata 0 16 ffffffff ffffffff"));
    // Zero differs from the unset value, so the FFFFFFFF expected in X below can only come from
    // the rescan.
    g_EtsImage.Piezo[0].PiezoDataX.fill(0);
    SidePanel(IDC_READ);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(g_EtsImage.Piezo[0].PiezoDataX[static_cast<std::size_t>(i)], 0xFFFFFFFFu) << i;
        EXPECT_EQ(g_EtsImage.Piezo[0].PiezoDataY[static_cast<std::size_t>(i)], 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(page.itemText(kEts4PiezoXIds[2]), "FFFFFFFF");
}

TEST_F(EtsSlotPagesOnSim, ASerialNumberWithADashAsksFirstAndCancelSendsNothing) {
    // Set before the page is shown and only in the image; the slot in the simulator keeps its own
    // serial number.
    g_EtsImage.Header[0].StageSN = "--------";
    Show(kNodeFirstEtsAdditional);
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    SidePanel(IDC_STORE);
    const auto& boxes = ui::prompter().messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text,
              "Stage Serial Number is wrong or missing!\n\nAccept or Cancel writing to ETS?");
    EXPECT_EQ(boxes.back().caption, "Warning: No Serial Number");
    EXPECT_EQ(boxes.back().buttons, ui::Buttons::OkCancel);
    EXPECT_TRUE(Flashed(IDC_STORE, ">ERROR!<"));
    EXPECT_FALSE(Flashed(IDC_STORE, ">OK<"));
    // The loop below would also pass on an empty journal. This query contains no "ets" and goes
    // out after the cancelled press, behind anything the press might have sent.
    Send("?ver\r");
    for (const std::string& line : Journal()) EXPECT_EQ(line.find("ets"), std::string::npos) << line;
}

// The refusal is a plain failure without STOP, so the rescan still follows the error box and the
// piezo page stays current.
TEST_F(EtsSlotPagesOnSim, AFailedSaveReportsTheSlotAndRescans) {
    Show(kNodeFirstEtsPiezo);
    ASSERT_TRUE(Sim().addFault("etssave:error=71"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Sim().clearJournal();
    SidePanel(IDC_STORE);
    const auto& boxes = ui::prompter().messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Error writing to ETS[0]");
    EXPECT_EQ(boxes.back().caption, "ERROR");
    EXPECT_EQ(boxes.back().icon, ui::Icon::Warning);
    EXPECT_TRUE(Flashed(IDC_STORE, ">ERROR!<"));
    EXPECT_TRUE(Journaled("?etsscan"));
    EXPECT_EQ(g_CurrentPage, &g_DialogEts4);
}

// STOP while the slot is written fails the write; the action then ends after its error
// box without the scan of the stage memory that follows a write.
TEST_F(EtsSlotPagesOnSim, StopDuringProgramSlotEndsTheActionWithoutARescan) {
    Show(kNodeFirstEtsPiezo);
    // The late answer keeps the write pending long enough for STOP to be clicked; "once" limits
    // the delay to a single save.
    ASSERT_TRUE(Sim().addFault("etssave:late=1000:once"));
    Sim().clearJournal();
    // SidePanel does not return until the action ends, so the click on STOP has to be arranged
    // beforehand and happens while the work is held. It waits for the save to appear in the
    // journal, which is why the journal is cleared first: an older save line would trigger it too
    // early.
    const WhileHeldWork user([this] { return Journaled("!etssave"); },
                             [this] { ClickAsUser(dlg_->item(IDC_STOP)); });
    bool abortedWhileOpen = false;
    // The abort state is sampled while the error box is open, since it may no longer be set once
    // the action is over.
    ui::prompter().scriptAnswer(ui::Answer::Ok, [&] { abortedWhileOpen = ui::heldWorkAborted(); });
    SidePanel(IDC_STORE);
    EXPECT_TRUE(user.done());
    const auto& boxes = ui::prompter().messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Error writing to ETS[0]");
    EXPECT_TRUE(abortedWhileOpen);
    EXPECT_TRUE(Flashed(IDC_STORE, ">ERROR!<"));
    // A rescan that came late would escape the check below, so the held work must have ended and
    // one more command must have gone out before the journal is searched.
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    Send("?ver\r");
    EXPECT_TRUE(Journaled("!a"));
    EXPECT_FALSE(Journaled("?etsscan"));
}

// Runs the question twice on the same slot: No must leave the memory alone, Yes must erase it and
// also reset the image, where the X descriptor's use flag falls to 0.
TEST_F(EtsSlotPagesOnSim, ClearEtsAsksAndErasesTheWholeSlot) {
    Show(kNodeFirstEtsDescriptor);
    ui::prompter().scriptAnswer(ui::Answer::No);
    Sim().clearJournal();
    SidePanel(IDC_DEFAULTS);
    Send("?ver\r");
    EXPECT_FALSE(Journaled("!etsclear"));

    ui::prompter().scriptAnswer(ui::Answer::Yes);
    SidePanel(IDC_DEFAULTS);
    EXPECT_TRUE(Flashed(IDC_DEFAULTS, ">OK<"));
    EXPECT_TRUE(Journaled("!etsclear"));
    EXPECT_EQ(g_EtsImage.OptionUse[0].UseX, 0);
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Clear\nETS");
}

}  // namespace
