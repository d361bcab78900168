// The send engine against the fake controller: what goes out, the units the controller
// really keeps, the stop-distance check of the secondary velocity, the summary, the
// store actions with their codes and batch bits, and the rules of the groups.
#include <algorithm>
#include <functional>

#include "platform/ui/prompter.h"
#include "read_fixture.h"
#include "texts/text_tables.h"

namespace {

constexpr int kRangeError = 5;

class SendEngine : public ReadEngineTest {
  protected:
    void TearDown() override {
        g_BatchStatus = 0;
        g_CapTriggerOutput = g_CapSnapshotInput = 0;
        g_CtrlParams = ControllerParams{};
        ReadEngineTest::TearDown();
    }

    int Send() { return g_DialogLoadSave.SendParameters(0); }
    bool Sent(const std::string& line) const { return controller_.Asked(line); }
    // The protocol lines that start with prefix.
    int LinesStartingWith(const std::string& prefix) const {
        const auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(SendEngine, ADefaultImageIsAcceptedAsAWhole) {
    EXPECT_EQ(Send(), 0);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    // A pending error is cleared before the table, and the rows go out with their time-outs.
    EXPECT_EQ(controller_.TimeoutOf("!err 0"), 250);
    EXPECT_TRUE(Sent("!vel x 10"));
    EXPECT_EQ(controller_.TimeoutOf("!vel x 10"), 150);
    EXPECT_EQ(controller_.TimeoutOf("!refdir 0 0 0 0"), 0);
    EXPECT_TRUE(Sent("TVQ_SetGear 1 1 1 1"));
    // Nothing is stored by a send.
    EXPECT_FALSE(Sent("!save"));
}

TEST_F(SendEngine, RowsOfATwoAxisControllerInTheirExactForms) {
    controller_.Reply("det", "32");
    g_AxisParams[0].AccelFunc = 1;
    g_AxisParams[0].HdiMode = 0x12;  // bits 1 and 4, sent lowest first
    g_AxisParams[0].ExtMode = 1;
    g_HdiSettings.KeyFuncText = "-";
    EXPECT_EQ(Send(), 0);
    EXPECT_TRUE(Sent("!accelfunc 1 0"));
    EXPECT_TRUE(Sent("!hdimode 0100100000000000"));
    // The blank behind the axis letter and the one before each value.
    EXPECT_TRUE(Sent("!rmvel x  10 0.5"));
    EXPECT_TRUE(Sent("!keyfunctext"));
    // Without the key page shown the lock is left alone.
    EXPECT_EQ(controller_.Count("!keyfunclock"), 0);
    // Rows for existing axes only, rows for all four regardless.
    EXPECT_EQ(controller_.Count("!secvel z"), 0);
    EXPECT_TRUE(Sent("!vel a 10"));
}

TEST_F(SendEngine, NothingIsSentWithoutConnectionVersionOrAxes) {
    g_Connected = 0;
    EXPECT_EQ(Send(), -1);
    EXPECT_TRUE(controller_.journal.empty());
    g_Connected = 1;
    controller_.Reply("det", "0");
    EXPECT_EQ(Send(), -1);
    EXPECT_FALSE(Sent("!vel x 10"));
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

// The velocity goes out in the units the dimension reply says the controller kept; the
// rows of positions in X's unit only where it kept the image's millimetres, otherwise each
// such row is named and counts as not accepted. A reply that is no dimension code teaches no
// unit, though the units' line drew no error (a line lost on its way draws none): nothing in
// X's unit goes out, a reply that is no answer fails the send, and one that is no code of a
// unit holds X's rows back.
TEST_F(SendEngine, TheDimensionReplyDecidesTheKeptUnits) {
    const struct {
        const char* reply;
        const char* vel;  // nullptr: no velocity of X goes out
        int result;
    } cases[] = {
        {"3", "!vel x 0.027777777778", 4},  // 10 deg/s in revolutions
        {"10", "!vel x 10", 4},
        {"3 5", nullptr, -1},  // two numbers: no answer
        {"12", nullptr, 8},    // no dimension code
    };
    for (const auto& c : cases) {
        controller_.journal.clear();
        controller_.Reply("?dim x", c.reply);
        g_AxisParams[0].Pitch = 1.0;
        EXPECT_EQ(Send(), c.result) << c.reply;
        if (c.vel != nullptr) {
            EXPECT_TRUE(Sent(c.vel)) << c.reply;
        } else {
            EXPECT_EQ(controller_.Count("!vel x"), 0) << c.reply;
        }
        EXPECT_EQ(LinesStartingWith("SetCalibOffset:  not sent: "), 1) << c.reply;
        EXPECT_EQ(controller_.Count("TVQ_SetCalibOffset"), 0) << c.reply;
    }
}

TEST_F(SendEngine, ARefusedGearOrPitchIsReadBackForTheUnitConversion) {
    for (AxisParams& p : g_AxisParams) p.Pitch = 4.0;
    controller_.Get("SetGear").result = kRangeError;
    // The Z value below 0.000001 is no gear.
    controller_.Get("GetGear").values = {2.0, 1.0, 0.0000005, 1.0};
    EXPECT_EQ(Send(), 1);
    EXPECT_TRUE(Sent("!vel x 5"));
    EXPECT_TRUE(Sent("!vel y 2.5"));
    EXPECT_TRUE(Sent("!vel z 2.5"));
    EXPECT_EQ(LinesStartingWith("SetGear"), 1);
    EXPECT_EQ(g_AxisParams[0].Gear, 1.0);

    // A pitch the controller kept at 3 where the image has 1.
    ResetImage();
    controller_.journal.clear();
    controller_.Get("SetGear").result = 0;
    controller_.Get("SetPitch").result = kRangeError;
    controller_.Get("GetPitch").values = {3.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(Send(), 1);
    EXPECT_TRUE(Sent("!vel x 3.333333333333"));
    EXPECT_TRUE(Sent("!vel y 10"));
    EXPECT_EQ(g_AxisParams[0].Pitch, 1.0);

    // A failed read-back leaves the image's units and only says so.
    controller_.journal.clear();
    controller_.Get("GetPitch").result = kRangeError;
    EXPECT_EQ(Send(), 1);
    EXPECT_TRUE(Sent("!vel x 10"));
    EXPECT_EQ(LinesStartingWith("GetPitch:  Read Error"), 1);
}

TEST_F(SendEngine, ARefusedDirectionTakesTheControllersDirections) {
    controller_.Get("SetAxisDirection").result = kRangeError;
    controller_.Get("GetAxisDirection").values = {1.0, 0.0, 1.0, 1.0};
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(g_AxisParams[0].AxisDirection, 1);
    EXPECT_EQ(g_AxisParams[1].AxisDirection, 0);
}

TEST_F(SendEngine, ASecVelThatCannotStopInTheStopDistanceIsReduced) {
    g_Settings.ShowErrorProtocol = 0;
    g_AxisParams[0].SecVel = 5.0;
    g_AxisParams[0].StopAccel = 0.01;
    controller_.Reply("stopdist", "1.0 0 0 0");
    EXPECT_EQ(Send(), 1);
    EXPECT_NEAR(g_AxisParams[0].SecVel, std::sqrt(20.0) * 0.9999, 1e-12);
    EXPECT_TRUE(HasLine("SecVel + StopAccel exceed the StopDist of the X-axis! (1.0000)"));
    EXPECT_TRUE(HasLine("--> SecVel X reduced from 5.00 to 4.47, stopaccel remains 0.010"));
    EXPECT_TRUE(Sent("!stopaccel x 200"));
    EXPECT_FALSE(Sent("!stopaccel y 200"));  // its stop distance is 0
    EXPECT_TRUE(Sent("!secvel x 4.471688741404"));
    // Shown with the summary even though the protocol is not asked for.
    ASSERT_NE(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    EXPECT_TRUE(g_DialogLoadSave.CurrentErrorProtocol()->isVisible());
    EXPECT_EQ(Caption(), "Write to Controller: 1 error");
}

TEST_F(SendEngine, AStopAccelOfZeroLeavesTheSecVelAlone) {
    g_Settings.ShowErrorProtocol = 0;
    g_AxisParams[1].SecVel = 5.0;
    g_AxisParams[1].StopAccel = 0.0;
    controller_.Reply("stopdist", "1 1");
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(g_AxisParams[1].SecVel, 5.0);
    EXPECT_TRUE(Sent("!secvel y 5"));
    EXPECT_TRUE(HasLine("SecVel Y not checked against the StopDist: StopAccel 0.000 is not above 0"));
    EXPECT_EQ(Caption(), "Write to Controller: 1 error");
}

TEST_F(SendEngine, RefusalsAreCountedExceptError71) {
    controller_.Refuse("!vel y 10", kRangeError);
    controller_.Refuse("!accel z 0.1", 71);
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(LinesStartingWith("Vel Y"), 1);
    EXPECT_EQ(LinesStartingWith("Accel Z"), 0);
    EXPECT_EQ(Caption(), "Write to Controller: 1 error");

    controller_.Refuse("!accel z 0.1", kRangeError);
    controller_.Refuse("!accel a 0.1", kRangeError);
    EXPECT_EQ(Send(), 3);
    EXPECT_EQ(Caption(), "Write to Controller: 3 errors");

    g_Language = 1;
    EXPECT_EQ(Send(), 3);
    EXPECT_EQ(Caption(), std::string(g_TextLoadSave[5]) + ": 3 errors");
}

TEST_F(SendEngine, ACommandOverItsLengthIsRefusedNotCut) {
    g_AxisParams[0].Vel = 1e60;
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(LinesStartingWith("Vel X"), 1);
    EXPECT_EQ(controller_.Count("!vel x"), 0);
    EXPECT_EQ(g_DialogLoadSave.SendTrimmedValue(1e60, "!vel x", 12), MORVA_ERR_RANGE);
    EXPECT_EQ(g_DialogLoadSave.SendTrimmedValue(2.5, "!vel x", 12), 0);
    EXPECT_EQ(g_DialogLoadSave.SendTrimmedValue(3.0, "!vel y", 12), 0);
    EXPECT_TRUE(Sent("!vel x 2.5"));
    EXPECT_TRUE(Sent("!vel y 3"));
}

// ---- Store ---------------------------------------------------------------------------------

TEST_F(SendEngine, StoreCodesAndBatchBits) {
    const struct {
        const char* name;
        bool connected;
        int refusals;
        const char* saveReply;  // nullptr: no reply
        ui::Answer answer;
        int result;
        unsigned bits;
    } cases[] = {
        {"stored", true, 0, "OK", ui::Answer::Ok, 0, 0x40000},
        {"refusals", true, 3, "OK", ui::Answer::Ok, 3, 0x40800},
        {"no OK", true, 0, nullptr, ui::Answer::Ok, kStoreNotOk, 0x20},
        {"refusals, no OK", true, 2, "ERROR", ui::Answer::Ok, kStoreNotOk, 0x20},
        {"cancelled", true, 0, "OK", ui::Answer::Cancel, kStoreCancelled, 0x20},
        {"not connected", false, 0, "OK", ui::Answer::Ok, kStoreNotSent, 0x40},
    };
    for (const auto& c : cases) {
        fake::Controller& ctl = controller_;
        ctl.journal.clear();
        g_BatchStatus = 0;
        g_Connected = c.connected ? 1 : 0;
        ctl.Refuse("!vel x 10", c.refusals > 0 ? kRangeError : 0);
        ctl.Refuse("!vel y 10", c.refusals > 1 ? kRangeError : 0);
        ctl.Refuse("!vel z 10", c.refusals > 2 ? kRangeError : 0);
        if (c.saveReply != nullptr) {
            ctl.Reply("!save", c.saveReply);
        } else {
            ctl.Reply("!save", std::vector<std::string>{});
        }
        ui::prompter().scriptAnswer(c.answer);
        EXPECT_EQ(g_DialogLoadSave.StoreInController(1, 0), c.result) << c.name;
        EXPECT_EQ(g_BatchStatus, c.bits) << c.name;
        EXPECT_EQ(ui::prompter().messages().size(), c.connected ? 1u : 0u) << c.name;
        EXPECT_EQ(Sent("!save"), c.connected && c.answer == ui::Answer::Ok) << c.name;
        EXPECT_EQ(Sent("!vel x 10"), c.connected && c.answer == ui::Answer::Ok) << c.name;
        ui::prompter().reset();
    }
    g_Connected = 1;
}

TEST_F(SendEngine, TheStoreQuestionAndItsAbsenceInABatchRun) {
    controller_.Reply("!save", "OK");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(g_DialogLoadSave.StoreParameters(1, 0), 0);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              "Caution: Previous Controller Settings will be overwritten!");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Save Settings");
    EXPECT_EQ(controller_.TimeoutOf("!save"), 4000);

    g_BatchAction = 4;
    EXPECT_EQ(g_DialogLoadSave.StoreInController(1, 0), 0);
    EXPECT_EQ(ui::prompter().messages().size(), 1u);
}

// A send that failed, before its first row or by an exchange that did not go whole,
// stores nothing: the controller's memory keeps the whole set it had, and the failure is
// the send's, never the store's. A reply that is no answer to its question puts nothing
// back either.
TEST_F(SendEngine, AStoreWhoseSendFailedStoresNothing) {
    const struct {
        const char* name;
        std::function<void(fake::Controller&)> fault;
        int autoStatusSets;
    } cases[] = {
        {"no version",
         [](fake::Controller& c) {
             c.Silence("version");
             c.Silence("ver");
         },
         0},
        {"an automatic-status reply that is no answer",
         [](fake::Controller& c) { c.Reply("autostatus", "0 0"); }, 0},
        {"a dimension reply that is no answer", [](fake::Controller& c) { c.Reply("?dim y", "#stray#"); }, 2},
        {"a stop-distance reply that is no answer", [](fake::Controller& c) { c.Reply("stopdist", "abc"); },
         2},
        {"an error reply that is no answer",
         [](fake::Controller& c) { c.Get("GetError").result = MORVA_ERR_COMM; }, 2},
    };
    for (const auto& c : cases) {
        controller_ = fake::Controller{};
        controller_.Reply("!save", "OK");
        c.fault(controller_);
        g_BatchStatus = 0;
        EXPECT_EQ(g_DialogLoadSave.StoreInController(0, 0), kStoreNotSent) << c.name;
        EXPECT_EQ(g_BatchStatus, 0x40u) << c.name;
        EXPECT_FALSE(Sent("!save")) << c.name;
        // Automatic status lines are switched off and back only after "?autostatus" answered.
        EXPECT_EQ(controller_.Count("TVQ_SetAutoStatus"), c.autoStatusSets) << c.name;
    }
    // A group's own store, after a reply that is no answer.
    controller_ = fake::Controller{};
    controller_.Reply("!save", "OK");
    controller_.Reply("sns", "#stray#");
    g_CapSnapshotInput = 1;
    g_FirmwareVersion = 1.85;
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(g_DialogLoadSave.SendSnapshotParameters(1, nullptr), 0);
    EXPECT_TRUE(Sent("!snsm 0"));
    EXPECT_FALSE(Sent("!save"));
}

// The answer to the store holds "OK". A line in front of it that is no answer leaves the
// store to the controller's store counter, which the send's identification read: grown,
// the store was done; the same, it was not.
TEST_F(SendEngine, AStoreReplyWithoutOkIsJudgedByTheStoreCounter) {
    const struct {
        const char* name;
        const char* saveReply;
        std::vector<std::string> counters;  // the replies to "?save"
        int result;
    } cases[] = {
        {"OK", "OK", {"1 4"}, 0},
        {"a stray line, counter grown", "#stray#", {"1 4", "0 5"}, 0},
        {"a stray line, counter the same", "#stray#", {"1 4", "1 4"}, kStoreNotOk},
        {"no counter", "#stray#", {"abc"}, kStoreNotOk},
    };
    for (const auto& c : cases) {
        controller_ = fake::Controller{};
        controller_.Reply("!save", c.saveReply);
        controller_.Reply("save", c.counters);
        EXPECT_EQ(g_DialogLoadSave.StoreParameters(0, 0), c.result) << c.name;
        EXPECT_TRUE(Sent("!save")) << c.name;
    }
}

TEST_F(SendEngine, TheModuleIsStoredToo) {
    controller_.Reply("det", std::to_string(0x100040));
    controller_.Reply("err", "0");
    controller_.Reply("xerr", "0");
    controller_.Reply("!save", "OK");
    controller_.Reply("!xsave", "OK");
    EXPECT_EQ(g_DialogLoadSave.StoreParameters(0, 0), 0);
    EXPECT_TRUE(Sent("!xsave"));
    controller_.Reply("!xsave", std::vector<std::string>{});
    EXPECT_EQ(g_DialogLoadSave.StoreParameters(0, 0), kStoreNotOk);
}

TEST_F(SendEngine, WithoutTheModuleItsStoreSendsNothing) {
    EXPECT_EQ(g_DialogLoadSave.StoreOvraParameters(), 0);
    EXPECT_TRUE(controller_.journal.empty());
}

// ---- Groups --------------------------------------------------------------------------------

TEST_F(SendEngine, TheTriggerAxisNamesNoAxisOutsideZeroToFour) {
    g_CapTriggerOutput = 1;
    g_FirmwareVersion = 1.85;
    const struct {
        int axis;
        const char* line;
        int result;
    } cases[] = {
        {0, "!triga  ", 1}, {2, "!triga y", 1}, {4, "!triga a", 1}, {5, nullptr, 0}, {-1, nullptr, 0}};
    for (const auto& c : cases) {
        controller_.journal.clear();
        g_CtrlParams.TriggerAxis = c.axis;
        EXPECT_EQ(g_DialogLoadSave.SendTriggerParameters(0, nullptr), c.result) << c.axis;
        if (c.line != nullptr) {
            EXPECT_TRUE(Sent(c.line)) << c.axis;
        }
        EXPECT_EQ(controller_.Count("!triga"), c.line != nullptr ? 1 : 0) << c.axis;
        // The rest of the group still goes out.
        EXPECT_EQ(controller_.Count("!trigm"), 1) << c.axis;
    }
}

TEST_F(SendEngine, AFailedGroupCountsOnce) {
    controller_.Reply("det", std::to_string(0x2040));
    EXPECT_EQ(Send(), 0);
    g_CtrlParams.TriggerAxis = 9;
    controller_.Refuse("!trigm", kRangeError);
    EXPECT_EQ(Send(), 1);
}

TEST_F(SendEngine, TheSnapshotInputIsOffWhileItIsConfigured) {
    g_CapSnapshotInput = 1;
    g_FirmwareVersion = 1.85;
    controller_.Reply("sns", "1");
    EXPECT_EQ(g_DialogLoadSave.SendSnapshotParameters(0, nullptr), 1);
    const auto from = JournalFrom("!sns 0");
    ASSERT_FALSE(from.empty());
    const auto home =
        std::find_if(from.begin(), from.end(), [](const std::string& l) { return l.rfind("!home", 0) == 0; });
    const auto back = std::find(from.begin(), from.end(), "!sns 1");
    EXPECT_NE(home, from.end());
    EXPECT_NE(back, from.end());
    EXPECT_LT(home - from.begin(), back - from.begin());
}

}  // namespace
