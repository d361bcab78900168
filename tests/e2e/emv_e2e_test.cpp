// The EMI Measuring page against the simulated controller through the real driver
// library: the records' noise and input changes light their LEDs, CAL / INIT runs
// calibration and range measure, Move starts the limit moves, and "Pos --> 0".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "common/result_words.h"
#include "core/ets_image.h"
#include "move_end_steps.h"
#include "pages/tools/emv_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "res/pictures.h"
#include "sim/server.h"

namespace {

class EmvE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (char letter : std::string("xyza"))
            Send(std::string("!secvel ") + letter + " 200\r!accel " + letter + " 20\r!calvel " + letter +
                 " 200 50\r!rmvel " + letter + " 200 50\r");
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?err\r", reply, 31, 1, 500), 0);
        g_PollingSuspended = 0;
        dlg_->ShowPage(&g_DialogEMV, 0);
        ASSERT_EQ(g_CurrentPage, &g_DialogEMV);
        Sim().clearJournal();
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        g_EmvCalInitStep = 0;
    }

    static ui::Page& Page() { return *g_DialogEMV.Window(); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static int Led(int id) { return g_DialogEMV.Led(id); }

    // The lines the controller received, after an exchange of the test's own.
    std::vector<std::string> Lines() {
        char reply[32] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString("?err\r", reply, 31, 1, 500), 0);
        return Journal();
    }
    bool Received(const std::string& line) {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The position of a line in the journal, -1 when it is not there.
    int Index(const std::vector<std::string>& lines, const std::string& line) {
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    static bool SequenceEnded() {
        return pumpUntil(
            [] {
                return g_EmvCalInitStep == 0 && !Page().isChecked(IDC_EMV_CAL_INIT) &&
                       Page().isItemEnabled(IDC_EMV_MOVE);
            },
            waits::Motion());
    }
};

TEST_F(EmvE2e, NoiseAndInputChangesLightTheirLedsUntilReset) {
    ASSERT_NE(g_EtsPresentMask, 0);
    Send("!simencnoise y 120 130 7\r!simetsin 5\r");
    Click(IDC_EMV_IO_MEASURE);
    Click(IDC_EMV_NOISE_MEASURE);
    Send("!simemvdata 4 1\r!simemvdata 0 4\r");
    EXPECT_TRUE(pumpUntil(
        [] {
            return Page().itemText(kEmvNoiseIds[3]) == "120" && Page().itemText(kEmvNoiseIds[5]) == "7" &&
                   Led(kEmvLimitStateIds[0]) == kPicLedOn && Led(kEmvLimitChangeIds[0]) == kPicLedRed &&
                   Led(kEmvIo1StateIds[2]) == kPicLedOn && Led(kEmvIo1ChangeIds[2]) == kPicLedRed &&
                   Led(kEmvEtsStateIds[0]) == kPicLedOn && Led(kEmvEtsStateIds[2]) == kPicLedOn;
        },
        waits::Exchange()));
    EXPECT_EQ(Led(kEmvIo1ChangeIds[1]), kPicLedOff);
    EXPECT_EQ(Led(kEmvEtsStateIds[1]), kPicLedOff);
    EXPECT_EQ(Page().itemText(kEmvNoiseIds[0]), "0");
    const auto lines = Lines();
    EXPECT_GE(Index(lines, "!emvdata 2"), 0);
    EXPECT_GE(Index(lines, "!encnoise 3"), 0);
    EXPECT_GT(Index(lines, "?hdi"), Index(lines, "!digout 6 1"));

    Click(IDC_EMV_IO_RESET);
    EXPECT_TRUE(Received("!emvdata 1"));
    EXPECT_TRUE(pumpUntil([] { return Led(kEmvLimitChangeIds[0]) == kPicLedOff; }, waits::Exchange()));
    EXPECT_EQ(Led(kEmvLimitStateIds[0]), kPicLedOn);
    EXPECT_FALSE(Page().isChecked(IDC_EMV_IO_RESET));
}

// The joystick and supply read-outs are differences of two record values, which a
// controller may send at either end of their range.
TEST_F(EmvE2e, ReadOutsOfExtremeRecordValuesAreTheirTrueDifferences) {
    Click(IDC_EMV_IO_MEASURE);
    Send("!simemvdata 10 -2147483648\r!simemvdata 11 2147483647\r");
    const std::string joystick = g_FeatDigitalHdi != 0 ? "1684300900" : "1073741823";
    EXPECT_TRUE(pumpUntil([&] { return Page().itemText(IDC_EMV_JOY_X) == joystick; }, waits::Exchange()))
        << Page().itemText(IDC_EMV_JOY_X);
}

TEST_F(EmvE2e, CalInitCalibratesAndMeasuresThenMoveStartsTheLimitMoves) {
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_EMV_CAL_INIT);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "CAL + RM auf allen Achsen ausf\xC3\xBChren?");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Kalibrieren");
    EXPECT_FALSE(Page().isItemEnabled(IDC_EMV_MOVE));
    ASSERT_TRUE(SequenceEnded());
    auto lines = Lines();
    EXPECT_GE(Index(lines, "!cal"), 0);
    EXPECT_GT(Index(lines, "!rm"), Index(lines, "!cal"));
    EXPECT_EQ(Page().itemText(IDC_EMV_CAL_INIT), "CAL / INIT");

    // The range measure leaves the soft limits at the switches; the test puts Z's at 0.
    Send("!lim z 0 50\r");
    Sim().clearJournal();
    Click(IDC_EMV_MOVE);
    EXPECT_TRUE(Page().isChecked(IDC_EMV_MOVE));
    lines = Lines();
    EXPECT_GE(Index(lines, "?statuslimit"), 0);
    EXPECT_GT(Index(lines, "?lim a"), Index(lines, "?lim x"));
    EXPECT_GT(Index(lines, "!limmove 1 1 1 1"), Index(lines, "?lim a"));
    Click(IDC_EMV_MOVE);
    EXPECT_TRUE(Received("!limmove 0 0 0 0"));
    EXPECT_TRUE(Received("!randmove 0 0 0 0"));
}

// CAL and RM of all axes each end with the line in which every axis has stopped: the end
// of another move that comes while they still run is neither their failure nor their end,
// RM starts once CAL has ended everywhere, and the sequence reports OK once RM has.
TEST_F(EmvE2e, CalAndRmEndOnlyOnceEveryAxisHasStopped) {
    const ResultWords words;
    for (const char* fault : {"!cal:status:once", "!rm:status:once"}) ASSERT_TRUE(Sim().addFault(fault));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_EMV_CAL_INIT);
    ASSERT_TRUE(SequenceEnded());
    EXPECT_EQ(words.Last(IDC_EMV_CAL_INIT), "OK.");
    // RM after CAL, and the test's own question once the sequence has ended.
    (void)Lines();
    const std::vector<sim::JournalEntry> journal = Sim().journal();
    const std::vector<move_end::Step> rm =
        move_end::StepsAfter(journal, "!cal", [](const std::string& line) { return line == "!rm"; });
    ASSERT_EQ(rm.size(), 1u);
    EXPECT_TRUE(move_end::AxesStopped(rm[0], 0xF)) << rm[0].axes;
    const auto asked = std::find_if(journal.rbegin(), journal.rend(),
                                    [](const sim::JournalEntry& e) { return e.line == "?err"; });
    ASSERT_NE(asked, journal.rend());
    EXPECT_EQ(asked->axes, "DDDD") << "measured, none moving";
}

TEST_F(EmvE2e, CancelInTheConfirmationAbortsAndTheNextTickEndsTheSequence) {
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    Click(IDC_EMV_CAL_INIT);
    EXPECT_EQ(g_EmvCalInitStep, -99);
    ASSERT_TRUE(SequenceEnded());
    EXPECT_TRUE(Received("!a"));
    EXPECT_FALSE(Received("!cal"));
}

TEST_F(EmvE2e, MoveRefusesAStageWithoutCalibrationAndPosZeroSetsThePositions) {
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_EMV_MOVE);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "CAL nicht auf allen Achsen ausgef\xC3\xBChrt!");
    EXPECT_FALSE(Page().isChecked(IDC_EMV_MOVE));
    EXPECT_FALSE(Received("!limmove 1 1 1 1"));
    Click(IDC_EMV_POS_ZERO);
    EXPECT_FALSE(Page().isChecked(IDC_EMV_POS_ZERO));
    EXPECT_TRUE(Received("!pos 0 0 0 0"));
}

}  // namespace
