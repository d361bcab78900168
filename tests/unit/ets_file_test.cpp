// The .ets file of one stage-memory slot: a file of the Windows program read and
// written again byte for byte, the writer's rules, the reader's edge cases, and the
// two file dialogs.
#include "files/ets_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/ets_image.h"
#include "platform/ui/prompter.h"
#include "unit/ini_test_support.h"

namespace {

using ini_test::Bytes;
namespace fs = std::filesystem;

fs::path EtsFixture(const std::string& name) {
    return fs::path(KELVANE_FIXTURES_DIR) / "ets" / name;
}

class EtsFileTest : public ini_test::IniTest {
  protected:
    void SetUp() override {
        IniTest::SetUp();
        g_IniHooks.firmwareVersion = [] { return 1.85; };
        g_IniHooks.etsWheelData = [] { return true; };
        g_ReadBacklashAngleCorr = 1;
        WriteUserData = 0;
    }
    void TearDown() override {
        g_ReadBacklashAngleCorr = 0;
        WriteUserData = 0;
        InitEtsImageDefaults();
        IniTest::TearDown();
    }

    // Reads the text (LF or CR LF lines) as a file into slot 1.
    int Read(const std::string& text) { return ReadEtsFile(File("t.ets", text).string(), 1); }
    // The reader's line rules on a piece of a file: what it made of the lines goes into slot 1
    // (reset first), whole or not; 1 when it met a known section.
    static int ReadLines(const std::string& text) {
        const EtsReading reading = ReadEtsText(text, 1);
        reading.records.StoreIn(1);
        return reading.sections > 0 ? 1 : 0;
    }
};

// The records of slot 1, which the reader tests fill.
EtsAxisData& Axis(int axis) {
    return g_EtsImage.Axis[1][axis];
}

TEST_F(EtsFileTest, AFileOfTheWindowsProgramIsWrittenAgainByteForByte) {
    const fs::path fixture = EtsFixture("stage.ets");
    ASSERT_EQ(ReadEtsFile(fixture.string(), 2), 1);
    const EtsSlotHeader& header = g_EtsImage.Header[2];
    // The serial number of the slot never comes from a file.
    EXPECT_EQ(header.StageSN, "--------");
    EXPECT_EQ(header.PartName, "Tisch \u00b5 130x85");
    EXPECT_EQ(header.PartNo, "00-24-579-0000");
    EXPECT_EQ(WriteUserData, 1);
    const EtsAxisData& x = g_EtsImage.Axis[2][0];
    EXPECT_EQ(x.AssignWord(), 0x13fffu);
    EXPECT_EQ(x.MotorSteps, 400u);
    EXPECT_EQ(x.EncType, 1);
    EXPECT_EQ(x.CalibOffset, -0.125);
    EXPECT_EQ(x.CalLrnPos1, -56);
    EXPECT_EQ(x.StopDist, 0.0005);
    EXPECT_EQ(g_EtsImage.Axis[2][1].AssignBitsAux, 5u);
    EXPECT_EQ(g_EtsImage.Axis[2][1].EncType, 2);
    EXPECT_EQ(g_EtsImage.Axis[2][1].SsiShift, 3);
    EXPECT_EQ(g_EtsImage.Descriptor[2][0].JoyVel, 12.5);
    EXPECT_EQ(g_EtsImage.Descriptor[2][0].CtrD2, 75);
    EXPECT_EQ(g_EtsImage.OptionUse[2].UseY, 1);
    EXPECT_EQ(g_EtsImage.OptionUse[2].UseZ, 0);
    EXPECT_EQ(g_EtsImage.Brake[2].BrakeDelay, 250);
    EXPECT_EQ(g_EtsImage.Brake[2].Vbrake2, 12.5);
    const EtsWheelData& wheel = g_EtsImage.Wheel[2];
    EXPECT_EQ(wheel.WheelAxis, 3);
    EXPECT_EQ(wheel.WheelFlags, kWheelDir | kWheelRefBits[1] | kWheelInstantCL);
    EXPECT_EQ(wheel.WheelPosCorr[2], -0.02);
    EXPECT_EQ(header.ExtParStructFlags[0], 1);
    EXPECT_EQ(g_EtsImage.Piezo[2].PiezoDataX[1], 0x2000u);
    EXPECT_EQ(g_EtsImage.Piezo[2].PiezoDataY[15], 0xabcdef01u);

    g_EtsImage.Header[2].StageSN = "240312010";
    const fs::path out = dir_ / "again.ets";
    ASSERT_TRUE(WriteEtsFile(out.string(), 2));
    EXPECT_EQ(Bytes(out), Bytes(fixture));
}

TEST_F(EtsFileTest, TheWriterLeavesOutWhatTheSlotDoesNotHold) {
    g_IniHooks.etsWheelData = [] { return false; };
    const std::string text = EtsFileText(0);
    // "--------" is no serial number.
    EXPECT_EQ(
        text.rfind("FileVersion=2.24\n\n[ETS]\nPartName=\nPartNo=\n\nWriteUserData=0\n\nCurrentAxis=X\n", 0),
        0u);
    EXPECT_NE(text.find("\nEncRes=78.125\nEncForm=24\n"), std::string::npos);
    EXPECT_NE(text.find("\n[ETS_OPTION1]\nUse=0\nUseX=0\nUseY=0\nUseZ=0\n\n[ETS_BRAKE]\nAssignBrake=0\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nVbrake2=24\n\n[ETS_XY_PIEZO]\nAssignPiezoData=0\nPiezoDataX1=0xffffffff\n"),
              std::string::npos);
    EXPECT_EQ(text.find("[ETS_WHEEL]"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 24), "PiezoDataY16=0xffffffff\n");
    EXPECT_EQ(EtsFileText(4), "");
    EXPECT_FALSE(WriteEtsFile((dir_ / "x.ets").string(), -1));
}

TEST_F(EtsFileTest, TheBacklashBitMovesUpOnlyWithFirmwareAbove1402) {
    const struct {
        double firmware;
        std::uint32_t written;
    } cases[] = {{1.402, 0x8001}, {1.403, 0x10001}};
    for (const auto& c : cases) {
        g_IniHooks.firmwareVersion = [&] { return c.firmware; };
        g_EtsImage.Axis[0][2].SetAssignWord(0x8001);
        const std::string text = EtsFileText(0);
        EXPECT_EQ(g_EtsImage.Axis[0][2].AssignWord(), c.written) << c.firmware;
        const std::string expected = c.written == 0x8001 ? "AssignBits=0x8001\nAssignBitsExt=0x0000\n"
                                                         : "AssignBits=0x0001\nAssignBitsExt=0x0001\n";
        EXPECT_NE(text.find("CurrentAxis=Z\nApply=0\n" + expected), std::string::npos) << c.firmware;
    }
}

TEST_F(EtsFileTest, TheReaderTakesTheLinesAsTheWindowsProgramDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void()> check;
    };
    const std::string x = "[ETS]\nCurrentAxis=X\n";
    const std::string longName(70, 'N');
    const Case cases[] = {
        {"lower-case axis", "[ETS]\nCurrentAxis=x\nMotorSteps=777\nCurrentAxis=Y\nMotorSteps=555\n",
         [] {
             EXPECT_EQ(Axis(0).MotorSteps, 200u);
             EXPECT_EQ(Axis(1).MotorSteps, 555u);
         }},
        {"blank before the equals sign", "[ETS]\nPartName =Foo\n",
         [] { EXPECT_EQ(g_EtsImage.Header[1].PartName, "Old"); }},
        {"[ cuts a value", "[ETS]\nPartName=XY[1]\n", [] { EXPECT_EQ(g_EtsImage.Header[1].PartName, "XY"); }},
        {"[ in a key ends the section", x + "[OTHER]\nMotorSteps=777\n",
         [] { EXPECT_EQ(Axis(0).MotorSteps, 200u); }},
        {"70-character name", "[ETS]\nPartName=" + longName + "\n",
         [&] { EXPECT_EQ(g_EtsImage.Header[1].PartName, longName.substr(0, 27)); }},
        // One line however long: its value is read whole (a text then cut to its field).
        {"a line longer than 127 characters", x + "PartNo=" + std::string(120, 'A') + "MotorSteps=777\r\n",
         [] {
             EXPECT_EQ(g_EtsImage.Header[1].PartNo, std::string(23, 'A'));
             EXPECT_EQ(Axis(0).MotorSteps, 200u);
         }},
        {"AssignBitsExt before AssignBits", x + "AssignBitsExt=0x0004\nAssignBits=0x0003\nMotorSteps=1\n",
         [] { EXPECT_EQ(Axis(0).AssignWord(), 3u); }},
        {"bit 15 with the backlash option", x + "AssignBits=0x8000\nAssignBitsExt=0x0002\nMotorSteps=200\n",
         [] { EXPECT_EQ(Axis(0).AssignWord(), 0x30000u); }},
        {"EncTTL as the older form",
         x + "EncType=3\nEncTTL=0\nCurrentAxis=Y\nEncType=1\nEncTTL=0\nCurrentAxis=Z\nEncTTL=1\n",
         [] {
             EXPECT_EQ(Axis(0).EncType, 3);
             EXPECT_EQ(Axis(1).EncType, 0);
             EXPECT_EQ(Axis(2).EncType, 1);
         }},
        // The command carries motor steps as a signed number: a value beyond it is none.
        {"comma as decimal point, a command's range", x + "PitchDefault=2,5\nMotorSteps=3000000000\nApply=\n",
         [] {
             EXPECT_EQ(Axis(0).PitchDefault, 2.5);
             EXPECT_EQ(Axis(0).MotorSteps, 200u);
         }},
        {"Use, and UseX without its block", "[ETS_OPTION1]\nUseZ=1\nUse=1\nCurrentAxis=A\nVel1=7\n",
         [] {
             const EtsOptionUse& use = g_EtsImage.OptionUse[1];
             EXPECT_EQ(use.UseX + use.UseY + use.UseZ, 2);
             EXPECT_EQ(g_EtsImage.Descriptor[1][0].Vel1, 10.0);
             EXPECT_EQ(g_EtsImage.Descriptor[1][3].Vel1, 7.0);
         }},
        // A value beyond a narrow field is no value of it: the field keeps its default.
        {"narrow fields take the numbers they hold",
         "[ETS_BRAKE]\nAssignBrake=257\nBrakeDelay=65537\n[ETS_WHEEL]\nWheelAxis=-1\nWheelNumPos=300\n",
         [] {
             EXPECT_EQ(g_EtsImage.Brake[1].AssignBrake, 0);
             EXPECT_EQ(g_EtsImage.Brake[1].BrakeDelay, EtsBrakeData{}.BrakeDelay);
             EXPECT_EQ(g_EtsImage.Wheel[1].WheelAxis, 0);
             EXPECT_EQ(g_EtsImage.Wheel[1].WheelNumPos, 0);
         }},
        {"one reference mode",
         "[ETS_WHEEL]\nWheelDir=1\nWheelRef=2\nWheelRef=4\nWheelRef=0\nWheelAccelFunc=1\n",
         [] { EXPECT_EQ(g_EtsImage.Wheel[1].WheelFlags, kWheelDir | kWheelAccelFunc); }},
        {"piezo keys", "[ETS_XY_PIEZO]\nPiezoDataX01=0x5\nPiezoDataX2=0000beef\nPiezoDataY16=fffffffe\n",
         [] {
             EXPECT_EQ(g_EtsImage.Piezo[1].PiezoDataX[0], kPiezoUnset);
             EXPECT_EQ(g_EtsImage.Piezo[1].PiezoDataX[1], 0xbeefu);
             EXPECT_EQ(g_EtsImage.Piezo[1].PiezoDataY[15], 0xfffffffeu);
         }},
        {"no wheel section", "[ETS]\r\nPartNo=7\r\n",
         [] {
             EXPECT_EQ(g_EtsImage.Wheel[1].WheelNumPos, 0);
             EXPECT_EQ(g_EtsImage.TempComp[1][2].EtsTempCo, 4.5);
             EXPECT_EQ(g_EtsImage.Header[1].PartNo, "7");
         }},
    };
    for (const Case& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Header[1].PartName = "Old";
        g_EtsImage.Wheel[1].WheelNumPos = 9;
        g_EtsImage.TempComp[1][2].EtsTempCo = 4.5;
        EXPECT_EQ(ReadLines(c.text), 1) << c.name;
        c.check();
    }
    g_ReadBacklashAngleCorr = 0;
    ReadLines(x + "AssignBits=0x8000\nMotorSteps=200\n");
    EXPECT_EQ(Axis(0).AssignWord(), 0u);
}

TEST_F(EtsFileTest, AFileWithoutAStageMemorySectionLeavesTheSlotAlone) {
    g_EtsImage.Axis[1][0].MotorSteps = 1234;
    g_EtsImage.OptionUse[1].UseX = 1;
    g_EtsImage.Piezo[1].PiezoDataX[0] = 7;
    WriteUserData = 1;
    EXPECT_EQ(Read("[Common]\nWriteUserData=0\n[ETS\nCurrentAxis=X\nMotorSteps=1\n"), 0);
    EXPECT_EQ(ReadEtsFile((dir_ / "missing.ets").string(), 1), 0);
    EXPECT_EQ(ReadEtsFile(dir_.string(), 1), 0);
    EXPECT_EQ(Read("FileVersion=2.24\n"), 0);
    EXPECT_EQ(g_EtsImage.Axis[1][0].MotorSteps, 1234u);
    EXPECT_EQ(WriteUserData, 1);
    EXPECT_EQ(ReadEtsFile(EtsFixture("stage.ets").string(), 7), 0);
}

// A file cut short would program what it lacks as defaults (axes unassigned, the brake and
// the descriptors of the stage memory overwritten): it is refused, the refusal names what is
// missing, and the slot keeps what it held.
TEST_F(EtsFileTest, AFileCutShortLeavesTheSlotAlone) {
    const std::string whole = Bytes(EtsFixture("stage.ets"));
    const std::size_t option = whole.find("[ETS_OPTION1]");
    const std::size_t brake = whole.find("[ETS_BRAKE]");
    ASSERT_NE(option, std::string::npos);
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"before the first axis", whole.substr(0, whole.find("CurrentAxis=X")),
         "The section [ETS] lacks CurrentAxis=X."},
        {"inside the Y block", whole.substr(0, whole.find("VelMax", whole.find("CurrentAxis=Y"))),
         "The section [ETS] Y lacks VelMax."},
        {"inside the A block, mid-line", whole.substr(0, option - 12),
         "Line 260, \"St\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line end after "
         "it is enough."},
        {"the Z block left out",
         whole.substr(0, whole.find("CurrentAxis=Z")) + whole.substr(whole.find("CurrentAxis=A")),
         "The section [ETS] lacks CurrentAxis=Z."},
        {"after the axis blocks", whole.substr(0, option + 15), "The section [ETS_OPTION1] lacks Use."},
        {"inside a descriptor block", whole.substr(0, whole.find("JoyVel", option)),
         "The section [ETS_OPTION1] X lacks JoyVel."},
        {"inside the brake block", whole.substr(0, whole.find("Vbrake2", brake)),
         "The section [ETS_BRAKE] lacks Vbrake2."},
        {"before the wheel section", whole.substr(0, whole.find("[ETS_WHEEL]")),
         "The section [ETS_XY_PIEZO] is missing."},
        {"inside the piezo block", whole.substr(0, whole.find("PiezoDataY16")),
         "The section [ETS_XY_PIEZO] lacks PiezoDataY16."},
    };
    for (const auto& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Axis[1][3].MotorSteps = 1234;
        g_EtsImage.Axis[1][3].Apply = 1;
        g_EtsImage.Brake[1].BrakeDelay = 250;
        FileRefusal refusal;
        EXPECT_EQ(ReadEtsFile(File("t.ets", c.text).string(), 1, &refusal), 0) << c.name;
        EXPECT_EQ(FileRefusalReason(refusal), c.reason) << c.name;
        EXPECT_EQ(g_EtsImage.Axis[1][3].MotorSteps, 1234u) << c.name;
        EXPECT_EQ(g_EtsImage.Axis[1][3].Apply, 1) << c.name;
        EXPECT_EQ(g_EtsImage.Brake[1].BrakeDelay, 250) << c.name;
    }
    // A carriage return ends the last line as well as a line feed does.
    EXPECT_EQ(Read(whole.substr(0, whole.size() - 1)), 1);
    // A file without the wheel section, as a controller without wheel data writes it, is whole.
    const std::size_t wheel = whole.find("[ETS_WHEEL]");
    const std::size_t piezo = whole.find("[ETS_XY_PIEZO]");
    EXPECT_EQ(Read(whole.substr(0, wheel) + whole.substr(piezo)), 1);
}

// The writer writes a descriptor block for every axis [ETS_OPTION1] uses, and every section's
// keys under its header: a file without one of those blocks, or without a header, would
// program the defaults of what it lacks (a joystick velocity of 20 instead of 12.5). It is
// refused, and the slot keeps what it held; without the axis in use the block is not needed.
TEST_F(EtsFileTest, ADescriptorBlockOfAnAxisInUseOrASectionHeaderLeftOutIsRefused) {
    const std::string whole = Bytes(EtsFixture("stage.ets"));
    const std::size_t option = whole.find("[ETS_OPTION1]");
    const std::size_t blockY = whole.find("CurrentAxis=Y", option);
    const std::size_t brake = whole.find("[ETS_BRAKE]");
    const std::string withoutY = whole.substr(0, blockY) + whole.substr(brake);
    std::string unusedY = withoutY;
    unusedY.replace(unusedY.find("UseY=1", option), 6, "UseY=0");
    const std::string header = "[ETS_WHEEL]\r\n";
    const std::size_t wheel = whole.find(header);
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"the Y block of a Y in use", withoutY, "The section [ETS_OPTION1] lacks CurrentAxis=Y."},
        {"the Y block of a Y not in use", unusedY, ""},
        {"the wheel's header", whole.substr(0, wheel) + whole.substr(wheel + header.size()),
         "The section [ETS_WHEEL] is missing."},
    };
    for (const auto& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Descriptor[1][1].JoyVel = 3.5;
        FileRefusal refusal;
        const int read = ReadEtsFile(File("t.ets", c.text).string(), 1, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason) << c.name;
        EXPECT_EQ(read, *c.reason == '\0' ? 1 : 0) << c.name;
        if (*c.reason != '\0') {
            EXPECT_EQ(g_EtsImage.Descriptor[1][1].JoyVel, 3.5) << c.name;
        }
    }
}

// The wheel's header damaged while its keys stay: the reader of the Windows program skips
// keys under a header it does not know, the wheel would be taken as not assigned, and its store
// would erase the stage memory's wheel data. Refused, naming the line; a comment holding "["
// inside an axis block likewise, rather than naming the keys of the block it cut off.
TEST_F(EtsFileTest, AKeyBehindALineThatNamesNoSectionIsRefusedNamingThatLine) {
    const std::string whole = Bytes(EtsFixture("stage.ets"));
    const std::size_t wheel = whole.find("[ETS_WHEEL]\r\n");
    const std::string line =
        std::to_string(std::count(whole.begin(), whole.begin() + static_cast<long>(wheel), '\n') + 1);
    const auto headed = [&](const std::string& header) {
        return whole.substr(0, wheel) + header + whole.substr(wheel + 11);
    };
    const std::size_t steps = whole.find("\r\n", whole.find("MotorSteps=", whole.find("CurrentAxis=X"))) + 2;
    const std::string stepsLine =
        std::to_string(std::count(whole.begin(), whole.begin() + static_cast<long>(steps), '\n') + 1);
    const std::string noSection =
        "\", holds \"[\" and is therefore read as a section header, but names no section "
        "of the file: ";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {headed("[ETS_WHEEl]"),
         "Line " + line +
             ", \"[ETS_WHEEl]\", writes the section [ETS_WHEEL] in other letter "
             "case: section names are told apart by their case, so its keys would not be read."},
        {headed("[ETS_WH EEL]"), "Line " + line + ", \"[ETS_WH EEL]" + noSection +
                                     "AssignWheel and the other keys after it would not be read."},
        {headed("[ETS_WHEEL"), "Line " + line + ", \"[ETS_WHEEL" + noSection +
                                   "AssignWheel and the other keys after it would not be read."},
        {whole.substr(0, steps) + "; see [notes]\r\n" + whole.substr(steps),
         "Line " + stepsLine + ", \"; see [notes]" + noSection +
             "MotorTable and the other keys after it would not be read."},
    };
    for (const auto& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Wheel[1].AssignWheel = 1;
        g_EtsImage.Wheel[1].WheelNumPos = 9;
        FileRefusal refusal;
        EXPECT_EQ(ReadEtsFile(File("t.ets", c.text).string(), 1, &refusal), 0) << c.reason;
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(g_EtsImage.Wheel[1].AssignWheel, 1);
        EXPECT_EQ(g_EtsImage.Wheel[1].WheelNumPos, 9);
    }
}

// A value that is no number of its field would be programmed as 0 or cut to the field's
// bits: the file is refused, the refusal names the first such value, and the slot keeps what
// it held.
TEST_F(EtsFileTest, AValueThatIsNoNumberOfItsFieldIsRefused) {
    const std::string whole = Bytes(EtsFixture("stage.ets"));
    // The fixture's line "key=value" of the first key after from, replaced by "key=bad".
    const auto with = [&whole](const char* from, const std::string& key, const std::string& bad) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(from)) + 1;
        const std::size_t end = whole.find('\r', at);
        return whole.substr(0, at) + key + "=" + bad + whole.substr(end);
    };
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {with("CurrentAxis=Y", "VelMax", "abc"), "The value of [ETS] Y VelMax, \"abc\", is not a number."},
        {with("CurrentAxis=X", "MotorSteps", "-5"),
         "The value of [ETS] X MotorSteps, \"-5\", lies outside 0 to 2147483647."},
        {with("CurrentAxis=X", "MotorTable", "99999999999999999999"),
         "The value of [ETS] X MotorTable, \"99999999999999999999\", lies outside -2147483648 to "
         "2147483647."},
        {with("CurrentAxis=X", "BackLash", "1e999"),
         "The value of [ETS] X BackLash, \"1e999\", is too large."},
        {with("CurrentAxis=X", "AssignBitsAux", "0x10000"),
         "The value of [ETS] X AssignBitsAux, \"0x10000\", lies outside 0x0 to 0xffff."},
        {with("CurrentAxis=X", "AssignBits", "0x3fffzz"),
         "The value of [ETS] X AssignBits, \"0x3fffzz\", is not a number."},
        {with("[ETS_OPTION1]", "JoyVel", "7 mm/s"),
         "The value of [ETS_OPTION1] X JoyVel, \"7 mm/s\", is not a number."},
        {with("[ETS_OPTION1]", "UseZ", "no"), "The value of [ETS_OPTION1] UseZ, \"no\", is not a number."},
        {with("[ETS_BRAKE]", "BrakeDelay", "65536"),
         "The value of [ETS_BRAKE] BrakeDelay, \"65536\", lies outside 0 to 65535."},
        {with("[ETS_WHEEL]", "WheelRef", "two"),
         "The value of [ETS_WHEEL] WheelRef, \"two\", is not a number."},
        {with("[ETS_XY_PIEZO]", "PiezoDataX2", "0x1ffffffff"),
         "The value of [ETS_XY_PIEZO] PiezoDataX2, \"0x1ffffffff\", lies outside 0x0 to 0xffffffff."},
        // An empty value is no number: the field would keep its default.
        {with("CurrentAxis=X", "VelMax", ""), "The value of [ETS] X VelMax, \"\", is not a number."},
        // Velocities are 0 or more; a real the command sends with three decimals keeps twelve
        // digits before the point, one sent with six ("%lf") nine.
        {with("CurrentAxis=Y", "VelMax", "-5"),
         "The value of [ETS] Y VelMax, \"-5\", lies outside 0 to 999999999999."},
        {with("CurrentAxis=Y", "VelMax", "1e20"),
         "The value of [ETS] Y VelMax, \"1e20\", lies outside 0 to 999999999999."},
        {with("[ETS_OPTION1]", "JoyVel", "1e20"),
         "The value of [ETS_OPTION1] X JoyVel, \"1e20\", lies outside 0 to 999999999."},
        {with("CurrentAxis=X", "CurMax", "12"), "The value of [ETS] X CurMax, \"12\", lies outside 0 to 10."},
        {with("CurrentAxis=X", "EncType", "7"), "The value of [ETS] X EncType, \"7\", lies outside 0 to 6."},
        {with("CurrentAxis=X", "Sw0Type", "2"), "The value of [ETS] X Sw0Type, \"2\", lies outside 0 to 1."},
        // The five pitch-compensation values share one command of at most 63 characters.
        {with("CurrentAxis=X", "PitchComp_Lin", "100000"),
         "The value of [ETS] X PitchComp_Lin, \"100000\", lies outside -99999 to 99999."},
        {with("[ETS_WHEEL]", "WheelAxis", "5"),
         "The value of [ETS_WHEEL] WheelAxis, \"5\", lies outside 0 to 4."},
        // A key every writer writes for each axis, left out of one.
        {whole.substr(0, whole.find("VelMax", whole.find("CurrentAxis=Y"))) +
             whole.substr(whole.find("AccelMax", whole.find("CurrentAxis=Y"))),
         "The section [ETS] Y lacks VelMax."},
    };
    for (const auto& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Axis[1][1].VelMax = 12.0;
        g_EtsImage.Brake[1].BrakeDelay = 250;
        FileRefusal refusal;
        EXPECT_EQ(ReadEtsFile(File("t.ets", c.text).string(), 1, &refusal), 0) << c.reason;
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(g_EtsImage.Axis[1][1].VelMax, 12.0) << c.reason;
        EXPECT_EQ(g_EtsImage.Brake[1].BrakeDelay, 250) << c.reason;
    }
}

TEST_F(EtsFileTest, TheDialogsAddTheExtensionAndReportAFileThatCannotBeSaved) {
    ui::prompter().scriptFile((dir_ / "saved").string());
    EXPECT_EQ(SaveEtsFileDialog(0), 1);
    EXPECT_TRUE(fs::exists(dir_ / "saved.ets"));
    const ui::FileRequest& save = ui::prompter().fileDialogs().back();
    EXPECT_TRUE(save.save);
    EXPECT_TRUE(save.promptOverwrite);
    EXPECT_EQ(save.title, "Save ETS Setup File");
    EXPECT_EQ(save.filter, "ETS files (*.ets) |*.ets|All files (*.*) |*.*||");
    EXPECT_EQ(save.defaultExt, "");

    // A write-protected file keeps its content; the box names the reason.
    const fs::path locked = File("locked.ets", "old");
    ::chmod(locked.c_str(), 0444);
    ui::prompter().scriptFile(locked.string());
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(SaveEtsFileDialog(0), 0);
    EXPECT_EQ(Bytes(locked), "old");
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].caption, "ERROR");
    EXPECT_EQ(ui::prompter().messages()[0].text, "Error: the file could not be saved!\n\nAccess denied.");
    EXPECT_EQ(ui::prompter().messages()[0].icon, ui::Icon::Error);

    ui::prompter().scriptFile(std::nullopt);
    EXPECT_EQ(SaveEtsFileDialog(0), 1);

    g_EtsImage.Axis[3][1].MotorSteps = 999;
    ui::prompter().scriptFile((dir_ / "saved").string());
    EXPECT_EQ(OpenEtsFileDialog(3), 1);
    EXPECT_EQ(g_EtsImage.Axis[3][1].MotorSteps, 200u);
    const ui::FileRequest& open = ui::prompter().fileDialogs().back();
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.title, "Open ETS Setup File");
    ui::prompter().scriptFile(std::nullopt);
    EXPECT_EQ(OpenEtsFileDialog(3), 1);
    // A file that cannot be read says why; the slot stays as it was.
    ui::prompter().scriptFile((dir_ / "nothing.txt").string());
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(OpenEtsFileDialog(3), 0);
    EXPECT_EQ(g_EtsImage.Axis[3][1].MotorSteps, 200u);
    EXPECT_EQ(ui::prompter().messages().back().text,
              (dir_ / "nothing.txt").string() +
                  " was refused; nothing of it was loaded or sent.\n\nIt does not exist.");
    EXPECT_TRUE(ui::prompter().scriptErrors().empty());
}

}  // namespace
