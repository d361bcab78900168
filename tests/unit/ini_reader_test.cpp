#include "files/ini_reader.h"

#include <unistd.h>

#include <thread>
#include <vector>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_writer.h"
#include "files/vrx_writer.h"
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

// A parameter file that would send defaults for what it lacks is refused before anything is
// read: a file cut short anywhere lacks an axis section or a key the writer writes for every
// axis. Whole files of older writers (an older FileVersion) hold fewer keys, but the same ones
// in every axis section.
TEST_F(IniReaderTest, AParameterFileCutShortIsRefusedAndChangesNothing) {
    const std::string whole = Bytes(Fixture("defaults_parameters.ini"));
    const auto upTo = [&whole](const char* text, const char* after = "[ETS]") {
        return whole.substr(0, whole.find(text, whole.find(after)));
    };
    // The file without the lines of keys in the axis sections, or in the one section named.
    const auto withoutAxisKeys = [](const std::string& text, std::initializer_list<std::string> keys,
                                    const std::string& only = "") {
        std::string out;
        std::string section;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at) + 1;
            const std::string line = text.substr(at, end - at);
            at = end;
            if (line.starts_with("[")) section = line.substr(0, line.find(']') + 1);
            const bool inside = only.empty() ? section.starts_with("[Morva\\") : section == only;
            bool drop = false;
            for (const std::string& key : keys) drop = drop || (inside && line.starts_with(key + "="));
            if (!drop) out += line;
        }
        return out;
    };
    const struct {
        const char* name;
        std::string text;
        const char* reason;  // empty: the file is taken
    } cases[] = {
        {"inside [Morva\\Y]", upTo("StopAccel", "[Morva\\Y]"), "The section [Morva\\Y] lacks StopAccel."},
        {"before [Morva\\A]", upTo("[Morva\\A]"), "The section [Morva\\A] is missing."},
        {"inside the last line", whole.substr(0, whole.rfind("Brake=") + 3),
         "Line 587, \"Bra\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line end after "
         "it is enough."},
        {"an empty last value", whole.substr(0, whole.rfind("Brake=") + 6),
         "Line 587, \"Brake=\", has no line end: the file may have been cut off there. If the line is whole, "
         "a line end after "
         "it is enough."},
        {"before [Morva]", upTo("[Morva]"), "The section [Morva] is missing."},
        {"a section of page settings only", "[DLG\\3]\r\nTimeout=5\r\n", "The section [ETS] is missing."},
        {"a key left out of [Morva\\Z]",
         whole.substr(0, whole.find("\nJerk=", whole.find("[Morva\\Z]")) + 1) +
             whole.substr(whole.find("\n", whole.find("\nJerk=", whole.find("[Morva\\Z]")) + 1) + 1),
         "The section [Morva\\Z] lacks Jerk."},
        {"a whole file", whole, ""},
        // Older writers wrote fewer keys, the same ones in every axis section (EncTTL before
        // EncType, ControllerFactor before ControllerFactor2): a parameter file has no FileVersion
        // and counts as one of them.
        {"an older writer's keys", withoutAxisKeys(whole, {"EncType", "ControllerFactor2"}), ""},
        {"an older writer's keys with its FileVersion",
         "[Common]\r\nFileVersion=2.20\r\n\r\n" + withoutAxisKeys(whole, {"EncType", "ControllerFactor2"}),
         ""},
        {"an older writer's key missing in one axis section",
         withoutAxisKeys(whole, {"EncType"}, "[Morva\\Z]"), "The section [Morva\\Z] lacks EncType."},
        {"the same keys in a file of this writer's version",
         "[Common]\r\nFileVersion=2.24\r\n\r\n" + withoutAxisKeys(whole, {"EncType"}),
         "The section [Morva\\X] lacks EncType."},
        // The sections and keys other than the axes' every writer writes.
        {"a key left out of [Morva]", withoutAxisKeys(whole, {"RS232Baud"}, "[Morva]"),
         "The section [Morva] lacks RS232Baud."},
        {"[IoCard2] left out",
         whole.substr(0, whole.find("[IoCard2]")) + whole.substr(whole.find("[OvraSetup\\1]")),
         "The section [IoCard2] is missing."},
        {"no parameter file at all", "[Common]\r\nLanguage=0\r\n", "It holds no parameters."},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[2].Accel = 0.5;
        g_AxisParams[1].LimMode = 0;
        g_Settings.ShowEncPos = 1;
        FileRefusal refusal;
        const int read = ReadCheckedIniFile(0, File("cut.ini", c.text).string(), 1, 0, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason) << c.name;
        if (*c.reason == '\0') continue;
        EXPECT_EQ(read, 0) << c.name;
        EXPECT_EQ(g_AxisParams[2].Accel, 0.5) << c.name;
        EXPECT_EQ(g_AxisParams[1].LimMode, 0) << c.name;
        EXPECT_EQ(g_Settings.ShowEncPos, 1) << c.name;
    }
    // An .ins file holds some parameters only: it goes on top of the image.
    EXPECT_EQ(ReadCheckedIniFile(0, File("some.ins", upTo("[Morva\\A]")).string(), 1, 1), 1);
    // The reader itself, which the program's start reads its settings file with, stays as it was.
    EXPECT_EQ(ReadIniFile(0, File("cut.ini", upTo("[Morva\\A]")).string(), 0, 0), 1);
}

// A whole file, the program's own of either mode or of the older format, or the Windows
// program's, laid on top of the image as a snippet: taken as it is, nothing refused
// and no key left in no section; the image then holds what the file read whole gives.
TEST_F(IniReaderTest, AWholeFileReadAsASnippetIsTakenWhole) {
    InitDefaults();
    // Every key the writer may write: the controller's serial number, its network keys, and the
    // settings file's own key.
    g_IniHooks.serialNumber = [] { return std::string("SN4711"); };
    g_IniHooks.controllerType = [] { return 0x100u; };
    g_IniHooks.firmwareVersion = [] { return 1.85; };
    const fs::path settings = dir_ / "Kelvane.ini";
    ASSERT_EQ(WriteIniFile(settings.string(), 1), 1);
    ASSERT_NE(Bytes(settings).find("\r\nReadFromMorvaSN=SN4711\r\n"), std::string::npos);
    ASSERT_NE(Bytes(settings).find("\r\nIPaddr="), std::string::npos);
    ASSERT_NE(Bytes(settings).find("\r\nIgnoreIniKelvaneSettings="), std::string::npos);
    const fs::path fullSettings = File("settings.ins", Bytes(settings));
    const fs::path full = dir_ / "written_full.ins";
    const fs::path parameters = dir_ / "written_parameters.ins";
    ASSERT_EQ(WriteIniFile(full.string(), 1), 1);
    ASSERT_EQ(WriteIniFile(parameters.string(), 0), 1);
    std::string exported;
    for (const char c : VorixFileText()) exported += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const fs::path older = File("exported.ins", exported);
    for (const fs::path& path : {fullSettings, full, parameters, older, Copy("defaults_full.ini", "full.ins"),
                                 Copy("windows_umlauts.ini", "windows.ins")}) {
        SCOPED_TRACE(path.filename().string());
        const int mode = path == older ? 1 : 0;
        InitDefaults();
        FileRefusal refusal;
        ASSERT_EQ(ReadCheckedIniFile(mode, path.string(), 1, 0, &refusal), 1) << FileRefusalReason(refusal);
        const std::string whole = IniFileText((dir_ / "whole.ini").string(), 1);
        InitDefaults();
        EXPECT_EQ(ReadCheckedIniFile(mode, path.string(), 1, 1, &refusal), 1) << FileRefusalReason(refusal);
        EXPECT_TRUE(g_IniKeysNotTaken.empty()) << g_IniKeysNotTaken.front().line;
        EXPECT_EQ(IniFileText((dir_ / "snippet.ini").string(), 1), whole);
    }
}

// The lines of a snippet the program does not take are named, each by its line, the header it
// stands under, its key (or the line, for one that is no key) and why: a key under no section
// the program reads, a key its section does not hold (a typo), a line that is no key, comment or
// header; the rest is taken. Beside them the lines a good snippet holds go unnamed: the keys the
// reader takes that the writer no longer writes, the keys it reads under another name, the
// serial number it leaves alone, comments (one holding "]" or "=" too) and lines of blanks. In
// the older format, whose files hold keys the reader leaves alone, only a line that is no key is
// named.
TEST_F(IniReaderTest, ASnippetNamesEveryLineTheProgramDoesNotTake) {
    const struct {
        int mode;
        std::string text;
        std::vector<std::string> named;  // line, header, key or line, why (0, 1, 2)
    } cases[] = {
        {0,
         "[Morva\\X]\r\n; speeds below are in mm/s]\r\nVel=7.5\r\n# tuned on bench 2]\r\n  ; old: Vel=3\r\n"
         "\t\r\n   \r\nJoySpeed1=10\r\n",
         {}},
        {0,
         "[Common]\r\nReadFromMorvaSN=SN4711\r\nIgnoreIniKelvaneSettings=0\r\n[DLG\\1]\r\nHomePosY2=3\r\n"
         "[IONames]\r\nIn05=Lamp\r\n[Morva]\r\nIPaddr=10.0.0.7\r\n[Morva\\X]\r\nEncTTL=1\r\nVel=7.5\r\n",
         {}},
        {0, "[Morva\\X]\r\nVell=7.5\r\nAcel=0.35\r\nVel 7.5\r\n=7.5\r\nVel=7.5\r\n",
         {"2 [Morva\\X] Vell 1", "3 [Morva\\X] Acel 1", "4 [Morva\\X] Vel 7.5 2", "5 [Morva\\X] =7.5 2"}},
        {0, "Vel 7.5\r\n[Notes]\r\nTuned by hand\r\nVel=1\r\n[Morva\\X]\r\nVel=7.5\r\n",
         {"1  Vel 7.5 2", "3 [Notes] Tuned by hand 2", "4 [Notes] Vel 0"}},
        {0, "[DLG\\1]\r\nEnaQ=1\r\n[IONames]\r\nIn24=abc\r\n[Morva\\X]\r\nVel=7.5\r\n",
         {"2 [DLG\\1] EnaQ 1", "4 [IONames] In24 1"}},
        // A header whose opening bracket was lost, with no key behind it.
        {0, "[Morva\\X]\r\nVel=7.5\r\nMorva\\Y]\r\n", {"3 [Morva\\X] Morva\\Y] 2"}},
        {1, "[Vorix]\r\nInterfaceType=1\r\nShowCmdList=0\r\nTrigger 1\r\n[Vorix\\X]\r\nDimension=1\r\n",
         {"4 [Vorix] Trigger 1 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InitDefaults();
        FileRefusal refusal;
        EXPECT_EQ(ReadCheckedIniFile(c.mode, File("lines.ins", c.text).string(), 0, 1, &refusal), 1);
        EXPECT_EQ(FileRefusalReason(refusal), "");
        std::vector<std::string> named;
        for (const IniKeyNotTaken& line : g_IniKeysNotTaken)
            named.push_back(std::to_string(line.line) + " " + line.section + " " + line.key + " " +
                            std::to_string(static_cast<int>(line.why)));
        EXPECT_EQ(named, c.named);
        if (c.mode == 0) {
            EXPECT_EQ(g_AxisParams[0].Vel, 7.5);
        }
    }
}

// A value that is no number of its field would be read as 0 or held at the end of the
// int range and sent so: the file is refused and the refusal names the first such key.
TEST_F(IniReaderTest, AValueThatIsNoNumberOfItsFieldRefusesTheFile) {
    const std::string whole = Bytes(Fixture("defaults_parameters.ini"));
    // The first line "key=..." after the section named, with the value bad.
    const auto with = [&whole](const char* section, const std::string& key, const std::string& bad) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + key + "=" + bad + whole.substr(whole.find('\r', at));
    };
    const struct {
        std::string text;
        int skip;
        const char* reason;  // empty: the file is taken
    } cases[] = {
        {with("[Morva\\X]", "Vel", "abc"), 1, "The value of [Morva\\X] Vel, \"abc\", is not a number."},
        {with("[Morva\\Y]", "MotorSteps", "-5"), 1,
         "The value of [Morva\\Y] MotorSteps, \"-5\", lies outside 0 to 2147483647."},
        {with("[Morva\\A]", "MotorSteps", "99999999999999999999"), 1,
         "The value of [Morva\\A] MotorSteps, \"99999999999999999999\", lies outside 0 to 2147483647."},
        {with("[Morva\\X]", "LimMode", "-2147483649"), 1,
         "The value of [Morva\\X] LimMode, \"-2147483649\", lies outside -2147483648 to 2147483647."},
        {with("[Morva\\Z]", "CalBSpeed", "1e999"), 1,
         "The value of [Morva\\Z] CalBSpeed, \"1e999\", is too large."},
        {with("[Morva\\X]", "EncTTL", "yes"), 1, "The value of [Morva\\X] EncTTL, \"yes\", is not a number."},
        {with("[Morva]", "TriggerDistance", "1,5,5"), 1,
         "The value of [Morva] TriggerDistance, \"1,5,5\", is not a number."},
        {with("[OvraSetup\\2]", "MotorSteps", "-1"), 1,
         "The value of [OvraSetup\\2] MotorSteps, \"-1\", lies outside 0 to 2147483647."},
        {"[Common]\r\nFileVersion=two\r\n" + whole, 1,
         "The value of [Common] FileVersion, \"two\", is not a number."},
        // Numbers as the writer and the Windows program write them.
        {with("[Morva\\X]", "Vel", " 2,5 "), 1, ""},
        {with("[Morva\\X]", "MotorSteps", "400.4"), 1, ""},
        {with("[Morva\\X]", "Vel", "1e-3"), 1, ""},
        // Sections the reader leaves alone are not looked at: [Connect] with the skip flag.
        {"[Connect]\r\nBaudRate=fast\r\n" + whole, 1, ""},
        {"[Connect]\r\nBaudRate=fast\r\n" + whole, 0,
         "The value of [Connect] BaudRate, \"fast\", is not a number."},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[0].Vel = 42.0;
        FileRefusal refusal;
        const int read = ReadCheckedIniFile(0, File("bad.ini", c.text).string(), c.skip, 0, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(read, *c.reason == '\0' ? 1 : 0) << c.reason;
        if (*c.reason != '\0') {
            EXPECT_EQ(g_AxisParams[0].Vel, 42.0) << c.reason;
        }
    }
}

// A value left empty, or a key the writer writes for every axis left out of every axis
// section, would send the default: the file is refused, naming the first such key. Texts may
// be empty, and the settings file, which the start reads with the reader alone, still loads.
TEST_F(IniReaderTest, AnEmptyValueOrAKeyMissingInEveryAxisSectionRefusesTheFile) {
    const std::string whole = Bytes(Fixture("defaults_parameters.ini"));
    // Every line "key=..." of the file, with the value replaced (or, for nullptr, left out).
    const auto everywhere = [&whole](const std::string& key, const char* value) {
        std::string out;
        std::size_t at = 0;
        while (at < whole.size()) {
            const std::size_t end = whole.find('\n', at) + 1;
            const std::string line = whole.substr(at, end - at);
            if (line.rfind(key + "=", 0) != 0) {
                out += line;
            } else if (value != nullptr) {
                out += key + "=" + value + "\r\n";
            }
            at = end;
        }
        return out;
    };
    const struct {
        std::string text;
        int skip;
        const char* reason;  // empty: the file is taken
    } cases[] = {
        {everywhere("Vel", ""), 1, "The value of [OvraSetup\\1] Vel, \"\", is not a number."},
        {everywhere("Accel", nullptr), 1, "The section [OvraSetup\\1] lacks Accel."},
        // A parameter file counts as one of an older writer, which may not have written a key
        // for any axis; one of this writer's version lacks none.
        {"[Common]\r\nFileVersion=2.24\r\n" + everywhere("Jerk", nullptr), 1,
         "The section [Morva\\X] lacks Jerk."},
        {everywhere("TriggerFreq", "  "), 1, "The value of [Morva] TriggerFreq, \"\", is not a number."},
        {everywhere("EncTTL", ""), 1, "The value of [Morva\\X] EncTTL, \"\", is not a number."},
        {"[Connect]\r\nBaudRate=\r\n" + whole, 1, ""},
        {"[Connect]\r\nBaudRate=\r\n" + whole, 0, "The value of [Connect] BaudRate, \"\", is not a number."},
        // A file "Save INI" wrote: empty labels and an empty list file name are texts.
        {Bytes(Fixture("defaults_full.ini")), 0, ""},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[1].Vel = 12.5;
        g_AxisParams[1].Accel = 0.3;
        FileRefusal refusal;
        const int read = ReadCheckedIniFile(0, File("empty.ini", c.text).string(), c.skip, 0, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(read, *c.reason == '\0' ? 1 : 0) << c.reason;
        if (*c.reason != '\0') {
            EXPECT_EQ(g_AxisParams[1].Vel, 12.5) << c.reason;
            EXPECT_EQ(g_AxisParams[1].Accel, 0.3) << c.reason;
        }
    }
    // The settings file: an empty value leaves the default.
    InitDefaults();
    ASSERT_EQ(ReadIniFile(0, File("Kelvane.ini", everywhere("Vel", "")).string(), 0, 0), 1);
    EXPECT_EQ(g_AxisParams[1].Vel, 10.0);
}

// A value beyond what its field means (a unit code, a flag, a switch type, a negative
// velocity or time, a mask wider than its card) would go to the controller for it to
// refuse, after the lines before it: the file is refused first, naming the key and the range.
// The bounds themselves are taken.
TEST_F(IniReaderTest, AValueOutsideItsRangeRefusesTheFile) {
    const std::string whole = Bytes(Fixture("defaults_parameters.ini"));
    // The first line "key=..." after the section named, with the value replaced.
    const auto with = [&whole](const char* section, const std::string& key, const std::string& value) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + key + "=" + value + whole.substr(whole.find('\r', at));
    };
    const struct {
        std::string text;
        const char* reason;  // empty: the file is taken
    } cases[] = {
        {with("[Morva\\X]", "Dimension", "99"),
         "The value of [Morva\\X] Dimension, \"99\", lies outside 0 to 10."},
        {with("[Morva\\Y]", "Active", "7"), "The value of [Morva\\Y] Active, \"7\", lies outside -1 to 1."},
        {with("[Morva\\Z]", "Vel", "-5"),
         "The value of [Morva\\Z] Vel, \"-5\", lies outside 0 to 1000000000000000."},
        {with("[Morva]", "TriggerSignal", "-1"),
         "The value of [Morva] TriggerSignal, \"-1\", lies outside 0 to 2147483647."},
        {with("[Morva\\A]", "LimitSw0Type", "4"),
         "The value of [Morva\\A] LimitSw0Type, \"4\", lies outside 0 to 3."},
        {with("[Morva\\X]", "LimitSwEndPolarity", "2"),
         "The value of [Morva\\X] LimitSwEndPolarity, \"2\", lies outside 0 to 1."},
        {with("[Morva\\X]", "Accel", "-0.1"),
         "The value of [Morva\\X] Accel, \"-0.1\", lies outside 0 to 1000000000000000."},
        {with("[Morva\\Y]", "CalBSpeed", "-1"),
         "The value of [Morva\\Y] CalBSpeed, \"-1\", lies outside 0 to 1000000000000000."},
        {with("[Morva\\X]", "LimitMax", "1e300"),
         "The value of [Morva\\X] LimitMax, \"1e300\", lies outside -1000000000000000 to 1000000000000000."},
        {with("[Morva]", "AnaOutP1", "100.5"),
         "The value of [Morva] AnaOutP1, \"100.5\", lies outside 0 to 100."},
        {with("[IoCard2]", "IoCard2Typ", "4096"),
         "The value of [IoCard2] IoCard2Typ, \"4096\", lies outside 0 to 4095."},
        {with("[OvraSetup\\3]", "SwType_EE", "5"),
         "The value of [OvraSetup\\3] SwType_EE, \"5\", lies outside 0 to 4."},
        {with("[ETS]", "Mode", "11"), "The value of [ETS] Mode, \"11\", lies outside 0 to 10."},
        // The rates the I/O settings page offers, as it holds its entry to them.
        {with("[Morva]", "RS232Baud", "5760"),
         "The value of [Morva] RS232Baud, \"5760\", lies outside 9600 to 115200."},
        {with("[Morva]", "RS232Baud", "230400"),
         "The value of [Morva] RS232Baud, \"230400\", lies outside 9600 to 115200."},
        // The first value refused in the file's order is named.
        {with("[OvraSetup\\1]", "Active", "2").substr(0, whole.find("[Morva\\X]")) +
             with("[Morva\\X]", "Dimension", "99").substr(whole.find("[Morva\\X]")),
         "The value of [OvraSetup\\1] Active, \"2\", lies outside -1 to 1."},
        // Within the ranges.
        {with("[Morva\\X]", "Dimension", "10"), ""},
        {with("[Morva\\Y]", "Active", "-1"), ""},
        {with("[Morva\\Z]", "Vel", "0"), ""},
        {with("[Morva\\A]", "LimitSw0Type", "3"), ""},
        {with("[Morva]", "TriggerSignal", "0"), ""},
        {with("[IoCard1]", "IoCard1Typ", "16777215"), ""},
        {with("[Morva\\X]", "LimitMin", "-1e15"), ""},
        {with("[Morva\\X]", "Dimension", "9.6"), ""},
        {with("[Morva]", "RS232Baud", "9600"), ""},
        {with("[Morva]", "RS232Baud", "115200"), ""},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[0].Dimension = 3;
        FileRefusal refusal;
        const int read = ReadCheckedIniFile(0, File("range.ini", c.text).string(), 1, 0, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(read, *c.reason == '\0' ? 1 : 0) << c.reason;
        if (*c.reason != '\0') {
            EXPECT_EQ(g_AxisParams[0].Dimension, 3) << c.reason;
        }
    }
}

// A key with a blank before its "=", or a blank or tab before it, is another key to the reader
// (the Windows program's too): the value would not be taken. The refusal names that line
// rather than say the section lacks the key. A last line without its line end may be whole:
// the refusal says that a line end after it is enough.
TEST_F(IniReaderTest, ALineNotTakenAsItsKeyIsNamed) {
    const std::string whole = Bytes(Fixture("defaults_parameters.ini"));
    // The file with the line "key=..." of the section replaced.
    const auto replaced = [&whole](const char* section, const std::string& key, const std::string& line) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + line + whole.substr(whole.find('\r', at));
    };
    const auto lineOf = [&whole](const char* section, const std::string& key) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return std::to_string(std::count(whole.begin(), whole.begin() + static_cast<long>(at), '\n') + 1);
    };
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {replaced("[Morva\\X]", "Vel", "Vel = 12.5"),
         "Line " + lineOf("[Morva\\X]", "Vel") +
             ", \"Vel = 12.5\", is not taken as Vel: a key stands at the start of its line, with \"=\" right "
             "after it."},
        {replaced("[Morva\\Y]", "JoyVel", "\tJoyVel=12.5"),
         "Line " + lineOf("[Morva\\Y]", "JoyVel") +
             ", \"\\x09JoyVel=12.5\", is not taken as JoyVel: a key stands at the start of its line, with "
             "\"=\" "
             "right after it."},
        {replaced("[Morva]", "RS232Baud", "RS232Baud\t=38400"),
         "Line " + lineOf("[Morva]", "RS232Baud") +
             ", \"RS232Baud\\x09=38400\", is not taken as RS232Baud: a key stands at the start of its line, "
             "with "
             "\"=\" right after it."},
        // Leading blanks are skipped, as the Windows program skips them.
        {replaced("[Morva\\X]", "Vel", "   Vel=12.5"), ""},
        // A whole last line without its line end (a file cut just before it, or ended so by hand).
        {whole.substr(0, whole.size() - 4),
         "Line 587, \"Brake=0\", has no line end: the file may have been cut off there. If the line is "
         "whole, a "
         "line end after it is enough."},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[0].Vel = 42.0;
        FileRefusal refusal;
        const int read = ReadCheckedIniFile(0, File("key.ini", c.text).string(), 1, 0, &refusal);
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(read, c.reason.empty() ? 1 : 0) << c.reason;
        if (!c.reason.empty()) {
            EXPECT_EQ(g_AxisParams[0].Vel, 42.0) << c.reason;
        }
    }
}

// A file that cannot be read, or holds nothing to read, is refused with its reason; the
// reader alone gives 0 for each, as before.
TEST_F(IniReaderTest, AFileThatCannotBeReadOrHoldsNoParametersSaysWhy) {
    fs::create_directory(dir_ / "folder.ini");
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir_ / "missing.ini", "It does not exist."},
        {dir_ / "folder.ini", "It is a folder, not a file."},
        {File("empty.ini", ""), "It is empty."},
        {File("junk.ini", "junk\r\n\r\nmore junk"), "It holds no parameters."},
        {File("other.ini", "[Nothing]\r\nKey=1\r\n"), "It holds no parameters."},
        {Fixture("vorix_inside.ini"), "It holds no parameters."},
    };
    for (const auto& c : cases) {
        InitDefaults();
        g_AxisParams[0].Vel = 42.0;
        FileRefusal refusal;
        EXPECT_EQ(ReadCheckedIniFile(0, c.path.string(), 1, 0, &refusal), 0) << c.reason;
        EXPECT_EQ(FileRefusalReason(refusal), c.reason);
        EXPECT_EQ(g_AxisParams[0].Vel, 42.0) << c.reason;
    }
    if (::geteuid() != 0) {
        const fs::path locked = File("locked.ini", Bytes(Fixture("defaults_parameters.ini")));
        fs::permissions(locked, fs::perms::none);
        FileRefusal refusal;
        EXPECT_EQ(ReadCheckedIniFile(0, locked.string(), 1, 0, &refusal), 0);
        EXPECT_EQ(FileRefusalReason(refusal), "It cannot be read.");
    }
}

TEST_F(IniReaderTest, LongLinesStayWhole) {
    const std::string name = "/data/" + std::string(300, 'q') + ".qpl";
    ReadIniFile(0, File("l.ini", "[DLG\\5]\r\nQplFile=" + name + "\r\nLoops=4\r\n").string(), 0, 0);
    EXPECT_EQ(g_QplFile, name);
    EXPECT_EQ(g_PositionListSettings.Loops, 4);
}

}  // namespace
