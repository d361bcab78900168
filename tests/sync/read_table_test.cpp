// Rows of the read table: which rows a controller is asked, how replies are accepted,
// converted and refused, and the protocol lines of each kind of failure.
#include "read_fixture.h"

namespace {

using ReadTable = ReadEngineTest;

// Replies to the version question. Model and firmware number together decide which rows are asked
// and in which form, so the tests switch between these to reach the different gates.
constexpr const char* kWorkbay = "MORVA-WORKBAY, Version 1.850, Oct 12 2023,";
constexpr const char* kU2 = "MORVA-U2, Version 1.840, Mar 02 2023,";
constexpr const char* kOldQrn = "MORVA-QRN, Version 1.300, Jan 10 2008,";
constexpr const char* kRuba3 = "MORVA-3-RUBA, Version 1.790, May 05 2021,";

// One question and whether a controller of this version must, or must not, receive it during a
// read.
struct GateCase {
    const char* version;  // nullptr: the older family, which answers "?ver" only
    const char* line;
    bool asked;
};

TEST_F(ReadTable, RowsFollowModelAndFirmware) {
    // Some pairs check that a value is asked in one form only: the new firmware gets "?calbspeed
    // x" and the old one the driver's getter, and "?gear x 16" stands against the plain "?gear x".
    // Others depend on more than the version: "?motcp x" stays out because g_ReadMotCP is 0, and
    // "?digintyp" because the det value reports no I/O card.
    const GateCase cases[] = {
        {kWorkbay, "?resolution", true},
        {kWorkbay, "?ipaddr", true},
        {kWorkbay, "?lockstate x", true},
        {kWorkbay, "?gear x 16", true},
        {kWorkbay, "?pitch x 16", true},
        {kWorkbay, "?swtyp x", true},
        {kWorkbay, "?swdir x", true},
        {kWorkbay, "?posshift x", true},
        {kWorkbay, "?limmode", true},
        {kWorkbay, "?calbspeed x", true},
        {kWorkbay, "TVQ_GetCalibBackSpeed", false},
        {kWorkbay, "?joytoaxis x", true},
        {kWorkbay, "?motorsteps x", true},
        {kWorkbay, "?motcp x", false},
        {kWorkbay, "?kp x", false},
        {kWorkbay, "?accel x 16", true},
        {kWorkbay, "?stopaccel x 16", true},
        {kWorkbay, "?jerk x4", true},
        {kWorkbay, "?enctype", true},
        {kWorkbay, "?enctype 1", true},
        {kWorkbay, "?encttl", false},
        {kWorkbay, "?encsearchdir", true},
        {kWorkbay, "?secvel x 9", true},
        {kWorkbay, "?encrefvel x", true},
        {kWorkbay, "TVQ_GetRefSpeed", false},
        {kWorkbay, "?encres x 6", true},
        {kWorkbay, "?ssishift x", true},
        {kWorkbay, "?encperiod x 16", true},
        {kWorkbay, "TVQ_GetEncoderPeriod", false},
        {kWorkbay, "?ctrff x", true},
        {kWorkbay, "?ctrd x", true},
        {kWorkbay, "?hdimode", true},
        {kWorkbay, "?keyfunc 4", true},
        {kWorkbay, "?keyfunclock", true},
        {kWorkbay, "?zwaxis", true},
        {kWorkbay, "?blsmooth x", true},
        {kWorkbay, "?precdist x 6", true},
        {kWorkbay, "?stout", true},
        {kWorkbay, "?adigintyp", true},
        {kWorkbay, "?anaout p 0", true},
        {kWorkbay, "?adigoutpreset", true},
        {kWorkbay, "?digintyp", false},
        {kWorkbay, "?brake x", true},
        {kWorkbay, "?brakemode", true},
        {kWorkbay, "?anaout", true},
        {kU2, "?kp x", true},
        {kU2, "?kilim x", true},
        {kU2, "?ipaddr", false},
        {kU2, "?anaout p 0", false},
        {kU2, "?anaout", false},
        {kU2, "?brake x", false},
        {kOldQrn, "?resolution", false},
        {kOldQrn, "?lockstate x", false},
        {kOldQrn, "?gear x", true},
        {kOldQrn, "?pitch x", true},
        {kOldQrn, "?accel x", true},
        {kOldQrn, "?swdir x", false},
        {kOldQrn, "?calrequired x", false},
        {kOldQrn, "?caltimeout x", true},
        {kOldQrn, "?calmode x", false},
        {kOldQrn, "TVQ_GetCalibBackSpeed", true},
        {kOldQrn, "?calbspeed x", false},
        {kOldQrn, "?posshift x", false},
        {kOldQrn, "?enctype", false},
        {kOldQrn, "?encttl", true},
        {kOldQrn, "?secvel x", true},
        {kOldQrn, "TVQ_GetRefSpeed", true},
        {kOldQrn, "TVQ_GetEncoderPeriod", true},
        {kOldQrn, "?ctrf x", true},
        {kOldQrn, "TVQ_GetControllerTWDelay", false},
        {kOldQrn, "?ctrd x", false},
        {kOldQrn, "?hdimode", false},
        {kOldQrn, "?usteps", false},
        {kOldQrn, "?pause", true},
        {nullptr, "?swtyp x", false},
        {nullptr, "?calrequired x", false},
        {nullptr, "TVQ_GetCalibBackSpeed", true},
        {nullptr, "?motorsteps x", false},
        {nullptr, "?enctype", false},
        {nullptr, "?encttl", false},
        {nullptr, "?secvel x", false},
        {nullptr, "?encvel x", false},
        {nullptr, "TVQ_GetRefSpeed", true},
        {nullptr, "TVQ_GetJoyChangeAxis", true},
        {nullptr, "?ctrf x", true},
        {nullptr, "?ctrff x", false},
        {nullptr, "?zwtravel", false},
        {nullptr, "?stoppol", false},
        {nullptr, "TVQ_GetDelay", true},
    };
    for (const GateCase& c : cases) {
        fake::Controller& controller = driver_.controller();
        // A question of the case before would otherwise count as asked here.
        controller.journal.clear();
        if (c.version != nullptr) {
            controller.Reply("version", c.version);
        } else {
            // The older family is recognised by this pair, no reply to version and one to ver, so
            // both have to be set.
            controller.Silence("version");
            controller.Reply("ver", "VORIX 4.2");
        }
        // The result does not matter here, only the questions the read sent.
        Read();
        EXPECT_EQ(controller.Asked(c.line), c.asked) << (c.version ? c.version : "Vorix") << ": " << c.line;
        if (c.version == nullptr) controller.Reply("version", kWorkbay);
    }
}

// An axis state of 2 and a unit of 11 are refused, while 10 is still a valid unit. A refused value
// leaves the one in the image, here active and unit 2.
TEST_F(ReadTable, AxisAndDimensionOutOfRangeAreKept) {
    controller_.Reply("?axis x", "2");
    controller_.Reply("?dim y", "11");
    controller_.Reply("?dim z", "10");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Axis X:  Invalid Value", "Dimension (dim) Y:  Invalid Value"}));
    EXPECT_EQ(g_AxisParams[0].Active, 1);
    EXPECT_EQ(g_AxisParams[1].Dimension, 2);
    EXPECT_EQ(g_AxisParams[2].Dimension, 10);
}

// The quiet rows keep a value beyond their range as they keep their old one, silently.
TEST_F(ReadTable, QuietRowsKeepValuesBeyondTheirRangeSilently) {
    // A value unlike the replies, so that it shows whether one of the refused rates was stored.
    g_CtrlParams.RS232Baud = 19200;
    for (const char* baud : {"9600", "230400"}) {
        controller_.Reply("baud", baud);
        controller_.Reply("resolution", "7");
        EXPECT_EQ(Read(), 1) << baud;
        EXPECT_EQ(g_CtrlParams.RS232Baud, 19200) << baud;
        EXPECT_EQ(g_CtrlParams.Resolution, 4);
    }
    controller_.Reply("baud", "115200");
    controller_.Reply("gateway", "10.1.2.3");
    controller_.Reply("resolution", "6");
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(g_CtrlParams.RS232Baud, 115200);
    EXPECT_EQ(g_CtrlParams.Gateway, "10.1.2.3");
    EXPECT_EQ(g_CtrlParams.Resolution, 6);
    // Taking the resolution also sets the unit decimals: 6 gives six for mm and three for um.
    EXPECT_EQ(g_UnitDecimals[2], 6);
    EXPECT_EQ(g_UnitDecimals[1], 3);
}

// A reply of a quiet row that does not fit is asked for again: the second reply is taken
// when it fits, else the read fails; the value is never the program's own.
TEST_F(ReadTable, QuietRowsAskAgainForAReplyThatDoesNotFit) {
    // The replies of the list are given one after the other, so the first question gets two
    // numbers and the repeated one gets a reply that fits. The address and the mask stay wrong at
    // both questions and fail.
    controller_.Reply("baud", std::vector<std::string>{"115200 1", "115200"});
    controller_.Reply("ipaddr", "192.168.100.1000");
    controller_.Reply("netmask", "255255255");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(g_CtrlParams.RS232Baud, 115200);
    EXPECT_EQ(g_CtrlParams.IPaddr, "0.0.0.0");
    EXPECT_EQ(g_CtrlParams.Netmask, "255.255.255.0");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"IPaddr:  Wrong number of arguments",
                                                 "Netmask:  Wrong number of arguments"}));
    // One repeat is the limit: the address is not asked a third time although its second reply was
    // no better.
    EXPECT_EQ(controller_.Count("?baud"), 2);
    EXPECT_EQ(controller_.Count("?ipaddr"), 2);
}

// A controller that answers no quiet or soft question and says so ("?err": unknown keyword)
// reads whole, asked each question once.
TEST_F(ReadTable, QuietAndSoftRowsTheControllerDoesNotKnowLeaveTheReadWhole) {
    for (const char* key : {"resolution", "baud", "ipaddr", "netmask", "gateway", "encdir", "encnas",
                            "encsearchdir", "encrefvel", "encvel", "encres", "encform", "ctrd"})
        controller_.Silence(key);
    // The code for an unknown keyword after a silent question tells the read that a repeat is
    // pointless. This is why the counts below are 1 and not 2.
    controller_.Reply("?err", "4");
    EXPECT_EQ(Read(0, 0), 1);
    EXPECT_EQ(g_CtrlParams.IPaddr, "0.0.0.0");
    EXPECT_EQ(controller_.Count("?ipaddr"), 1);
    EXPECT_EQ(controller_.Count("?encform x"), 1);
}

TEST_F(ReadTable, LockStateBits) {
    // Character i stands for bit i: the ones at 1, 3, 16, 17 and 18 give 0x2, 0x8, 0x10000,
    // 0x20000 and 0x40000.
    controller_.Reply("?lockstate x", "0101000000000000111");
    controller_.Reply("?lockstate y", "0101");
    // The x is not noted as an error, but the 1 behind it is not taken either, so only bit 0 is
    // set.
    controller_.Reply("?lockstate z", "1000000000000000x1");
    // A second argument behind the bits spoils the reply, while too few characters, as for Y, are
    // reported as a wrong length.
    controller_.Reply("?lockstate a", "0000000000000000 1");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(g_AxisLockState[0], 0x2 | 0x8 | 0x10000 | 0x20000 | 0x40000);
    EXPECT_EQ(g_AxisLockState[2], 0x1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"LockState Y:  Invalid String Length",
                                                 "LockState A:  Wrong number of arguments"}));
}

TEST_F(ReadTable, GearAndPitchMustBePositive) {
    // Zero is refused as well as a negative number, and the gear in the image stays at 1.
    // Velocities and accelerations are later converted with these values, the pitch as a divisor.
    controller_.Reply("?gear x 16", "0");
    controller_.Reply("?pitch y 16", "-2");
    controller_.Reply("?gear z 16", "2.5");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Gear X:  Invalid Value", "Pitch Y:  Invalid Value"}));
    EXPECT_EQ(g_AxisParams[0].Gear, 1.0);
    EXPECT_EQ(g_AxisParams[2].Gear, 2.5);
}

TEST_F(ReadTable, CalibrationDirectionsFromAShortList) {
    // Two values for four axes: X and Y are stored, Z and A keep theirs, and the row fails once
    // and not once for each missing axis.
    controller_.Reply("caldir", "1 1");
    EXPECT_EQ(Read(0, 3), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CalDir:  Insufficient Arguments"}));
    EXPECT_EQ(g_AxisParams[1].CalDirection, 1);
    EXPECT_EQ(g_AxisParams[2].CalDirection, 0);

    // Z is missing from the range X to Z, nothing from X to Y.
    EXPECT_EQ(Read(0, 2), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CalDir:  Insufficient Arguments"}));
    // Cleared so that the 1 found after the next read must come from that read.
    g_AxisParams[1].CalDirection = 0;
    EXPECT_EQ(Read(0, 1), 1);
    EXPECT_EQ(g_AxisParams[1].CalDirection, 1);
    // A controller with two axes has all it needs with two values.
    controller_.Reply("det", "32");
    EXPECT_EQ(Read(0, 1), 1);
}

TEST_F(ReadTable, ReferenceDirectionsAsCalibrationDirections) {
    // One value serves X and is stored, although the missing ones fail the row.
    controller_.Reply("refdir", "1");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"RefDir:  Insufficient Arguments"}));
    EXPECT_EQ(g_AxisParams[0].RefDir, 1);
}

TEST_F(ReadTable, BackSpeedWarningsInTheNewForm) {
    controller_.Reply("?calbspeed x", "0");
    controller_.Reply("?calbspeed y", "0.05");
    // The speed is judged together with the gear: 0.05 is low for Y with gear 1, but Z with gear 5
    // reaches 0.25 and gets no warning. A speed of zero has a text of its own.
    controller_.Reply("?calbspeed z", "0.05");
    controller_.Reply("?gear z 16", "5");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CalibBackSpeed X:  Error! Speed is Zero",
                                                 "CalibBackSpeed Y:  Warning! Low Value"}));
    // The low speed is stored all the same; the warning does not refuse it.
    EXPECT_EQ(g_AxisParams[1].CalBSpeed, 0.05);

    // With an external mode in the image before the read, nothing is judged.
    g_AxisParams[0].ExtMode = 1;
    EXPECT_EQ(Read(), 1);
}

TEST_F(ReadTable, BackSpeedWarningsInTheOldForm) {
    controller_.Reply("version", kOldQrn);
    controller_.Reply("det", "48");
    // The old form uses the first of the getter's values for each axis, so the zeros behind it
    // have no effect. The 1 counts as low here, and warnings alone are enough to make the read
    // return 0.
    controller_.Get("GetCalibBackSpeed").values = {1, 0, 0, 0};
    EXPECT_EQ(Read(), 0);
    // With 48 as the det value there are three axes, so A gets no line, although the speed is
    // written to its record too.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CalibBackSpeed X:  Warning! Low Value",
                                                 "CalibBackSpeed Y:  Warning! Low Value",
                                                 "CalibBackSpeed Z:  Warning! Low Value"}));
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.CalBSpeed, 1.0);
    controller_.Get("GetCalibBackSpeed").values = {0, 0, 0, 0};
    Read();
    EXPECT_TRUE(HasLine("CalibBackSpeed Z:  Error! Speed is Zero"));
    // When the getter itself fails, one line without an axis replaces the judgement of the single
    // axes.
    controller_.Get("GetCalibBackSpeed").result = 4007;
    Read();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CalibBackSpeed:  Read Error"}));
}

TEST_F(ReadTable, CalibrationVelocitiesOnlyWithAnExternalMode) {
    // With no external mode these questions must not go out at all.
    EXPECT_EQ(Read(), 1);
    EXPECT_FALSE(controller_.Asked("?calvel x"));
    EXPECT_FALSE(controller_.Asked("?rmvel x"));
    EXPECT_FALSE(controller_.Asked("?joyvel x"));

    // The mode is set by a row of the same read, so that row has to come before the velocities it
    // switches on. Unit, gear and pitch must be read before them as well, because the conversion
    // uses them.
    controller_.Reply("extmode", "1");
    controller_.Reply("?gear x 16", "2");
    controller_.Reply("?pitch x 16", "4");
    controller_.Reply("?dim y", "3");
    controller_.Reply("?dim z", "9");
    controller_.Reply("calvel", "10 0.5");
    controller_.Reply("joyvel", "20");
    EXPECT_EQ(Read(), 1);
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.ExtMode, 1);
    // X in mm takes the gear: 10 * 2 = 20 and 0.5 * 2 = 1. Y in degrees has gear 1 and gets 10 *
    // 360 = 3600, and Z in unit 9 keeps the controller's figure.
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalVel1, 20.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalVel2, 1.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[1].CalVel1, 3600.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[2].JoyVel, 20.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].JoyVel, 40.0);
}

TEST_F(ReadTable, MotorStepsStopAtTheFirstAxisWithoutReply) {
    // No reply ends this row, so Z and A are not asked for their steps. The next row starts with
    // all its axes again, as the question for the motor table of A shows.
    controller_.Silence("?motorsteps y");
    controller_.Reply("?motorsteps x", "400");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"MotorSteps Y:  Read Error"}));
    EXPECT_FALSE(controller_.Asked("?motorsteps z"));
    EXPECT_TRUE(controller_.Asked("?motortable a"));
    EXPECT_EQ(g_AxisParams[0].MotorSteps, 400);
}

TEST_F(ReadTable, MotorStepsTakeOnlyANumber) {
    // A reply that is no number fails its axis only, unlike a missing one: the row goes on to A.
    // The steps in the image stay at 200.
    controller_.Reply("?motorsteps x", "abc");
    controller_.Reply("?motortable y", "");
    // The number is rounded to a whole one, 399.6 to 400, and not cut off to 399.
    controller_.Reply("?motorsteps z", "399.6");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"MotorSteps X:  Wrong number of arguments",
                                                 "MotorTable Y:  Wrong number of arguments"}));
    EXPECT_EQ(g_AxisParams[0].MotorSteps, 200);
    EXPECT_EQ(g_AxisParams[2].MotorSteps, 400);
    EXPECT_TRUE(controller_.Asked("?motorsteps a"));
}

TEST_F(ReadTable, MotorPhasesForTheStageMemoryEditor) {
    // These rows are asked only while this flag is set; the fixture clears it after the test.
    g_ReadMotCP = 1;
    controller_.Reply("?motcp y", "1 2 3");
    controller_.Silence("?motcp z");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"motcp:  Wrong Number of Arguments", "MotCP:  No Reply"}));
    // X answers with the fake's own full list, so its values are stored although Y and Z fail.
    EXPECT_EQ(g_AxisParams[0].MotCP4, 4);
    EXPECT_EQ(g_AxisParams[0].MotCP5, 5.5);
}

// The soft rows take at least one number. One that does not come or holds none is asked
// for again; still none counts ("No Reply", "Insufficient Arguments"), unless the controller
// says it does not know the question ("?err" after it: unknown keyword), which is noted only.
TEST_F(ReadTable, SoftRowsCountWhatAControllerThatKnowsThemDidNotGive) {
    controller_.Reply("version", kU2);
    controller_.Reply("det", "48");
    controller_.Silence("?kp x");
    controller_.Reply("?ki y", "x");
    // The empty first reply leads to a second question, whose 0.75 is taken without a line in the
    // protocol.
    controller_.Reply("?kv x", std::vector<std::string>{"", "0.75"});
    // A soft row takes the first number it needs and lets the 7 behind it pass.
    controller_.Reply("?kilim z", "300 7");
    controller_.Silence("?encvel x");
    controller_.answerer = [this](const std::string& line) -> std::optional<std::string> {
        if (line != "?err") return std::nullopt;
        // The journal already ends with "?err" when this runs, so the question that the error
        // belongs to is the entry before it. Returning nothing for other lines leaves them to the
        // scripted replies.
        return *(controller_.journal.end() - 2) == "?encvel x" ? "4" : "0";
    };
    EXPECT_EQ(Read(0, 2), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Kp:  No Reply", "ki:  Insufficient Arguments",
                                                 "EncVel:  No Reply"}));
    // Three lines but two errors: the unknown encoder velocity is noted and not counted.
    EXPECT_EQ(Caption(), "Read Controller: 2 errors");
    EXPECT_EQ(g_AxisParams[0].CurKv, 0.75);
    EXPECT_EQ(g_AxisParams[2].CurKiLim, 300);
    // The known question is repeated once, the unknown one is not.
    EXPECT_EQ(controller_.Count("?kp x"), 2);
    EXPECT_EQ(controller_.Count("?encvel x"), 1);
}

TEST_F(ReadTable, AccelerationsTakeOnlyOneNumber) {
    controller_.Reply("?accel x 16", "x");
    // Other than in the soft rows, a second number is not ignored here but fails the reply.
    controller_.Reply("?stopaccel y 16", "1 2");
    controller_.Reply("?dim z", "3");
    controller_.Reply("?gear z 16", "2");
    controller_.Reply("?pitch z 16", "4");
    controller_.Reply("?accel z 16", "0.5");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Accel X:  Wrong number of arguments",
                                                 "StopAccel Y:  Wrong number of arguments"}));
    EXPECT_EQ(g_AxisParams[0].Accel, 0.1);
    EXPECT_EQ(g_AxisParams[1].StopAccel, 0.5);
    // 0.5 * 2 * 360000 / 4 = 90000 in degrees. Unit, gear and pitch of Z come from the same read.
    EXPECT_DOUBLE_EQ(g_AxisParams[2].Accel, 0.5 * (2.0 * 360000.0 / 4.0));
}

TEST_F(ReadTable, DriverGettersWriteTheRangeAndReportReadErrors) {
    // The getter fills four values, but only the axes of the range are checked and stored. The 0
    // for Y is refused as a motor current, like the -1 for Z as a velocity further down.
    controller_.Get("GetMotorCurrent").values = {1.5, 0.0, 2.5, 3.5};
    controller_.Get("GetReduction").values = {0.5, 0.29, 1, 0.07};
    controller_.Get("GetVel").values = {5, 6, -1, 8};
    controller_.Get("GetDelay").result = 4007;
    // This getter is called for one axis at a time, so its failure gives three lines, while the
    // one for the delay gives a single line.
    controller_.Get("GetLimitControl").result = 4008;
    EXPECT_EQ(Read(0, 2), 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"LimitControl X:  Read Error", "LimitControl Y:  Read Error",
                                        "LimitControl Z:  Read Error", "MotorCurrent Y:  Invalid Value",
                                        "GetVel Z:  Invalid Value", "Move Delay:  Read Error"}));
    EXPECT_EQ(g_AxisParams[0].MotorCurrent, 1.5);
    EXPECT_EQ(g_AxisParams[1].MotorCurrent, 1.0);
    // The fraction is stored times 100 and has to be rounded: 0.29 * 100 is slightly below 29 in a
    // double and would be cut to 28. A is outside the range and keeps its 100.
    EXPECT_EQ(g_AxisParams[1].CurrentReduction, 29);
    EXPECT_EQ(g_AxisParams[3].CurrentReduction, 100);
    EXPECT_EQ(g_AxisParams[2].Vel, 10.0);
}

TEST_F(ReadTable, JoystickChangeAxisFallsBackToX) {
    // Only X is set before the read. When the getter fails, the four records hold the same 1
    // afterwards, and the failure still counts.
    g_AxisParams[0].JoyChangeAxis = 1;
    controller_.Get("GetJoyChangeAxis").result = 4007;
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"JoyChangeAxis:  Read Error"}));
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.JoyChangeAxis, 1);
}

TEST_F(ReadTable, TheOlderFamilyGetsFixedEncoderValues) {
    controller_.Silence("version");
    controller_.Reply("ver", "VORIX 4.2");
    // Values unlike the fixed ones, so that it shows which records the read has overwritten.
    for (AxisParams& p : g_AxisParams) {
        p.SecVel = 55.0;
        p.ScanVel = 3.0;
        p.EncDir = 1;
    }
    Read(0, 1);
    EXPECT_EQ(g_AxisParams[0].SecVel, 10.0);
    EXPECT_EQ(g_AxisParams[1].ScanVel, 1.0);
    EXPECT_EQ(g_AxisParams[1].EncDir, 0);
    // The fixed encoder values go to the axes of the range only, so Z keeps its 55. The mode of
    // the input device is not bound to the range and reaches the four records.
    EXPECT_EQ(g_AxisParams[2].SecVel, 55.0);
    EXPECT_EQ(g_HdiSettings.ZwAxis, 'z');
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.HdiMode, 1);
}

// An encoder list must reach the last axis of the range: a shorter one, asked for again,
// fails the read as one that does not come. "?enctype" counts a controller that does not
// know it; a quiet list ("?encdir") leaves the read whole then.
TEST_F(ReadTable, EncoderListsShorterThanTheRangeFailTheRead) {
    // Two values are enough for a read of X and Y, but too few once the range ends at A.
    controller_.Reply("enctype", "1 1");
    controller_.Reply("?enctype 1", "3 4 5 6");
    controller_.Reply("encdir", "1 1 1 1");
    EXPECT_EQ(Read(0, 1), 1);
    EXPECT_EQ(g_AxisParams[1].EncType, 1);
    EXPECT_EQ(Read(0, 3), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"EncType:  Insufficient Arguments"}));
    EXPECT_EQ(g_AxisParams[3].EncType, 0);
    // The second encoder list goes to an array of its own and is read in full, although the first
    // list failed before it.
    EXPECT_EQ(g_AxisEncoderType[3], 6);
    EXPECT_EQ(g_AxisParams[3].EncDir, 1);
    // Once in the first read, twice in the second.
    EXPECT_EQ(std::count(controller_.journal.begin(), controller_.journal.end(), "?enctype"), 3);
    controller_.Silence("?enctype");
    controller_.Silence("?enctype 1");
    controller_.Silence("encdir");
    controller_.Reply("?err", "4");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"EncType:  No Reply", "EncType 1:  No Reply"}));
}

TEST_F(ReadTable, SecondaryVelocityInDegrees) {
    controller_.Reply("?dim y", "3");
    // Degrees turn the 2 revolutions into 2 * 360 = 720. Text that is no number and a missing
    // reply have different lines, and neither names the axis.
    controller_.Reply("?secvel y 9", "2");
    controller_.Reply("?secvel z 9", "fast");
    controller_.Silence("?secvel a 9");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(g_AxisParams[1].SecVel, 720.0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SecVel:  Read Error", "SecVel:  No Reply"}));
}

TEST_F(ReadTable, TargetWindowAtTheFinestResolutionThenBack) {
    // The target window is asked at resolution 6 and the controller's own one, here 5, is restored
    // after each axis. Y shows that this also happens when no reply comes; otherwise the
    // controller would stay at 6.
    controller_.Reply("resolution", "5");
    controller_.Silence("?twi y");
    controller_.Reply("?twi x", "0.000123");
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(g_AxisParams[0].TargetWindow, 0.000123);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"TargetWindow Y:  Read Error"}));
    const auto from = JournalFrom("!resolution6");
    // Has to stop the test, because the lines below step six entries ahead and would run past the
    // end of a shorter journal.
    ASSERT_GE(from.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(from.begin(), from.begin() + 6),
              (std::vector<std::string>{"!resolution6", "?twi x", "!resolution5", "!resolution6", "?twi y",
                                        "!resolution5"}));
}

TEST_F(ReadTable, EncoderPeriodKeepsFifteenDigits) {
    // Fifteen significant digits end at ...012345, and the 6 behind them rounds the last one up to
    // 6.
    controller_.Reply("?encperiod x 16", "0.1234567890123456789");
    controller_.Reply("?encperiod y 16", "");
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(g_AxisParams[0].EncoderPeriod, 0.123456789012346);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"EncPeriod:  Insufficient Arguments"}));
}

// The closed loop's delay is asked as a soft row, with its own text for a reply that does
// not fit.
TEST_F(ReadTable, ClosedLoopDelayTheControllerDoesNotKnowIsNoFailure) {
    controller_.Silence("?ctrd x");
    controller_.Reply("?ctrd y", "a");
    controller_.Reply("?ctrff z", "3 4");
    controller_.answerer = [this](const std::string& line) -> std::optional<std::string> {
        if (line != "?err") return std::nullopt;
        // Only the silent question of X is reported as unknown. The reply of Y is no number and
        // counts, so there are two lines and one error.
        return *(controller_.journal.end() - 2) == "?ctrd x" ? "4" : "0";
    };
    EXPECT_EQ(Read(0, 2), 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"TwDelay:  No Reply", "TwDelay:  Wrong number of arguments"}));
    EXPECT_EQ(Caption(), "Read Controller: 1 error");
    // The second number of the reply is the second factor.
    EXPECT_EQ(g_AxisParams[2].ControllerFactor2, 4.0);
}

TEST_F(ReadTable, InputDeviceRows) {
    // Characters 1 and 2 set bits 1 and 2, which makes 0x6. The mode is written to the four
    // records, although the range ends at Y.
    controller_.Reply("hdimode", "0110000000000000");
    // The questions count the keys from 1 and the arrays from 0, so key 2 is entry 1. A key needs
    // a function and a parameter, which is why the single 7 for key 3 fails.
    controller_.Reply("?keyfunc 2", "7 3");
    controller_.Reply("?keyfunc 3", "7");
    controller_.Reply("keyfunctext", std::string(70, 'k'));
    controller_.Reply("zwtravel", "0.5 0.05 2");
    controller_.Reply("zwaxis", "y");
    controller_.Get("GetKDWJoyspeed").values = {3, 4, 5, 6};
    controller_.Reply("configaxsel", "5 1");
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"KeyFunc:  Wrong number of arguments"}));
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.HdiMode, 0x6);
    EXPECT_EQ(g_HdiSettings.KeyFunc[1], 7);
    EXPECT_EQ(g_HdiSettings.KeyFuncParam[1], 3);
    // A longer text is cut to 63 characters without an error.
    EXPECT_EQ(g_HdiSettings.KeyFuncText.str(), std::string(63, 'k'));
    EXPECT_EQ(g_HdiSettings.ZwTravel3, 2.0);
    EXPECT_EQ(g_HdiSettings.ZwAxis, 'y');
    EXPECT_EQ(g_HdiSettings.JoySpeed[2], 5.0);
    // The driver's speeds fill the first three entries whatever the range is; the fourth keeps its
    // 10. A failing getter is therefore noted three times below.
    EXPECT_EQ(g_HdiSettings.JoySpeed[3], 10.0);
    EXPECT_EQ(g_AxisParams[1].AxisSelect, 5);
    // The axis selection does follow the range, so Z is left at 0.
    EXPECT_EQ(g_AxisParams[2].AxisSelect, 0);

    // Eight characters are too short for the mode, which is now refused. Key 3 gets its second
    // number, so its line disappears.
    controller_.Reply("hdimode", "01100000");
    controller_.Get("GetKDWJoyspeed").result = 4007;
    controller_.Reply("?keyfunc 3", "7 1");
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"KDWJoyspeed:  Read Error", "KDWJoyspeed:  Read Error",
                                                 "KDWJoyspeed:  Read Error", "HdiMode:  Read Error"}));
}

TEST_F(ReadTable, AnalogInputTypesByCharacter) {
    // Character i belongs to entry i. The letter in the middle is noted as out of range, but the
    // reply is not dropped as a whole: the entries before and behind it hold their own characters.
    controller_.Reply("adigintyp", "10a01");
    controller_.Reply("adigoutpreset", "0101");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ADigInTyp:  Number out of range"}));
    EXPECT_EQ(g_CtrlParams.ADigInTyp[1], 0);
    EXPECT_EQ(g_CtrlParams.ADigInTyp[2], 1);
    EXPECT_EQ(g_CtrlParams.ADigInTyp[3], 0);
    EXPECT_EQ(g_CtrlParams.ADigOutPreset[1], 1);
}

TEST_F(ReadTable, CompatibleConfigurationsHaveFourAnalogInputs) {
    controller_.Reply("version", kRuba3);
    // On this model the reply switches the analog rows to four inputs, so it has to be known
    // before they are asked.
    controller_.Reply("configcompat", "1");
    controller_.Reply("det", "32");
    controller_.Reply("adiginfunc", "1 2 3 4");
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(g_ConfigCompat, 1);
    // The fake's usual reply to this question does not fit four inputs and is refused as a whole.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ADigInTyp:  Wrong number of arguments"}));
    EXPECT_EQ(g_CtrlParams.ADigInFunc[3], 4);
    // Four functions are a full list here, and the fifth entry is left alone.
    EXPECT_EQ(g_CtrlParams.ADigInFunc[4], 0);

    controller_.Reply("adigintyp", "0110");
    EXPECT_EQ(Read(0, 1), 1);
    EXPECT_EQ(g_CtrlParams.ADigInTyp[0], 0);
    // The pattern has no character for the fifth input, so that entry keeps its value.
    EXPECT_EQ(g_CtrlParams.ADigInTyp[4], 1);
}

TEST_F(ReadTable, AnalogOutputParametersComeOnTwoLines) {
    controller_.Reply("?anaout p 0", "1.5");
    controller_.Reply("?anaout p 1", "2.5");
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(g_CtrlParams.AnaOutP0, 1.5);
    EXPECT_EQ(g_CtrlParams.AnaOutP1, 2.5);
    EXPECT_TRUE(controller_.Asked("?anaout p 1"));
    // The two parameters are separate questions, so a bad reply to one names its own line and
    // leaves the other row without an error.
    controller_.Reply("?anaout p 1", "-");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AnaOut P 1:  Wrong number of arguments"}));
    // The bare key silences the two parameter questions as well as the one for the outputs, in
    // spite of the replies set for them above. Hence three lines.
    controller_.Silence("anaout");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AnaOut P 0:  No Reply", "AnaOut P 1:  No Reply",
                                                 "AnaOut:  No Reply"}));
}

TEST_F(ReadTable, IoCardsWantTheirLengthOfBits) {
    // The two high bits report the I/O cards, without which their rows are not asked; 64 keeps the
    // four axes.
    controller_.Reply("det", std::to_string(64 | 0x10000 | 0x20000));
    controller_.Reply("digintyp", "0101");
    // Character i is bit i, so the ones at 0, 1, 2 and 23 give 0x7 + 0x800000.
    controller_.Reply("diginpol", "111000000000000000000001");
    controller_.Silence("edigout");
    // Blanks behind the bits do not count towards the length. Characters 10 and 11 give 0x400 +
    // 0x800 = 0xC00.
    controller_.Reply("edigintyp", "000000000011  ");
    // A number behind the bits is no reply of the pattern.
    controller_.Reply("edigoutpreset", "00000001 7");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"DigInTyp:  Read Error", "EDigOutPreset:  Read Error",
                                                 "EDigOut:  No Reply"}));
    EXPECT_EQ(g_IoCardParams[0].InPol, 0x800007);
    EXPECT_EQ(g_IoCardParams[1].Typ, 0xC00);
}

TEST_F(ReadTable, MaximumCurrentOutOfRangeIsMarked) {
    controller_.Reply("?maxcur x", "12.5");
    controller_.Reply("?maxcur y", "2.5");
    EXPECT_EQ(Read(0, 1), 0);
    // Unlike the other refused values, this one does not leave the old figure in the image: -1
    // marks the current as not valid.
    EXPECT_EQ(g_AxisParams[0].MaxCur, -1.0);
    EXPECT_EQ(g_AxisParams[1].MaxCur, 2.5);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"MaxCur X:  Invalid Value"}));
}

TEST_F(ReadTable, AnalogAndDigitalOutputs) {
    controller_.Reply("anaout", "1.5 2.5 3.5");
    controller_.Reply("adigout", "1011");
    EXPECT_EQ(Read(), 1);
    // The outputs count from 0, so the second number belongs to AnaOutVal1.
    EXPECT_EQ(g_IoMonitorSettings.AnaOutVal1, 2.5);
    // Characters 0, 2 and 3 are set, which makes 1 + 4 + 8 = 13.
    EXPECT_EQ(g_IoMonitorSettings.AdigOutVal, 1 + 4 + 8);
    controller_.Reply("anaout", "1.5");
    // One character too many is refused like a number too few; the pattern is not cut to its first
    // four.
    controller_.Reply("adigout", "10110");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AnaOut:  Wrong number of arguments",
                                                 "AdigOut:  Wrong number of arguments"}));
}

}  // namespace
