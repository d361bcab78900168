// The .ets file of one stage-memory slot: a file of the Windows program read and
// written again byte for byte, the writer's rules, the reader's edge cases, and the
// two file dialogs.
#include "files/ets_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // Hands the text's lines to the line handler, slot 1 reset first: 1 when it met a
    // known section.
    static int ReadLines(const std::string& text) { return ReadEtsText(text, 1).sections > 0 ? 1 : 0; }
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
        {"a line longer than 127 characters", x + "PartNo=" + std::string(120, 'A') + "MotorSteps=777\r\n",
         [] {
             EXPECT_EQ(g_EtsImage.Header[1].PartNo, std::string(23, 'A'));
             EXPECT_EQ(Axis(0).MotorSteps, 777u);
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
        // An integer beyond the signed 32-bit range is held at its end, never turned into the
        // other sign.
        {"comma as decimal point, out-of-range integer",
         x + "PitchDefault=2,5\nMotorSteps=3000000000\nApply=\n",
         [] {
             EXPECT_EQ(Axis(0).PitchDefault, 2.5);
             EXPECT_EQ(Axis(0).MotorSteps, 0x7FFFFFFFu);
         }},
        {"Use, and UseX without its block", "[ETS_OPTION1]\nUseZ=1\nUse=1\nCurrentAxis=A\nVel1=7\n",
         [] {
             const EtsOptionUse& use = g_EtsImage.OptionUse[1];
             EXPECT_EQ(use.UseX + use.UseY + use.UseZ, 2);
             EXPECT_EQ(g_EtsImage.Descriptor[1][0].Vel1, 10.0);
             EXPECT_EQ(g_EtsImage.Descriptor[1][3].Vel1, 7.0);
         }},
        {"narrow fields keep their low bits",
         "[ETS_BRAKE]\nAssignBrake=257\nBrakeDelay=65537\n[ETS_WHEEL]\nWheelAxis=-1\nWheelNumPos=300\n",
         [] {
             EXPECT_EQ(g_EtsImage.Brake[1].AssignBrake, 1);
             EXPECT_EQ(g_EtsImage.Brake[1].BrakeDelay, 1);
             EXPECT_EQ(g_EtsImage.Wheel[1].WheelAxis, -1);
             EXPECT_EQ(g_EtsImage.Wheel[1].WheelNumPos, 44);
         }},
        {"one reference mode",
         "[ETS_WHEEL]\nWheelDir=1\nWheelRef=2\nWheelRef=4\nWheelRef=9\nWheelAccelFunc=1\n",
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

// A file cut before the end of its axis blocks would program the axes it lacks as
// unassigned: it is refused, and the slot keeps what it held.
TEST_F(EtsFileTest, AFileCutBeforeTheEndOfItsAxisBlocksLeavesTheSlotAlone) {
    const std::string whole = Bytes(EtsFixture("stage.ets"));
    const std::size_t option = whole.find("[ETS_OPTION1]");
    ASSERT_NE(option, std::string::npos);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"before the first axis", whole.substr(0, whole.find("CurrentAxis=X"))},
        {"inside the Y block", whole.substr(0, whole.find("VelMax", whole.find("CurrentAxis=Y")))},
        {"inside the A block, mid-line", whole.substr(0, option - 12)},
        {"the Z block left out",
         whole.substr(0, whole.find("CurrentAxis=Z")) + whole.substr(whole.find("CurrentAxis=A"))},
    };
    for (const auto& c : cases) {
        InitEtsImageDefaults();
        g_EtsImage.Axis[1][3].MotorSteps = 1234;
        g_EtsImage.Axis[1][3].Apply = 1;
        EXPECT_EQ(Read(c.text), 0) << c.name;
        EXPECT_EQ(g_EtsImage.Axis[1][3].MotorSteps, 1234u) << c.name;
        EXPECT_EQ(g_EtsImage.Axis[1][3].Apply, 1) << c.name;
    }
    // Cut after the axis blocks, the file still holds every axis.
    EXPECT_EQ(Read(whole.substr(0, option + 14)), 1);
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
    ui::prompter().scriptFile((dir_ / "nothing.txt").string());
    EXPECT_EQ(OpenEtsFileDialog(3), 0);
    EXPECT_TRUE(ui::prompter().scriptErrors().empty());
}

}  // namespace
