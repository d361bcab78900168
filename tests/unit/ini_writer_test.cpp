/*
 * Writes settings files into a temporary folder and checks their bytes, against stored fixtures,
 * by single lines, or by reading them back. Data passes through program globals such as g_Settings
 * and g_AxisParams: a test changes them, WriteIniFile turns them into text, and ReadIniFile fills
 * them again. A round trip therefore has to call InitDefaults between writing and reading, or
 * values left in memory would hide a key that is not read. What depends on the controller is
 * steered through g_IniHooks, which the base class empties before and after each test.
 */
#include "files/ini_writer.h"

#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_keys.h"
#include "files/ini_reader.h"
#include "ini_test_support.h"

namespace {

using namespace ini_test;

class IniWriterTest : public IniTest {};

// Line of key in the text of a written file, "" when missing.
std::string LineOf(const std::string& bytes, const std::string& key) {
    // The line break in front and the "=" behind make the key match as a whole, so "Type" is not
    // found inside "EncType=1". A key on the very first line has no break before it and counts as
    // missing.
    const auto at = bytes.find("\r\n" + key + "=");
    if (at == std::string::npos) return {};
    const auto end = bytes.find("\r\n", at + 2);
    // Skips the two bytes of the line break. Without a closing break the count becomes huge and
    // substr stops at the end of the text.
    return bytes.substr(at + 2, end - at - 2);
}

TEST_F(IniWriterTest, DefaultsGiveTheDocumentedFiles) {
    const fs::path settings = dir_ / "Kelvane.ini";
    ASSERT_EQ(WriteIniFile(settings.string(), 1), 1);
    EXPECT_EQ(Bytes(settings), Bytes(Fixture("defaults_full.ini")));

    const fs::path parameters = dir_ / "MORVA_READOUT.ini";
    ASSERT_EQ(WriteIniFile(parameters.string(), 0), 1);
    EXPECT_EQ(Bytes(parameters), Bytes(Fixture("defaults_parameters.ini")));
    // Reading the parameter file must also reset FileVersion, which the full file written before
    // carries as a key.
    EXPECT_EQ(ReadIniFile(0, parameters.string(), 0, 0), 1);
    EXPECT_EQ(g_Settings.FileVersion, 1.0) << "a file without FileVersion counts as 1.0";
}

// Gives every written field a value other than its default, so a key that is
// written but not read back shows up as a difference.
void ChangeEveryField() {
    std::vector<IniFields> sections{
        ConnectFields(),     ManualMoveFields(),   IoMonitorFields(), TerminalFields(),
        MeanderFields(),     PositionListFields(), HdiFields(),       IoLabelFields(),
        EncoderInfoFields(), ScopeFields(),        OvraSpeedFields(), EtsFields(),
        IoCardFields(0),     IoCardFields(1),      OvraIoFields(),    ControllerFields({true, {}, true})};
    sections.push_back(CommonFields({true, {}, false}));
    for (int k = 1; k <= 12; ++k) sections.push_back(FKeyFields(k));
    for (int a = 0; a < 3; ++a) sections.push_back(OvraAxisFields(a));
    for (int a = 0; a < 4; ++a) sections.push_back(AxisFields(a));
    // Counts through all sections, so neighbouring fields get different steps: the first int grows
    // by 3, the fourth by 6, the fifth by 2. The step is never zero. Targets that are neither int
    // nor double are skipped here and set by hand below.
    int n = 0;
    for (const IniFields& fields : sections) {
        for (const IniField& f : fields) {
            ++n;
            if (auto* i = std::get_if<int*>(&f.target)) {
                **i += 2 + n % 5;
            } else if (auto* d = std::get_if<double*>(&f.target)) {
                **d += 0.25 * (1 + n % 7);
            }
        }
    }
    // These assignments come after the loop so that they replace whatever it added to the same
    // fields.
    g_Language = 2;
    g_Settings.LastDialog = 40;
    g_Settings.UseColor = 2;
    g_Settings.DetectCtrlChange = 2;
    g_PortName = "COM12";
    g_QplFile = "/home/u/list \u00E9t\u00E9.qpl";
    g_IoLabels.In[5] = "Lamp \u20AC";
    // Holds line breaks on purpose, as a value in the file has to fit on one line.
    g_FKeys[3].FKeyCommands = "!vel x 5\n?vel x\r";
    g_FKeys[3].FKeyFileName = "/tmp/k.qcl";
    g_HdiSettings.ZwAxis = 'x';
    g_HdiSettings.KeyFuncText = "keys";
    g_CtrlParams.IPaddr = "10.0.0.7";
    for (AxisParams& a : g_AxisParams) {
        a.EncType = 1;
        a.Gear = 2.5;
        a.Pitch = 0.5;
        a.ControllerFactor2 = 7.5;
    }
}

TEST_F(IniWriterTest, WrittenFileReadsBackToTheSameState) {
    // With this type and firmware the network keys are written too, so the address set above takes
    // part in the round trip.
    g_IniHooks.controllerType = [] { return 0x100u; };
    g_IniHooks.firmwareVersion = [] { return 9.99; };
    ChangeEveryField();
    const fs::path first = dir_ / "Kelvane.ini";
    ASSERT_EQ(WriteIniFile(first.string(), 1), 1);

    // Drops the changed values, so that what the second file holds can only come from reading the
    // first.
    InitDefaults();
    ASSERT_EQ(ReadIniFile(0, first.string(), 0, 0), 1);
    // Sets the language again where the system lacks its locale, so the comparison does not depend
    // on the machine.
    if (!IsLanguageLocaleInstalled(2)) g_Language = 2;
    // The second file goes to another folder but keeps its name, because the name decides whether
    // some keys are written.
    const fs::path second = dir_ / "again" / "Kelvane.ini";
    fs::create_directories(second.parent_path());
    ASSERT_EQ(WriteIniFile(second.string(), 1), 1);
    EXPECT_EQ(Bytes(second), Bytes(first));
}

TEST_F(IniWriterTest, ConditionalAndDerivedKeys) {
    g_Settings.IgnoreIniKelvaneSettings = 1;
    g_AxisParams[0].EncType = 1;
    g_AxisParams[1].EncType = 2;
    g_AxisParams[0].CalBSpeed = 0.12345678;
    // UseCalVelAccel is one key for both flags: 0 and 1 here give 1.
    g_ManualMoveSettings.UseCalRmVel = 0;
    g_ManualMoveSettings.UseCalRmAccel = 1;
    // Semicolons and colons inside the commands are dropped and the line break becomes a
    // semicolon, so this text is written as "ab;cd".
    g_FKeys[1].FKeyCommands = "a;b\nc:d";
    g_IniHooks.serialNumber = [] { return std::string("-"); };

    ASSERT_EQ(WriteIniFile((dir_ / "Kelvane.ini").string(), 1), 1);
    const std::string settings = Bytes(dir_ / "Kelvane.ini");
    EXPECT_EQ(LineOf(settings, "IgnoreIniKelvaneSettings"), "IgnoreIniKelvaneSettings=1");
    EXPECT_EQ(LineOf(settings, "ReadFromMorvaSN"), "ReadFromMorvaSN=-");
    EXPECT_NE(settings.find("\r\nReadFromMorvaSN=-\r\nIgnoreIniKelvaneSettings=1\r\n"), std::string::npos);
    // EncTTL is derived from EncType: type 1 gives 1, type 2 gives 0.
    EXPECT_NE(settings.find("\r\nEncTTL=1\r\nEncType=1\r\n"), std::string::npos);
    EXPECT_NE(settings.find("\r\nEncTTL=0\r\nEncType=2\r\n"), std::string::npos);
    EXPECT_EQ(LineOf(settings, "CalBSpeed"), "CalBSpeed=0.123457");
    EXPECT_EQ(LineOf(settings, "UseCalVelAccel"), "UseCalVelAccel=1");
    EXPECT_EQ(LineOf(settings, "FKeyCommands"), "FKeyCommands=ab;cd");
    // Without a controller hook the network keys are left out. LineOf would return "IPaddr=" for a
    // key with an empty value, so "" means there is no such line.
    EXPECT_EQ(LineOf(settings, "IPaddr"), "");

    // The setting is still 1, but under another file name its key is not written.
    ASSERT_EQ(WriteIniFile((dir_ / "saved.ini").string(), 1), 1);
    const std::string saved = Bytes(dir_ / "saved.ini");
    EXPECT_EQ(LineOf(saved, "IgnoreIniKelvaneSettings"), "");
    EXPECT_EQ(saved.find("FileVersion"), saved.find("FileVersion=2.24"));
}

TEST_F(IniWriterTest, NetworkKeysNeedTheNetworkControllerAndFirmware) {
    struct Case {
        unsigned type;
        double firmware;
        bool written;
    };
    // The keys need both type 0x100 and firmware from 1.732 on; 1.731 is just below the limit.
    const Case cases[] = {
        {0x100, 9.99, true}, {0x100, 1.732, true}, {0x100, 1.731, false}, {0x200, 9.99, false}};
    for (const auto& c : cases) {
        g_IniHooks.controllerType = [&] { return c.type; };
        g_IniHooks.firmwareVersion = [&] { return c.firmware; };
        ASSERT_EQ(WriteIniFile((dir_ / "n.ini").string(), 0), 1);
        const std::string bytes = Bytes(dir_ / "n.ini");
        // The neighbouring keys belong to the expected text, so it also fixes the position of the
        // network keys and, when they are absent, that nothing stands in the gap.
        const std::string expected =
            c.written ? "\r\nRS232Baud=57600\r\nIPaddr=0.0.0.0\r\nNetmask=255.255.255.0\r\n"
                        "Gateway=192.168.1.254\r\nADigInTyp0=1\r\n"
                      : "\r\nRS232Baud=57600\r\nADigInTyp0=1\r\n";
        EXPECT_NE(bytes.find(expected), std::string::npos) << c.type << " " << c.firmware;
    }
}

TEST_F(IniWriterTest, FailedWriteKeepsThePreviousFile) {
    const fs::path file = dir_ / "Kelvane.ini";
    WriteBytes(file, "[Common]\r\nLanguage=1\r\n");
    // Only the folder loses its write permission, not the file, so the refusal shows that writing
    // needs a new entry in the folder. Root is not bound by these permissions, so the test needs
    // an ordinary user.
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    int failure = 0;
    EXPECT_EQ(WriteIniFile(file.string(), 1, &failure), 0);
    EXPECT_EQ(failure, EACCES);
    // Has to come before the next steps and TearDown, which create and remove entries in this
    // folder.
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Bytes(file), "[Common]\r\nLanguage=1\r\n");

    // A missing folder is not created, and a folder that bears the target's name is left in place.
    EXPECT_EQ(WriteIniFile((dir_ / "no" / "such" / "x.ini").string(), 0), 0);
    fs::create_directories(dir_ / "folder.ini");
    EXPECT_EQ(WriteIniFile((dir_ / "folder.ini").string(), 0), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.ini"));
}

TEST_F(IniWriterTest, AWindowsFileWithAccentsReadsAsBeforeAndWritesBackByteIdentical) {
    const fs::path original = Copy("windows_umlauts.ini", "Kelvane.ini");
    ASSERT_EQ(ReadIniFile(0, original.string(), 0, 0), 1);
    EXPECT_EQ(g_IoLabels.In[0], "L\u00FCfter \u00E4");
    EXPECT_EQ(g_IoLabels.Out[0], "Cam\u00E9ra \u00B5");
    EXPECT_EQ(g_QplFile, "C:\\Daten\\Pr\u00E4parate 5 \u00B5m \u00E9t\u00E9.qpl");
    EXPECT_EQ(g_FKeys[1].FKeyFileName, "C:\\Makros\\F\u00FCnf \u00B5Schritte.txt");

    fs::create_directories(dir_ / "again");
    const fs::path written = dir_ / "again" / "Kelvane.ini";
    ASSERT_EQ(WriteIniFile(written.string(), 1), 1);
    // Holds only while the fixture lists its keys in the writer's own order and number format.
    EXPECT_EQ(Bytes(written), Bytes(original));
}

TEST_F(IniWriterTest, TextsOutsideWindows1252SurviveAWriteAndARead) {
    const std::string qpl =
        "/home/\u7528\u6237/\u041F\u0440\u0435\u043F\u0430\u0440\u0430\u0442\u044B/slides.qpl";
    const std::string macro = "/home/\u7528\u6237/\u043C\u0430\u043A\u0440\u043E\u0441.txt";
    g_QplFile = qpl;
    g_FKeys[3].FKeyFileName = macro;
    g_IoLabels.In[1] = "K\u00FChler";
    const fs::path file = dir_ / "Kelvane.ini";
    ASSERT_EQ(WriteIniFile(file.string(), 1), 1);
    const std::string bytes = Bytes(file);
    EXPECT_EQ(LineOf(bytes, "QplFile"), "QplFile=" + qpl) << "written in UTF-8";
    EXPECT_NE(bytes.find("\r\nFKeyFileName=" + macro + "\r\n"), std::string::npos);
    // The encoding is chosen line by line: this one takes the single byte FC for the umlaut
    // although other lines of the same file are UTF-8.
    EXPECT_EQ(LineOf(bytes, "In1"), "In1=K\xFChler") << "a line Windows-1252 holds stays in it";

    InitDefaults();
    ASSERT_EQ(ReadIniFile(0, file.string(), 0, 0), 1);
    EXPECT_EQ(g_QplFile, qpl);
    EXPECT_EQ(g_FKeys[3].FKeyFileName, macro);
    EXPECT_EQ(g_IoLabels.In[1], "K\u00FChler");
}

}  // namespace
