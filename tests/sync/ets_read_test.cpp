// The scan of the stage-memory bus and the read of the slots: which queries each model
// and firmware is asked, the presence, the stage serial number, the slot and axis
// records and the failures that lower the result.
#include <string>
#include <vector>

#include "ets_fixture.h"

namespace {

using EtsRead = EtsEngineTest;

// Passing -1 takes in the slots marked present, so "0101" reads slots 1 and 3. The read also
// identifies the controller from its version line first, which is why a test can switch models
// just by changing that reply.
int ReadAll() {
    return g_DialogLoadSave.ReadEts(-1);
}

TEST_F(EtsRead, ABlankWorkbayMemoryIsReadStepByStepWithoutFailure) {
    EXPECT_EQ(ReadAll(), 1);
    // The presence line holds one digit per slot, slot 0 first, and digit n becomes bit n: "1000"
    // gives 1.
    EXPECT_EQ(g_EtsPresentMask, 1);
    EXPECT_EQ(g_EtsModes.Mode, 4);
    // InOrder lets other lines lie between, so the list names samples of the axis rows instead of
    // the whole journal. The order matters at the start: "!etsread" and the error check after it
    // come before the questions about the slot's contents.
    EXPECT_TRUE(InOrder({"?etsmode",
                         "?etspresent",
                         "?etsfirmware 0",
                         "!etsread 0",
                         "err",
                         "?stagesn 0",
                         "?etsname 0",
                         "?etspartno 0",
                         "?etsfix 0",
                         "?etsparstruct 0",
                         "?etsopt 0",
                         "?etsparam 0",
                         "?etscorr 0",
                         "?etstempcomp 0",
                         "?etsaddstruct 0",
                         "?etsextparstruct 0",
                         "?etsassign x 0",
                         "?etsassignext x 0",
                         "?etsassignaux x 0",
                         "?etsassign y 0",
                         "?etsmotorsteps 0",
                         "?etspitch 0 16",
                         "?etsswact x 0",
                         "?etsswpol x 0",
                         "?etsswtyp x 0",
                         "?etsswact y 0",
                         "?etsencperiod a 0 16",
                         "?etscallrnpos x 0",
                         "?etsencref 0",
                         "?etsposshift 0 6",
                         "?etsssishift 0",
                         "?etsstopdist 0",
                         "?etsophours 0"}));
    EXPECT_FALSE(Asked("?etsfix 1"));
    const EtsSlotHeader& h = g_EtsImage.Header[0];
    EXPECT_EQ(h.EtsFirmware, 6);
    EXPECT_EQ(h.StageSN, "240312010");
    EXPECT_EQ(h.OpHours, 152.25);
    // The three assignment strings are sixteen zeros each, so no bit is set and the axis is not
    // marked for use.
    EXPECT_EQ(g_EtsImage.Axis[0][0].Apply, 0u);
}

// Which rows a model and firmware is asked (journal of the slot read).
TEST_F(EtsRead, TheSlotStepsFollowModelAndFirmware) {
    struct Case {
        const char* version;
        std::vector<std::string> asked;
        std::vector<std::string> notAsked;
    } cases[] = {
        {"MORVA-WORKBAY, Version 1.850, Oct 12 2023,",
         {"?etsname 0", "?etsassignaux z 0", "?etspitch 0 16", "?etscaldir 0", "?etsencfreq 0",
          "?etsstopdist 0", "?etsmaxjerk 0", "?etsmotcps 0"},
         {"?err", "!etsread -1"}},
        {"MORVA-QRNY, Version 1.700, Oct 12 2018,",
         {"!etsread -1", "err", "?etspitch 0", "?etshdidir 0", "?etslockpos 0", "?etsmaxjerk 0",
          "?etsophours 0"},
         {"?etsname 0", "?etsassignaux x 0", "?etscaldir 0", "?etsstopdist 0", "?etspitch 0 16"}},
        {"MORVA-3-RUBA, Version 1.790, Jun 03 2020,",
         {"?etsname 0", "?etscaldir 0", "?etsposshift 0 6", "?etsassignaux a 0"},
         {"?etsencfreq 0", "?etsssishift 0", "?etsstopdist 0"}},
        {"MORVA-XJ, Version 1.650, Apr 02 2015,",
         {"!etsread -1", "err", "?etsbacklash 0", "?etsanglecorr 0", "?etsaxlen 0", "?etslockpos 0",
          "?etsopt 0"},
         {"?etsname 0", "?etsparstruct 0", "?etsassign x 0", "?etsmotorsteps 0", "?etsophours 0",
          "?etstempcomp 0"}},
        {"MORVA-QRN, Version 1.700, Oct 12 2018,", {"!etsread -1", "?err", "?etshdidir 0"}, {"err"}},
    };
    // The five versions cover both ways of waiting after "!etsread": QRN asks "?err" where the
    // others ask "err". They also cover the compact form of XJ, which has no questions for the
    // assignment bits or the motor steps.
    for (const Case& c : cases) {
        // Without this the notAsked checks would find lines left in the journal by the model
        // before.
        controller_.journal.clear();
        Controller(c.version);
        EXPECT_EQ(ReadAll(), 1) << c.version;
        for (const std::string& line : c.asked) EXPECT_TRUE(Asked(line)) << c.version << ": " << line;
        for (const std::string& line : c.notAsked) EXPECT_FALSE(Asked(line)) << c.version << ": " << line;
    }
}

// Firmware too old for stage memories is no failure: the read answers 1 and asks nothing about
// them. A scan on the same firmware answers 0, also without asking.
TEST_F(EtsRead, WithoutStageMemorySupportNothingIsRead) {
    for (const char* version :
         {"MORVA-WORKBAY, Version 1.340, Oct 12 2010,", "MORVA-XJ, Version 1.500, Oct 12 2010,"}) {
        controller_.journal.clear();
        Controller(version);
        // Starts with all four slots marked present, so the 0 below shows that the read itself
        // clears the mask and leaves no slots from an earlier controller.
        g_EtsPresentMask = 15;
        EXPECT_EQ(ReadAll(), 1) << version;
        EXPECT_EQ(g_EtsPresentMask, 0);
        EXPECT_TRUE(JournalFrom("?etsmode").empty()) << version;
        EXPECT_EQ(g_DialogLoadSave.ScanEts(1, 1), 0);
        EXPECT_FALSE(Asked("?etsscan"));
    }
    controller_.journal.clear();
    Controller("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    // Slot 5 lies outside 0 to 3 and is turned down before any stage-memory question; the prefix
    // "?ets" covers the whole group of them.
    EXPECT_EQ(g_DialogLoadSave.ReadEts(5), 0);
    EXPECT_TRUE(JournalFrom("?ets").empty());
    // Both spellings of the version question have to be silenced to leave the controller
    // unidentified. That is a failure with result 0, unlike a known controller without stage
    // memory, which gives 1.
    controller_.Silence("version");
    controller_.Silence("ver");
    EXPECT_EQ(ReadAll(), 0);
}

TEST_F(EtsRead, PresentSlotsAreReadAndAbsentOnesKeepTheirResetValues) {
    controller_.Reply("etspresent", "0101");
    // The 999 stands for data of an earlier read. Absent slots must end at the default 200, which
    // shows that the read resets the image before it fills the present slots with 300.
    for (int slot = 0; slot < 4; ++slot) g_EtsImage.Axis[slot][0].MotorSteps = 999;
    controller_.Reply("etsmotorsteps", "300 300 300 300");
    EXPECT_EQ(ReadAll(), 1);
    // Digits 1 and 3 of "0101" are set, so the mask is 2 + 8 = 10.
    EXPECT_EQ(g_EtsPresentMask, 0b1010);
    for (int slot : {1, 3}) EXPECT_EQ(g_EtsImage.Axis[slot][0].MotorSteps, 300u) << slot;
    for (int slot : {0, 2}) EXPECT_EQ(g_EtsImage.Axis[slot][0].MotorSteps, 200u) << slot;
    EXPECT_TRUE(InOrder({"?etsfix 1", "?etsfix 3"}));
    EXPECT_FALSE(Asked("?etsfix 0"));

    // No stage memory at all, or no presence line: nothing read, result 0.
    for (const char* presence : {"0000", "101"}) {
        controller_.journal.clear();
        controller_.Reply("etspresent", presence);
        // "0000" is a proper reply that names no slot, while "101" has three digits instead of
        // four. Both end in 0, so the caller cannot tell them apart by the result.
        EXPECT_EQ(ReadAll(), 0) << presence;
        EXPECT_FALSE(Asked("?etsfix 0")) << presence;
    }
}

// One zero is dropped, and just from ten-character replies: "0012345678" keeps its second zero,
// and the nine characters of "012345678" stay whole. Seven characters are too few, so the
// placeholder stays and the read fails.
TEST_F(EtsRead, TheStageSerialNumberSkipsALeadingZeroOfLongReplies) {
    const struct {
        const char* reply;
        const char* serial;
        int result;
    } cases[] = {
        {"0012345678", "012345678", 1}, {"0123456789", "123456789", 1}, {"012345678", "012345678", 1},
        {"12345678", "12345678", 1},    {"1234567", "--------", 0},
    };
    for (const auto& c : cases) {
        // Puts the placeholder back, so that a serial number from the case before cannot pass for
        // this one's.
        InitEtsImageDefaults();
        controller_.Reply("stagesn", c.reply);
        EXPECT_EQ(ReadAll(), c.result) << c.reply;
        EXPECT_EQ(g_EtsImage.Header[0].StageSN, c.serial) << c.reply;
    }
}

TEST_F(EtsRead, BrakeWheelAndPiezoDataFollowTheirContentFlags) {
    // The content flags decide which blocks are asked for: the first digit here brings in the
    // brake, the third of "etsparstruct" the wheel and the first of "etsextparstruct" the piezo
    // data.
    controller_.Reply("etsaddstruct", "1 0 0 0");
    controller_.Reply("etsbrakeen", "0");
    controller_.Reply("etsbrake", "1 0 2 0");
    controller_.Reply("etsbrakedelay", "70000");
    controller_.Reply("etsvbrake", "24 12");
    controller_.Reply("etsparstruct", "0 0 1 0");
    controller_.Reply("etswaxis", "z");
    controller_.Reply("etswdir", "1");
    controller_.Reply("etswrefmode", "5");
    controller_.Reply("etswinstantcl", "1");
    controller_.Reply("etswctrff", "0.3 2");
    // A reply keyed by the full question wins over one keyed by the keyword alone, so the "2"
    // given to "etswposcorr" below leaves this one in place. The question counts from 1, so number
    // 8 lands in WheelPosCorr[7].
    controller_.Reply("?etswposcorr 0 8", "0.125");
    for (const char* key :
         {"etswtype",     "etswnumpos",  "etswswivel",    "etswteethmot", "etswteethwheel", "etswaccelfunc",
          "etswcur",      "etswred",     "etswmotsteps",  "etswmotcpa",   "etswmotcpb",     "etswenclines",
          "etswencmount", "etswenctype", "etswctrsm",     "etswctrs",     "etswtwi",        "etswctrd",
          "etswvel",      "etswaccel",   "etswstopaccel", "etswjerk",     "etswposshift",   "etswposcorr"})
        controller_.Reply(key, "2");
    // Has to follow the loop, which gave this keyword "2" as well.
    controller_.Reply("etswtype", "1");
    controller_.Reply("etswcalvel", "3 0.5");
    controller_.Reply("etsextparstruct", "1 0 0 0");
    controller_.Reply("etspiezodata", "1a 2b");
    controller_.Reply("?etspiezodata 0 16", "ffffffff 0");
    // Leftover bits that the read must drop; the flags are compared whole below, so a bit that
    // survived would show.
    g_EtsImage.Wheel[0].WheelFlags = 0xFF;

    // A brake that is not enabled and a reference mode of 5 are failures; so is a delay
    // beyond the 16 bits of its field, which is not taken.
    EXPECT_EQ(ReadAll(), 0);
    const EtsBrakeData& brake = g_EtsImage.Brake[0];
    EXPECT_EQ(brake.AssignBrake, 0);
    EXPECT_EQ(brake.BrakeZ, 2);
    EXPECT_EQ(brake.BrakeDelay, 0);
    EXPECT_EQ(brake.Vbrake2, 12.0);
    const EtsWheelData& wheel = g_EtsImage.Wheel[0];
    EXPECT_EQ(wheel.AssignWheel, 1);
    // Wheel axes count from 1, so "z" is 3.
    EXPECT_EQ(wheel.WheelAxis, 3);
    // The direction and the instant flag come from "1", the acceleration flag from the loop's "2".
    // Reference mode 5 is out of range and adds no bit.
    EXPECT_EQ(wheel.WheelFlags, kWheelDir | kWheelAccelFunc | kWheelInstantCL);
    EXPECT_EQ(wheel.WheelCtrF1, 0.3);
    EXPECT_EQ(wheel.WheelCalVel2, 0.5);
    EXPECT_EQ(wheel.WheelPosCorr[7], 0.125);
    EXPECT_EQ(wheel.WheelJerk, 2.0);
    // Piezo words are hexadecimal: "1a" is 26. The general reply fills entries such as index 14,
    // and the question numbered 16 has its own reply, seen at index 15.
    EXPECT_EQ(g_EtsImage.Piezo[0].PiezoDataX[0], 0x1au);
    EXPECT_EQ(g_EtsImage.Piezo[0].PiezoDataY[14], 0x2bu);
    EXPECT_EQ(g_EtsImage.Piezo[0].PiezoDataY[15], 0u);

    // With the three faulty replies put right the same read succeeds. 65535 is the largest delay
    // that fits the field, and mode 4 sets kWheelRefBits[3], as mode n uses entry n - 1.
    controller_.Reply("etsbrakeen", "1");
    controller_.Reply("etswrefmode", "4");
    controller_.Reply("etsbrakedelay", "65535");
    EXPECT_EQ(ReadAll(), 1);
    EXPECT_EQ(g_EtsImage.Brake[0].AssignBrake, 1);
    EXPECT_EQ(g_EtsImage.Brake[0].BrakeDelay, 65535);
    EXPECT_EQ(g_EtsImage.Wheel[0].WheelFlags,
              kWheelDir | kWheelAccelFunc | kWheelInstantCL | kWheelRefBits[3]);
}

TEST_F(EtsRead, TheFullFormFillsTheAxisRecords) {
    // Assignment strings run from the lowest bit up: "1011" sets bits 0, 2 and 3, which is 1 + 4 +
    // 8 = 0xD. The "etsassignext" string fills the upper half of the word, so its second digit is
    // 0x20000.
    controller_.Reply("?etsassign x 0", "1011000000000000");
    controller_.Reply("?etsassignext y 0", "0100000000000000");
    // Five digits instead of sixteen: the string is not taken in part, Z keeps an empty word and
    // the result drops to 0. The read still goes on, as Z's learn position below shows.
    controller_.Reply("?etsassign z 0", "10110");
    controller_.Reply("?etsassignaux a 0", "0000000000000001");
    controller_.Reply("etspitch", "1.23456789 2 3 4");
    controller_.Reply("?etsencperiod x 0 16", "0.0200000000000000012");
    controller_.Reply("etsencttl", "1 0 0 1");
    controller_.Reply("etsenctype", "0 2 0 1");
    controller_.Reply("?etscallrnpos y 0", "1234.9 -56.7");
    controller_.Reply("?etscallrnpos z 0", "77");
    controller_.Reply("?etspitchcomp x 0", "0.5 1.25 30");
    controller_.Reply("etsencform", "24.9 16 24 24");
    EXPECT_EQ(ReadAll(), 0);  // the short bit string of Z
    const auto& axes = g_EtsImage.Axis[0];
    EXPECT_EQ(axes[0].AssignWord(), 0xDu);
    EXPECT_EQ(axes[0].Apply, 1u);
    EXPECT_EQ(axes[1].AssignWord(), 0x20000u);
    EXPECT_EQ(axes[1].Apply, 1u);
    EXPECT_EQ(axes[2].AssignWord(), 0u);
    EXPECT_EQ(axes[2].Apply, 0u);
    // The auxiliary bits are kept apart from the assignment word; the last digit is bit 15, and it
    // alone is enough to set Apply.
    EXPECT_EQ(axes[3].AssignBitsAux, 0x8000u);
    EXPECT_EQ(axes[3].Apply, 1u);
    // The pitch is rounded to six decimals.
    EXPECT_EQ(axes[0].PitchDefault, 1.234568);
    EXPECT_EQ(axes[0].EncPeriod, 0.02);
    EXPECT_EQ(axes[0].EncType, 0);
    EXPECT_EQ(axes[3].EncType, 1);
    // Whole-number fields cut the fraction off toward zero: 1234.9 becomes 1234 and -56.7 becomes
    // -56, not -57. "24.9" for the encoder form becomes 24 in the same way.
    EXPECT_EQ(axes[1].CalLrnPos0, 1234);
    EXPECT_EQ(axes[1].CalLrnPos1, -56);
    EXPECT_EQ(axes[2].CalLrnPos0, 77);
    // A reply with fewer values than fields leaves the rest at 0, as with PitchComp_GA below.
    EXPECT_EQ(axes[2].CalLrnPos1, 0);
    EXPECT_EQ(axes[0].PitchComp_Ph, 30.0);
    EXPECT_EQ(axes[0].PitchComp_GA, 0.0);
    EXPECT_EQ(axes[0].EncForm, 24);
    EXPECT_EQ(axes[1].EncForm, 16);
}

TEST_F(EtsRead, TheCompactFormSetsAssignmentBitsFromTheValues) {
    Controller("MORVA-XJ, Version 1.650, Apr 02 2015,");
    // A flag left from before, on an axis whose values will not set it again.
    g_EtsImage.Header[0].FixFlags[2] = 1;
    controller_.Reply("etsbacklash", "0 2.5 0 0");
    controller_.Reply("etsanglecorr", "0 0 0 0");
    controller_.Reply("etsaxlen", "130 0 -1 0");
    controller_.Reply("etslockpos", "12.5 0");
    EXPECT_EQ(ReadAll(), 1);
    const auto& axes = g_EtsImage.Axis[0];
    // The compact form has no assignment strings, so values stand in for them: length 130 sets
    // 0x100000 and lock position 12.5 sets 0x400000. On Y, backlash 2.5 sets 0x10000.
    EXPECT_EQ(axes[0].AssignWord(), 0x100000u | 0x400000u);
    EXPECT_EQ(axes[1].AssignWord(), 0x10000u);
    EXPECT_EQ(axes[0].LockPos, 12.5);
    // A length of -1 is stored as it came but sets no bit, so Z stays unassigned.
    EXPECT_EQ(axes[2].AxLen, -1.0);
    EXPECT_EQ(axes[2].Apply, 0u);
    EXPECT_EQ(axes[3].Apply, 0u);
    // The stage data of X and Y is present by its values; Z's earlier flag went with "?etsfix".
    EXPECT_EQ(g_EtsImage.Header[0].FixFlags[0], 1);
    EXPECT_EQ(g_EtsImage.Header[0].FixFlags[1], 1);
    EXPECT_EQ(g_EtsImage.Header[0].FixFlags[2], 0);

    // Text in place of a number fails the read, whereas the two-value reply above passed.
    controller_.Reply("etslockpos", "none");
    EXPECT_EQ(ReadAll(), 0);
}

TEST_F(EtsRead, DescriptorSetsAreReadForAxesThatHaveOne) {
    // The second digit puts Y's descriptor set in use; the other axes are not asked for theirs.
    controller_.Reply("etsopt", "0 1 0 0");
    controller_.Reply("?etsxjjoyvel y 0", "12.5");
    controller_.Reply("?etsxjvel y 0 2", "7");
    controller_.Reply("?etsxjctrd y 0 1", "250");
    controller_.Reply("?etsxjkeyspeed y 0", "5 1");
    for (const char* key :
         {"etsxjhwstartup", "etsxjaxismode", "etsxjvelaccel", "etsxjhwfactor", "etsxjhwfactorb",
          "etsxjtbfactor", "etsxjvel", "etsxjaccel", "etsxjstopaccel", "etsxjtwi", "etsxjctrd"})
        controller_.Reply(key, "1");
    EXPECT_EQ(ReadAll(), 1);
    const EtsOptionUse& use = g_EtsImage.OptionUse[0];
    EXPECT_EQ(use.UseX, 0);
    EXPECT_EQ(use.UseY, 1);
    EXPECT_FALSE(Asked("?etsxjaxismode x 0"));
    // Values kept per mode are asked mode by mode, with speed through "etsxjctrd" for mode 0
    // before the speed of mode 1.
    EXPECT_TRUE(InOrder({"?etsxjhwstartup y 0", "?etsxjkeyspeed y 0", "?etsxjvel y 0 0", "?etsxjaccel y 0 0",
                         "?etsxjstopaccel y 0 0", "?etsxjtwi y 0 0", "?etsxjctrd y 0 0", "?etsxjvel y 0 1"}));
    const EtsDescriptorAxis& d = g_EtsImage.Descriptor[0][1];
    EXPECT_EQ(d.JoyVel, 12.5);
    EXPECT_EQ(d.Vel2, 7.0);
    EXPECT_EQ(d.CtrD1, 250);
    EXPECT_EQ(d.KeySpeed0, 5.0);

    // An axis without a descriptor set answers 1 at once; slot or axis out of range 0.
    controller_.journal.clear();
    // The use flags from the read above decide this, so X returns without a question.
    EXPECT_EQ(g_DialogLoadSave.ReadEtsXjSet(0, 0), 1);
    EXPECT_TRUE(controller_.journal.empty());
    EXPECT_EQ(g_DialogLoadSave.ReadEtsXjSet(4, 0), 0);
    EXPECT_EQ(g_DialogLoadSave.ReadEtsXjSet(0, 4), 0);
    // One unanswered question, here from mode 1, is enough to fail the whole set.
    controller_.Silence("?etsxjtwi y 0 1");
    EXPECT_EQ(g_DialogLoadSave.ReadEtsXjSet(0, 1), 0);
}

TEST_F(EtsRead, TheScanAsksForTheBusAndThenReads) {
    controller_.Reply("version", "MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    // The scan relies on the model and firmware found here; clearing the journal afterwards keeps
    // this read's questions out of the order check.
    EXPECT_EQ(g_DialogLoadSave.ReadEts(0), 1);  // identifies the controller
    controller_.journal.clear();
    // With this set, "1 setipreter" goes out after the scan and before the first stage-memory
    // question of the read.
    g_QuiraSwitched = 1;
    EXPECT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
    EXPECT_TRUE(InOrder({"?etsscan", "1 setipreter", "?etsmode", "?etsfix 0"}));
    controller_.journal.clear();
    g_QuiraSwitched = 0;
    EXPECT_EQ(g_DialogLoadSave.ScanEts(0, 0), 1);
    // Compares the whole journal, so a read slipping in after this scan would fail the test.
    EXPECT_EQ(controller_.journal, std::vector<std::string>{"?etsscan"});
}

}  // namespace
