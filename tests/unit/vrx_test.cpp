/*
 * Checks how settings files of the older Vorix layout are read into the program's global settings
 * and written back. The import tests hand a fixture or a file built on the spot to the reader and
 * then compare the globals it fills. The export tests go the other way: they set globals, write a
 * file, and compare its bytes or read it again. The globals keep their values from one read to the
 * next, so where a later check must see a default, InitDefaults runs first. The checked read
 * differs from the plain one in judging the whole file before it stores anything.
 */
#include <cmath>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_reader.h"
#include "files/vrx_reader.h"
#include "files/vrx_writer.h"
#include "ini_test_support.h"

namespace {

using namespace ini_test;

class VrxTest : public IniTest {};

TEST_F(VrxTest, ImportConvertsTheOlderKeys) {
    ASSERT_EQ(ReadIniFile(0, Fixture("stage.vrx").string(), 0, 0), 1);

    // The language of the file counts only where its locale is installed and falls back to 0
    // otherwise, so the expectation asks the machine instead of fixing a number.
    EXPECT_EQ(g_Language, IsLanguageLocaleInstalled(2) ? 2 : 0);
    EXPECT_EQ(g_Settings.SendPars, 1);
    EXPECT_EQ(g_Settings.ShowEncPos, 1);
    EXPECT_EQ(g_MeanderSettings.CountX, 4);
    EXPECT_EQ(g_MeanderSettings.AttachIO, 1);
    EXPECT_EQ(g_MeanderSettings.EnaJoy, 1);
    EXPECT_EQ(g_MeanderSettings.LenX, 1.5);
    EXPECT_EQ(g_PositionListSettings.FromItem, 0);
    EXPECT_EQ(g_PositionListSettings.ToItem, 7);
    EXPECT_EQ(g_PositionListSettings.AttachIO, 1);
    EXPECT_EQ(g_IoLabels.In[3], "Door");
    EXPECT_EQ(g_IoLabels.Out[7], std::string(23, 'x'));
    EXPECT_EQ(g_PortName, "COM12");
    EXPECT_EQ(g_Settings.BaudRate, 9600);
    EXPECT_EQ(g_ConnectSettingsRead, 1) << "the Connect page shows the new port";
    for (const AxisParams& axis : g_AxisParams) EXPECT_EQ(axis.ControllerCall, 9);
    EXPECT_EQ(g_CtrlParams.TriggerDistance, 2.5);

    const AxisParams& x = g_AxisParams[0];
    EXPECT_EQ(x.VMax, 5.0) << "times Pitch over Gear read before it";
    EXPECT_EQ(x.Vel, 4.0);
    EXPECT_EQ(g_ManualMoveSettings.VCal[0], 3.0);
    EXPECT_EQ(g_ManualMoveSettings.ACal[0], 0.25);
    EXPECT_EQ(g_ManualMoveSettings.HomePos[0], 1.5);
    EXPECT_EQ(x.LimitSw0Polarity, 1);
    EXPECT_EQ(x.LimitSwEndPolarity, 0);
    EXPECT_EQ(x.ControllerFactor, 2.5);
    EXPECT_EQ(x.ControllerFactor2, 2.5);
    EXPECT_EQ(x.Encoder, 1);
    EXPECT_EQ(g_AxisParams[1].VMax, 10.0) << "Pitch and Gear after VMax do not count";
    EXPECT_EQ(g_AxisParams[2].VMax, 10.0) << "a zero gear converts as 1";
    EXPECT_EQ(g_AxisParams[2].Gear, 1.0);

    EXPECT_EQ(g_ManualMoveSettings.CalibStep[1], 3);
    EXPECT_EQ(g_ManualMoveSettings.RmStep[3], 1);
    EXPECT_EQ(g_AxisParams[2].CalDirection, 1);
    EXPECT_EQ(g_AxisParams[1].CalibOffset, 0.5);
    EXPECT_EQ(g_AxisParams[3].RmOffset, -2.0);
    EXPECT_EQ(g_ManualMoveSettings.CurJoyKeys, 1);
    EXPECT_EQ(g_FKeys[10].ShowFKeyName, 1);
    EXPECT_EQ(g_FKeys[10].FKeyName, std::string(23, 'n'));
    EXPECT_EQ(g_FKeys[10].FKeyCommands, "!accel 0.2 0.2");
}

TEST_F(VrxTest, ProgramSettingsOnlyWithoutSkip) {
    ASSERT_EQ(ReadIniFile(0, Fixture("stage.vrx").string(), 1, 0), 1);
    EXPECT_EQ(g_Language, 0);
    EXPECT_EQ(g_Settings.SendPars, 0);
    EXPECT_EQ(g_PortName, "COM12") << "[Vorix] keys are taken whatever the skip flag says";
}

TEST_F(VrxTest, OwnSectionEndsAnOlderFile) {
    // A result of 0 does not mean that nothing was stored: Vel of the first axis has become 7,
    // while the second still shows 10. Callers that need all or nothing must use
    // ReadCheckedIniFile.
    EXPECT_EQ(ReadIniFile(0, Fixture("morva_inside.vrx").string(), 0, 0), 0);
    EXPECT_EQ(g_Settings.BaudRate, 9600);
    EXPECT_EQ(g_AxisParams[0].Vel, 7.0);
    EXPECT_EQ(g_AxisParams[1].Vel, 10.0);
}

TEST_F(VrxTest, PredecessorSettingsNeedTheOlderMode) {
    EXPECT_EQ(ReadIniFile(1, Fixture("PARLON4.INI").string(), 0, 0), 0);
    EXPECT_EQ(g_Language, IsLanguageLocaleInstalled(1) ? 1 : 0);
    EXPECT_EQ(g_Settings.AutoConnect, 1);
    EXPECT_EQ(g_Settings.ShowEncPos, 1);
    EXPECT_EQ(g_PositionListSettings.FromItem, 1);

    // Without this reset the AutoConnect of 1 from the first read would still stand and the check
    // below would fail.
    InitDefaults();
    ReadIniFile(0, Fixture("PARLON4.INI").string(), 0, 0);
    EXPECT_EQ(g_Settings.AutoConnect, 0) << "read as own format, its sections mean nothing";
}

TEST_F(VrxTest, ConversionsNeverStoreInfinity) {
    struct Case {
        const char* lines;
        double vmax;
    };
    // VMax is stored as the value times Pitch over Gear, with a zero or negative factor counted as
    // 1. Gear=-2 and Pitch=3 give 10 * 3 / 1 = 30, and Pitch=0 with Gear=2 gives 10 * 1 / 2 = 5.
    // In the last case 1e300 / 1e-9 would exceed the range of a double, so the number of the file
    // is kept as it is.
    const Case cases[] = {
        {"Gear=0\r\nVMax=10\r\n", 10.0},
        {"Gear=-2\r\nPitch=3\r\nVMax=10\r\n", 30.0},
        {"Pitch=0\r\nGear=2\r\nVMax=10\r\n", 5.0},
        {"Gear=1e-9\r\nVMax=1e300\r\n", 1e300},
    };
    for (const auto& c : cases) {
        ReadIniFile(1, File("c.vrx", std::string("[Vorix\\X]\r\n") + c.lines).string(), 0, 0);
        EXPECT_TRUE(std::isfinite(g_AxisParams[0].VMax)) << c.lines;
        EXPECT_EQ(g_AxisParams[0].VMax, c.vmax) << c.lines;
    }
}

TEST_F(VrxTest, ExportWritesTheOlderLayout) {
    g_PortName = "COM7";
    g_AxisParams[3].Active = -1;
    g_AxisParams[0].LimitSw0Polarity = 1;
    g_CtrlParams.TriggerDistance = 2.6;
    g_AxisParams[1].ControllerFactor = 3.7;
    g_ManualMoveSettings.VCal[0] = 12.5;
    g_AxisParams[0].CalibOffset = 0.25;
    const fs::path file = dir_ / "out.vrx";
    ASSERT_EQ(ExportVorixIni(file.string()), 1);
    // The comparison is by bytes, so key order, line ends and number formatting all belong to the
    // contract; a deliberate change of the layout has to change the fixture with it.
    EXPECT_EQ(Bytes(file), Bytes(Fixture("export_expected.vrx")));

    // Read back, polarities return and velocities are converted as documented.
    g_AxisParams[0].Pitch = 1.0;
    ReadIniFile(1, file.string(), 0, 0);
    EXPECT_EQ(g_AxisParams[0].LimitSw0Polarity, 1);
    EXPECT_EQ(g_AxisParams[1].LimitSw0Polarity, 0);
    // The -1 set before the export does not survive the round trip: it comes back as 0.
    EXPECT_EQ(g_AxisParams[3].Active, 0);
    EXPECT_EQ(g_ManualMoveSettings.VCal[0], 12.5);
}

// A file of the older family that goes to a controller is checked as the own files are: a
// value that is no number of the field it fills (an empty one too) or beyond its range, a
// line the rules of a text file refuse, and a file cut short (a section or key the export
// writes missing; in an axis section, a key another axis section holds) are refused before
// anything is taken, and the image stays.
TEST_F(VrxTest, AnOlderFileCutShortOrHoldingNoNumberIsRefusedAndChangesNothing) {
    // A value other than the default of 1 lets the loop below tell an accepted file (Pitch 2) from
    // a refused one (Pitch still 1).
    g_AxisParams[1].Pitch = 2.0;
    const fs::path exported = dir_ / "whole.vrx";
    ASSERT_EQ(ExportVorixIni(exported.string()), 1);
    const std::string whole = Bytes(exported);
    // The file with the line "key=..." of the section replaced, or left out.
    const auto replaced = [&whole](const char* section, const std::string& key, const std::string& line) {
        // The search starts at the section header because the same key occurs in several sections.
        // Adding 1 steps over the line feed to the first character of the key. The key must exist:
        // a failed search gives npos, which wraps to 0 here, and the first line of the file would
        // be replaced instead.
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        const std::size_t end = whole.find('\n', at) + 1;
        return whole.substr(0, at) + (line.empty() ? "" : line + "\r\n") + whole.substr(end);
    };
    // Built by count, because a literal would end at its first NUL when turned into a string.
    const std::string nul(1, '\0');
    const struct {
        std::string text;
        // An empty reason marks the file that must be accepted. The others are compared word for
        // word, and the line numbers in them (61 and 203) count lines of the exported file, so
        // they move when the export gains or loses a line.
        const char* reason;
    } cases[] = {
        {whole, ""},
        {replaced("[Vorix\\Y]", "Pitch", "Pitch=abc"),
         "The value of [Vorix\\Y] Pitch, \"abc\", is not a number."},
        {replaced("[Vorix\\Z]", "Gear", "Gear="), "The value of [Vorix\\Z] Gear, \"\", is not a number."},
        {replaced("[Vorix\\X]", "Dimension", "Dimension=99"),
         "The value of [Vorix\\X] Dimension, \"99\", lies outside 0 to 10."},
        {replaced("[Vorix\\X]", "VMax", "VMax=1e999"),
         "The value of [Vorix\\X] VMax, \"1e999\", is too large."},
        {replaced("[Vorix\\A]", "Vel", ""), "The section [Vorix\\A] lacks Vel."},
        {replaced("[Vorix]", "TriggerDistance", ""), "The section [Vorix] lacks TriggerDistance."},
        {whole.substr(0, whole.find("[Vorix\\CalibPar\\RMOffset]")),
         "The section [Vorix\\CalibPar\\RMOffset] is missing."},
        {whole.substr(0, whole.rfind("A=") + 2),
         "Line 203, \"A=\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line "
         "end after it is enough."},
        {replaced("[Vorix\\Y]", "Pitch", "Pit" + nul + "ch=2"),
         "Line 61 holds a NUL character, which no line of a text file holds."},
        {replaced("[Vorix\\Y]", "Pitch", "Pitch =2"),
         "Line 61, \"Pitch =2\", is not taken as Pitch: a key stands at the start of its line, with \"=\" "
         "right "
         "after it."},
    };
    for (const auto& c : cases) {
        for (const int mode : {0, 1}) {
            InitDefaults();
            // A marker that shows whether a refused read touched an axis: it must still be 42
            // afterwards.
            g_AxisParams[2].Vel = 42.0;
            FileRefusal refusal;
            const int read = ReadCheckedIniFile(mode, File("damaged.vrx", c.text).string(), 0, 0, &refusal);
            EXPECT_EQ(FileRefusalReason(refusal), c.reason);
            EXPECT_EQ(read, *c.reason == '\0' ? 1 : 0) << c.reason;
            if (*c.reason == '\0') {
                EXPECT_EQ(g_AxisParams[1].Pitch, 2.0);
            } else {
                EXPECT_EQ(g_AxisParams[2].Vel, 42.0) << c.reason;
                EXPECT_EQ(g_AxisParams[1].Pitch, 1.0) << c.reason;
            }
        }
    }
}

TEST_F(VrxTest, FailedExportKeepsThePreviousFile) {
    const fs::path file = dir_ / "keep.vrx";
    WriteBytes(file, "[Vorix]\r\n");
    // On POSIX systems, renaming a new file over an old one needs write permission on the
    // directory and not on the file. The directory is writable here, so an export that works by
    // renaming has to respect the missing write bits of the file itself.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(ExportVorixIni(file.string()), 0);
    EXPECT_EQ(Bytes(file), "[Vorix]\r\n");
}

}  // namespace
