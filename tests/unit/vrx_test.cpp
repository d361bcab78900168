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

    InitDefaults();
    ReadIniFile(0, Fixture("PARLON4.INI").string(), 0, 0);
    EXPECT_EQ(g_Settings.AutoConnect, 0) << "read as own format, its sections mean nothing";
}

TEST_F(VrxTest, ConversionsNeverStoreInfinity) {
    struct Case {
        const char* lines;
        double vmax;
    };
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
    EXPECT_EQ(Bytes(file), Bytes(Fixture("export_expected.vrx")));

    // Read back, polarities return and velocities are converted as documented.
    g_AxisParams[0].Pitch = 1.0;
    ReadIniFile(1, file.string(), 0, 0);
    EXPECT_EQ(g_AxisParams[0].LimitSw0Polarity, 1);
    EXPECT_EQ(g_AxisParams[1].LimitSw0Polarity, 0);
    EXPECT_EQ(g_AxisParams[3].Active, 0);
    EXPECT_EQ(g_ManualMoveSettings.VCal[0], 12.5);
}

TEST_F(VrxTest, FailedExportKeepsThePreviousFile) {
    const fs::path file = dir_ / "keep.vrx";
    WriteBytes(file, "[Vorix]\r\n");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(ExportVorixIni(file.string()), 0);
    EXPECT_EQ(Bytes(file), "[Vorix]\r\n");
}

}  // namespace
