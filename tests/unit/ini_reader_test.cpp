#include "files/ini_reader.h"

#include <thread>
#include <vector>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "ini_test_support.h"

namespace {

using namespace ini_test;

class IniReaderTest : public IniTest {};

TEST_F(IniReaderTest, KeysAndSectionsMatchAsStoredFilesNeedThem) {
    g_IoLabels.Out[3] = "old label";
    ASSERT_EQ(ReadIniFile(0, Fixture("keys_and_sections.ini").string(), 0, 0), 1);

    // Keys before any section, with a blank before "=" or in other case are not read.
    EXPECT_EQ(g_Language, 0);
    EXPECT_EQ(g_Settings.ShowEncPos, 1);
    EXPECT_EQ(g_Settings.LastDialog, 1) << "empty value keeps the value";
    EXPECT_EQ(g_Settings.UseColor, 2);
    // Section names are found anywhere in the key; unknown sections hide their keys.
    EXPECT_EQ(g_Settings.BaudRate, 9600);
    EXPECT_EQ(g_Settings.ShowProt, 0);

    const ManualMoveSettings& m = g_ManualMoveSettings;
    EXPECT_EQ(m.Ena[2], 1);
    EXPECT_EQ(m.Ena[3], 0) << "EnaQ names no axis";
    EXPECT_EQ(m.HomePos[1], 3.0) << "letter taken at its index, the rest ignored";
    EXPECT_EQ(m.CurJoySpeed[0], 2.5);
    EXPECT_EQ(m.VCal[3], 7.25);
    EXPECT_EQ(m.UseCalRmVel, 1) << "the mirrored key after UseCalVelAccel decides";
    EXPECT_EQ(m.CalibStep[2], 5);
    EXPECT_EQ(g_QplFile, "") << "a value without '.' is no list file";

    EXPECT_EQ(g_IoLabels.In[1], "T\u00FCr");
    EXPECT_EQ(g_IoLabels.Out[3], "") << "an empty label value clears the label";
    EXPECT_EQ(g_IoLabels.Ein[11], "Last");

    EXPECT_EQ(g_FKeys[10].FKeyName, "Ten");
    EXPECT_EQ(g_FKeys[1].FKeyName, "F-1") << "[FKeys\\10] is not [FKeys\\1]";
    EXPECT_EQ(g_FKeys[10].FKeyCommands, "!vel x 5\n?vel x\r");
    EXPECT_EQ(g_FKeys[1].FKeyCommands, "?pos") << "values end before '['";
    EXPECT_EQ(g_FKeys[1].Vel[1], 3.5);
    EXPECT_EQ(g_FKeys[1].KeyJSVec[3], 2.0);

    EXPECT_EQ(g_CtrlParams.IPaddr, "192.168.100.200");
    EXPECT_EQ(g_CtrlParams.TriggerDistance, 1.25);

    const AxisParams& y = g_AxisParams[1];
    EXPECT_EQ(y.EncType, 2) << "EncType after EncTTL decides";
    EXPECT_EQ(y.ControllerFactor, 3.5);
    EXPECT_EQ(y.ControllerFactor2, 4.0);
    EXPECT_EQ(y.EncoderRefSpeed, 2.5);
    EXPECT_EQ(g_HdiSettings.JoySpeed[1], 7.0);
    EXPECT_EQ(y.Gear, 1.0);
    EXPECT_EQ(y.Pitch, 1.0);
    EXPECT_EQ(g_AxisParams[2].EncType, 1);
    EXPECT_EQ(g_AxisParams[2].CalBSpeed, 0.01);
}

TEST_F(IniReaderTest, OlderSectionEndsAnOwnFileWithoutParameters) {
    EXPECT_EQ(ReadIniFile(0, Fixture("vorix_inside.ini").string(), 0, 0), 0);
    EXPECT_EQ(g_AxisParams[0].Vel, 33.0) << "values before the stop stay";
    EXPECT_EQ(g_AxisParams[1].Vel, 10.0);
}

TEST_F(IniReaderTest, FixesAfterReading) {
    ASSERT_EQ(ReadIniFile(0, Fixture("old_file_version.ini").string(), 0, 0), 1);
    EXPECT_EQ(g_Settings.FileVersion, 1.36);
    EXPECT_EQ(g_Settings.LastDialog, 1);
    EXPECT_EQ(g_Settings.UseColor, 1);
    EXPECT_EQ(g_Settings.DetectCtrlChange, 0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].EncoderRefSpeed, 5.0);
    EXPECT_EQ(g_AxisParams[1].EncoderRefSpeed, 10.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[2].EncoderRefSpeed, 0.5);
    EXPECT_DOUBLE_EQ(g_AxisParams[3].EncoderRefSpeed, 0.4);
}

TEST_F(IniReaderTest, SmallValuesAndLanguage) {
    struct Case {
        const char* text;
        double refSpeed;
        int language;
    };
    const int french = IsLanguageLocaleInstalled(2) ? 2 : 0;
    const Case cases[] = {
        {"[Common]\r\nFileVersion=2.24\r\n[Morva\\X]\r\nEncoderRefSpeed=0.5\r\n", 0.01, 0},
        {"[Morva\\X]\r\nEncoderRefSpeed=500\r\n", 5.0, 0},
        {"[Common]\r\nLanguage=2\r\n", 5.0, french},
        {"[Common]\r\nLanguage=9\r\n", 5.0, IsLanguageLocaleInstalled(1) ? 1 : 0},
    };
    for (const auto& c : cases) {
        g_Language = 0;
        ReadIniFile(0, File("p.ini", c.text).string(), 0, 0);
        EXPECT_DOUBLE_EQ(g_AxisParams[0].EncoderRefSpeed, c.refSpeed) << c.text;
        EXPECT_EQ(g_Language, c.language) << c.text;
    }
}

TEST_F(IniReaderTest, ResultCountsParameterSectionsOnly) {
    EXPECT_EQ(ReadIniFile(0, File("a.ini", "[Common]\r\nLanguage=0\r\n").string(), 0, 0), 0);
    EXPECT_EQ(ReadIniFile(0, File("b.ini", "[DLG\\3]\r\n").string(), 0, 0), 1);
    EXPECT_EQ(ReadIniFile(0, File("c.ini", "[Morva]\n").string(), 0, 0), 1);
}

TEST_F(IniReaderTest, UnreadableFileChangesNothing) {
    g_AxisParams[0].Vel = 42.0;
    g_Settings.HideSetup = 1;
    EXPECT_EQ(ReadIniFile(0, (dir_ / "missing.ini").string(), 0, 0), 0);
    EXPECT_EQ(ReadIniFile(0, dir_.string(), 0, 0), 0);
    EXPECT_EQ(g_AxisParams[0].Vel, 42.0);
    EXPECT_EQ(g_Settings.HideSetup, 1);
}

TEST_F(IniReaderTest, ResetBeforeReadingUnlessKeepImage) {
    const std::string text = "[Morva\\Y]\r\nVel=3\r\n";
    g_AxisParams[0].Vel = 42.0;
    g_Settings.HideSetup = 1;
    ReadIniFile(0, File("p.ins", text).string(), 0, 1);
    EXPECT_EQ(g_AxisParams[0].Vel, 42.0);
    EXPECT_EQ(g_Settings.HideSetup, 1);
    ReadIniFile(0, File("p.ini", text).string(), 0, 0);
    EXPECT_EQ(g_AxisParams[0].Vel, 10.0);
    EXPECT_EQ(g_Settings.HideSetup, 0);
    EXPECT_EQ(g_AxisParams[1].Vel, 3.0);
}

TEST_F(IniReaderTest, SettingsFileRules) {
    const std::string text =
        "[Common]\r\nIgnoreIniKelvaneSettings=1\r\nShowEncPos=1\r\n[Connect]\r\nBaudRate=9600\r\n";
    struct Case {
        const char* name;
        int ignoreBefore;
        int skip;
        int keepImage;
        int ignoreAfter;
        int applied;
    };
    const Case cases[] = {
        {"Kelvane.ini", 0, 0, 0, 1, 1},  // only the settings file keeps the key
        {"param.ini", 0, 0, 0, 0, 1},   {"param.ini", 1, 0, 0, 1, 0},   {"param.ins", 1, 0, 1, 1, 1},
        {"param.ini", 0, 1, 0, 0, 0},   {"Kelvane.ini", 0, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_Settings.IgnoreIniKelvaneSettings = c.ignoreBefore;
        ReadIniFile(0, File(c.name, text).string(), c.skip, c.keepImage);
        EXPECT_EQ(g_Settings.IgnoreIniKelvaneSettings, c.ignoreAfter) << c.name << c.ignoreBefore << c.skip;
        EXPECT_EQ(g_Settings.ShowEncPos, c.applied) << c.name << c.ignoreBefore << c.skip;
        EXPECT_EQ(g_Settings.BaudRate, c.applied ? 9600 : 57600) << c.name << c.ignoreBefore << c.skip;
    }
}

TEST_F(IniReaderTest, ComPortQuestionWhileConnected) {
    std::vector<std::string> asked;
    bool answerYes = true;
    bool connected = true;
    int batch = 0;
    g_IniHooks.connected = [&] { return connected; };
    g_IniHooks.batchAction = [&] { return batch; };
    g_IniHooks.askComPortChange = [&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return answerYes;
    };
    const auto path = File("p.ini", "[Connect]\r\nComName=COM9\r\n").string();

    ReadIniFile(0, path, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "COM Port Change|The selected INI file has a different COM port selection.\n\n"
              "Do you want to keep the currently connected Port?");
    EXPECT_EQ(g_PortName, "COM1");
    EXPECT_EQ(g_ConnectSettingsRead, 0);

    answerYes = false;
    ReadIniFile(0, path, 0, 0);
    EXPECT_EQ(g_PortName, "COM9");
    EXPECT_EQ(g_ConnectSettingsRead, 1);

    ReadIniFile(0, path, 0, 0);
    EXPECT_EQ(asked.size(), 2u) << "same port: no question";

    g_PortName = "COM1";
    batch = 1;
    ReadIniFile(0, path, 0, 0);
    EXPECT_EQ(g_PortName, "COM1") << "batch runs keep their port";
    EXPECT_EQ(asked.size(), 2u);

    batch = 0;
    connected = false;
    ReadIniFile(0, File("q.ini", "[Connect]\r\nComName=192.168.1.100:5000 long\r\n").string(), 0, 0);
    EXPECT_EQ(g_PortName, "192.168.1.100:5") << "cut to 15 characters";
}

TEST_F(IniReaderTest, PageHooksOnlyForWhatTheFileChanged) {
    int captions = 0;
    int repaints = 0;
    std::vector<std::string> lists;
    g_IniHooks.refreshConnectCaptions = [&] { ++captions; };
    g_IniHooks.repaintMainWindow = [&] { ++repaints; };
    g_IniHooks.reloadPositionList = [&](const std::string& p) { lists.push_back(p); };

    g_QplFile = "/data/old.qpl";
    ReadIniFile(0, File("a.ini", "[DLG\\5]\r\nLoops=3\r\n[Connect]\r\nOldComDetectMethod=1\r\n").string(), 0,
                0);
    EXPECT_TRUE(lists.empty()) << "a file naming no list keeps the list being edited";
    EXPECT_EQ(captions, 0);
    EXPECT_EQ(repaints, 0);

    ReadIniFile(
        0,
        File("b.ini",
             "[Common]\r\nUseColor=2\r\n[Connect]\r\nScanEts=1\r\n[DLG\\5]\r\nQplFile=/data/new.qpl\r\n")
            .string(),
        0, 0);
    EXPECT_EQ(lists, std::vector<std::string>{"/data/new.qpl"});
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(repaints, 1);
}

TEST_F(IniReaderTest, NoPagesTouchedOffTheGuiThread) {
    int calls = 0;
    g_IniHooks.refreshConnectCaptions = [&] { ++calls; };
    g_IniHooks.reloadPositionList = [&](const std::string&) { ++calls; };
    g_IniHooks.connected = [] { return true; };
    g_IniHooks.askComPortChange = [&](const std::string&, const std::string&) { return ++calls, false; };
    const auto path =
        File("fw.ini", "[Connect]\r\nComName=COM5\r\nScanEts=1\r\n[DLG\\5]\r\nQplFile=/data/x.qpl\r\n")
            .string();
    int result = -1;
    std::thread worker([&] { result = ReadIniFile(0, path, 0, 0); });
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_PortName, "COM1") << "the default answer keeps the port";
    EXPECT_EQ(g_QplFile, "/data/x.qpl");
}

TEST_F(IniReaderTest, LongLinesStayWhole) {
    const std::string name = "/data/" + std::string(300, 'q') + ".qpl";
    ReadIniFile(0, File("l.ini", "[DLG\\5]\r\nQplFile=" + name + "\r\nLoops=4\r\n").string(), 0, 0);
    EXPECT_EQ(g_QplFile, name);
    EXPECT_EQ(g_PositionListSettings.Loops, 4);
}

}  // namespace
