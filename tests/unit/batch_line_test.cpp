// The batch command line: what each form of it asks for, the files it looks at and
// deletes, and the one result line a run prints.
#include "app/batch_line.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "core/program_folders.h"
#include "link/start_port.h"

namespace {

using Words = std::vector<std::string>;

// One command line and what parsing it must leave in the globals. In rows with action 0 only the
// action and the invalid flag are checked, so their other fields are fillers.
struct ParseCase {
    const char* line;
    unsigned action;
    int slot;
    const char* port;
    const char* address;
    const char* folder;
    const char* file;  // the one file field that is set
};

// Returns the first file name that is set, in the order INI, ETS, COR, MAC, or an empty string.
// When two are set, as with a companion file, it reports only the first, so such tests read the
// fields directly.
std::string FileField() {
    const BatchArguments& a = g_BatchArguments;
    for (const std::string* f : {&a.IniFile, &a.EtsFile, &a.CorFile, &a.MacFile}) {
        if (!f->empty()) return *f;
    }
    return {};
}

TEST(BatchLine, FormsAndWhatTheyAskFor) {
    // The action is a set of bits: 1 stores an INI file, 2 an ETS file, 16 an INI file in an ETS
    // slot, 32 a COR file and 128 a MAC file, while 512 deletes macros. A slot of -1 comes from
    // "ETS#", which names no slot number. A port must be upper case and in range: com3, COM0 and
    // COM300 are not taken.
    const ParseCase cases[] = {
        {"COM3", 0, -1, "", "", "", ""},
        {"COM3 stage", 0, -1, "", "", "", ""},
        {"com3 C:\\data\\stage.ini", 0, -1, "", "", "", ""},
        {"COM300 x.ini", 0, -1, "", "", "", ""},
        {"COM0 x.ini", 0, -1, "", "", "", ""},
        {"COM3 C:\\data\\stage.ini", 1, 0, "3", "", "C:\\data\\", "stage.ini"},
        {"COM3 C:\\data\\STAGE.INI", 1, 0, "3", "", "C:\\data\\", "STAGE.INI"},
        {"COM3 /data/stage.vrx", 1, 0, "3", "", "/data/", "stage.vrx"},
        {"COM3 C:stage.ini", 1, 0, "3", "", "C:\\", "stage.ini"},
        // Only an upper-case letter in front makes a ':' a drive; elsewhere it is a name's.
        {"COM3 x:y.ini", 1, 0, "3", "", "", "x:y.ini"},
        {"COM3 /data/C:y.ini", 1, 0, "3", "", "/data/", "C:y.ini"},
        {"COM3 ab:y.ini", 1, 0, "3", "", "", "ab:y.ini"},
        {"COM3 stage.ini", 1, 0, "3", "", "", "stage.ini"},
        {"USER1 COM3 C:\\data\\stage.ini", 16, 1, "3", "", "C:\\data\\", "stage.ini"},
        // Behind the port a keyword is part of the path.
        {"COM3 USER1 C:\\data\\stage.ini", 1, 0, "3", "", "USER1 C:\\data\\", "stage.ini"},
        {"ETS3 COM12 /d/x.ets", 2, 3, "12", "", "/d/", "x.ets"},
        {"ETS# COM3 /d/x.ets", 2, -1, "3", "", "/d/", "x.ets"},
        {"COR2 COM3 /d/x.cor", 32, 2, "3", "", "/d/", "x.cor"},
        {"MAC3 COM3 /d/x.mac", 128, 0, "3", "", "/d/", "x.mac"},
        {"MACCLR COM3", 512, 0, "3", "", "", ""},
        {"MACCLR5 COM3", 512, 0, "3", "", "", ""},
        {"192.168.0.10 C:\\data\\stage.ini", 1, 0, "", "192.168.0.10", "C:\\data\\", "stage.ini"},
        {"COM3 192.168.0.10 x.ini", 1, 0, "", "192.168.0.10", "", "x.ini"},
        {"999.1.1.1 x.ini", 0, -1, "", "", "", ""},
        {"COM3 \"/my data/stage.ini\"", 1, 0, "3", "", "/my data/", "stage.ini"},
    };
    for (const ParseCase& c : cases) {
        // Starts as true, so the parser has to clear it itself.
        bool invalid = true;
        // The flag is false here, where the paths are made up; the tests that work with real files
        // pass true.
        const unsigned action = ParseBatchLine(c.line, BatchParseEnv{"/cwd/", false}, &invalid);
        EXPECT_FALSE(invalid) << c.line;
        EXPECT_EQ(action, c.action) << c.line;
        // Zero without the invalid flag means the line is no batch line at all. A broken batch
        // line also returns zero but sets the flag.
        if (action == 0) continue;
        EXPECT_EQ(g_BatchAction, c.action) << c.line;
        EXPECT_EQ(g_BatchSlot, c.slot) << c.line;
        EXPECT_EQ(g_BatchArguments.PortNumber, c.port) << c.line;
        EXPECT_EQ(g_BatchArguments.IpAddress, c.address) << c.line;
        EXPECT_EQ(g_BatchArguments.Folder, c.folder) << c.line;
        EXPECT_EQ(FileField(), c.file) << c.line;
    }
}

TEST(BatchLine, KeywordsOnlyCountInFrontOfThePortAndTheAddressWins) {
    ParseBatchLine("COM3 192.168.0.10 x.ini", BatchParseEnv{"/cwd/", false}, nullptr);
    // Arguments keeps only what stands in front of the word taken as the connection. Here that is
    // the address, so "COM3 " is left over, although COM3 alone would have been a valid port.
    EXPECT_EQ(g_BatchArguments.Arguments, "COM3 ");
    ParseBatchLine("USER2 COM3 x.ini", BatchParseEnv{"/cwd/", false}, nullptr);
    EXPECT_EQ(g_BatchArguments.Arguments, "USER2 ");

    ParseBatchLine("COM3 x.ins", BatchParseEnv{"/cwd/", false}, nullptr);
    // A snippet shares action 1 with a full INI file, so this flag is what tells the two apart in
    // the result line.
    EXPECT_EQ(g_BatchIsSnippet, 1);
    EXPECT_EQ(g_BatchAction, 1u);
}

TEST(BatchLine, MacroNumbersAndAxisLimits) {
    struct Case {
        const char* line;
        int macro;
        int axes;
    };
    // -1 means no number was given or it was not accepted, as with MACCLR9 and AXES5. AXBITS
    // yields the position of the highest set bit, not the number of bits: 3 gives 2 and 4 gives 3,
    // while 9 gives 0. Given together, a non-zero AXBITS wins over AXES, and AXBITS0 leaves the
    // choice to AXES.
    const Case cases[] = {
        {"MACCLR COM3", -1, -1},    {"MACCLR5 COM3", 5, -1},     {"MACCLR0 COM3", 0, -1},
        {"MACCLR9 COM3", -1, -1},   {"MAC7 COM3 x.mac", 7, -1},  {"MAC COM3 x.mac", -1, -1},
        {"AXBITS3 COM3 x.ini", -1, 2}, {"AXBITS4 COM3 x.ini", -1, 3}, {"AXBITS1 COM3 x.ini", -1, 1},
        {"AXBITS0 COM3 x.ini", -1, 0}, {"AXBITS9 COM3 x.ini", -1, 0}, {"AXES3 COM3 x.ini", -1, 3},
        {"AXES5 COM3 x.ini", -1, -1}, {"AXBITS1 AXES4 COM3 x.ini", -1, 1}, {"AXBITS0 AXES4 COM3 x.ini", -1, 4},
    };
    for (const Case& c : cases) {
        // The globals persist between calls, so a row expecting -1 after a row that set a number
        // also shows that each parse resets them.
        ParseBatchLine(c.line, BatchParseEnv{"/cwd/", false}, nullptr);
        EXPECT_EQ(g_BatchMacroNumber, c.macro) << c.line;
        EXPECT_EQ(g_BatchAxisCount, c.axes) << c.line;
    }
}

// The trailing slash matters: the tests append file names directly, and the parser's Folder ends
// in one too.
std::string Path(const QTemporaryDir& dir) {
    return dir.path().toStdString() + "/";
}

void Touch(const std::string& path) {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the parser looks for it.
    std::ofstream(path) << "x";
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

TEST(BatchLine, ReadTargetsGetTheirDefaultsAndLoseTheirStaleFile) {
    QTemporaryDir dir;
    const std::string cwd = Path(dir);
    struct Case {
        const char* line;
        unsigned action;
        const char* file;
    };
    // Without a name the target is MORVA_READOUT with the extension of its kind. A name without an
    // extension gets one, so "slot" becomes slot.ets, while setup.txt keeps its own.
    const Case cases[] = {
        {"READ COM3", 4, "MORVA_READOUT.ini"},
        {"READ ETS# COM3 slot", 8, "slot.ets"},
        {"READ ETS1 COM3", 8, "MORVA_READOUT.ets"},
        {"READ COR2 COM3 corr", 64, "corr.cor"},
        {"READ MAC4 COM3", 256, "MORVA_READOUT.mac"},
        {"READ COM3 setup.txt", 4, "setup.txt"},
    };
    for (const Case& c : cases) {
        // The file must exist beforehand, or its absence after parsing would prove nothing.
        // Deleting it keeps an old read-out from passing for the result of a failed run.
        Touch(cwd + c.file);
        bool invalid = true;
        EXPECT_EQ(ParseBatchLine(c.line, BatchParseEnv{cwd, true}, &invalid), c.action) << c.line;
        EXPECT_FALSE(invalid);
        // Given without a folder, the target lies in the current folder, where a script looks.
        EXPECT_EQ(g_BatchArguments.Folder, cwd) << c.line;
        EXPECT_EQ(FileField(), c.file) << c.line;
        EXPECT_FALSE(Exists(cwd + c.file)) << c.line;
    }
    // A folder written in the line wins over the current one, which is set to another path here to
    // show the difference.
    ParseBatchLine(("READ ETS# COM3 " + cwd + "out").c_str(), BatchParseEnv{"/elsewhere/", true}, nullptr);
    EXPECT_EQ(g_BatchSlot, -1);
    EXPECT_EQ(g_BatchArguments.Folder, cwd);
    EXPECT_EQ(g_BatchArguments.EtsFile, "out.ets");
}

TEST(BatchLine, AnOverLongNameIsRefusedAndNothingIsDeleted) {
    QTemporaryDir dir;
    const std::string folder = Path(dir);
    const std::string name(70, 'n');
    // The name the 63-character limit would have cut it to.
    Touch(folder + name.substr(0, 63));
    // Starts as false this time, since the parser has to set it.
    bool invalid = false;
    // The name has 70 characters against a limit of 63. Cutting it would make the parser delete a
    // different file, the one created above, so the line is refused as a whole.
    EXPECT_EQ(ParseBatchLine("READ COM3 " + folder + name, BatchParseEnv{"/cwd/", true}, &invalid), 0u);
    EXPECT_TRUE(invalid);
    EXPECT_EQ(g_BatchStatus, 0x8u);
    // The return value of 0 stops the run, but the global keeps the action so that the result line
    // can still say which operation failed.
    EXPECT_EQ(g_BatchAction, 4u);
    EXPECT_TRUE(Exists(folder + name.substr(0, 63)));
    EXPECT_EQ(FormatBatchResultLine(g_BatchAction, g_BatchStatus, 0, g_BatchSlot, g_BatchMacroNumber, 0),
              "1, Read INI file from MORVA = ERROR: File error.");

    EXPECT_EQ(ParseBatchLine("COM3 /d/" + name + ".ini", BatchParseEnv{"/cwd/", true}, &invalid), 0u);
    EXPECT_TRUE(invalid);
    EXPECT_EQ(g_BatchStatus, 0x8u);
    // The folder has a length limit of its own: the name x.ini is short, yet 260 letters in front
    // of it are refused.
    EXPECT_EQ(ParseBatchLine("COM3 /" + std::string(260, 'd') + "/x.ini", BatchParseEnv{"/cwd/", true}, &invalid),
              0u);
    EXPECT_TRUE(invalid);
}

TEST(BatchLine, CompanionFilesComeFromTheFilesFolder) {
    QTemporaryDir dir;
    const std::string folder = Path(dir);
    // The file created first is not the one expected below. A.ETS comes first by name, and its
    // upper-case extension must count as well.
    Touch(folder + "b.ets");
    Touch(folder + "A.ETS");
    Touch(folder + "stage.ini");
    bool invalid = true;
    // 3 is 1 + 2: the path names the INI file, and the ETS2 keyword adds an ETS file from the same
    // folder and sets the slot.
    EXPECT_EQ(ParseBatchLine("ETS2 COM3 " + folder + "stage.ini", BatchParseEnv{"/cwd/", true}, &invalid), 3u);
    EXPECT_FALSE(invalid);
    EXPECT_EQ(g_BatchArguments.EtsFile, "A.ETS");
    EXPECT_EQ(g_BatchArguments.IniFile, "stage.ini");
    EXPECT_EQ(g_BatchSlot, 2);

    // The same the other way round: the path names the ETS file and the INI keyword asks for its
    // companion.
    EXPECT_EQ(ParseBatchLine("INI COM3 " + folder + "b.ets", BatchParseEnv{"/cwd/", true}, &invalid), 3u);
    EXPECT_EQ(g_BatchArguments.IniFile, "stage.ini");

    QTemporaryDir empty;
    Touch(Path(empty) + "x.ets");
    EXPECT_EQ(ParseBatchLine("INI COM3 " + Path(empty) + "x.ets", BatchParseEnv{"/cwd/", true}, &invalid), 0u);
    EXPECT_TRUE(invalid);
    // 0x4008 is 0x4000, not a valid command line, plus 0x8, a file error. Unlike with the
    // over-long name, the result line shows no action here.
    EXPECT_EQ(g_BatchStatus, 0x4008u);
    EXPECT_EQ(FormatBatchResultLine(g_BatchAction, g_BatchStatus, 0, g_BatchSlot, g_BatchMacroNumber, 0),
              "1, No command line mode ERROR: File error, Command Line mode not valid.");
}

// The inputs of one result line and its exact text. Language 0 is English, 1 German and 2 French;
// a macro of -1 means no number was given.
struct LineCase {
    unsigned action;
    unsigned status;
    int snippet;
    int slot;
    int macro;
    int language;
    const char* line;
};

TEST(BatchResult, Lines) {
    // In the status, the bits from 0x10000 up record finished steps and the lower ones record
    // errors. Success needs 0x10000 and 0x40000 together, and an additional 0x20000 changes
    // nothing. If a step is missing and no error bit explains it, the line prints both values, as
    // for 0x30000. Error texts mostly follow the bits upwards, but the one for 0x80 comes last:
    // 0x10188 lists 0x8, then 0x100, then 0x80. For deleting, macro 0 and -1 both mean all macros.
    const LineCase cases[] = {
        {1, 0x50000, 0, 0, -1, 0, "0, Store INI file in MORVA = Successful"},
        {1, 0x70000, 1, 0, -1, 0, "0, Store INS snippet in MORVA = Successful"},
        {1, 0x70800, 0, 0, -1, 0, "2, Store INI file in MORVA = Successful, some parameters not accepted"},
        {1, 0x1, 0, 0, -1, 0, "1, Store INI file in MORVA = ERROR: COM port not connected."},
        {2, 0x50000, 0, 1, -1, 0, "0, Store ETS file in ETS1 = Successful"},
        {2, 0x10400, 0, 2, -1, 0, "1, Store ETS file in ETS2 = ERROR: ETS error."},
        {3, 0x30100, 0, 0, -1, 0, "1, Store INI and ETS0 files = ERROR: Transmission of INI file."},
        {4, 0x50000, 0, 0, -1, 0, "0, Read INI file from MORVA = Successful"},
        {8, 0x10008, 0, 3, -1, 0, "1, Read ETS3 file from MORVA = ERROR: File error."},
        {16, 0x10080, 0, 1, -1, 0, "1, Store INI file in ETS1 = ERROR: Error while sending parameters."},
        {32, 0x50000, 0, 0, -1, 0, "0, Store COR file in ETS0 = Successful"},
        {64, 0x50000, 0, 1, -1, 0, "0, Read COR1 file from MORVA = Successful"},
        {128, 0x30000, 0, 0, -1, 0,
         "1, Store MAC file in MORVA = ERROR: Not all tasks completed (should:0x00050000:, is:0x00030000)."},
        {256, 0x70000, 0, 0, 4, 0, "0, Read macro 4 from MORVA = Successful"},
        {256, 0x70000, 0, 0, -1, 0, "0, Read macro 0 from MORVA = Successful"},
        {512, 0x50000, 0, 0, 5, 0, "0, Delete MORVA macro 5 = Successful"},
        {512, 0x50000, 0, 0, -1, 0, "0, Delete all MORVA macros = Successful"},
        {512, 0x50000, 0, 0, 0, 0, "0, Delete all MORVA macros = Successful"},
        {0, 0x4000, 0, 0, -1, 0, "1, No command line mode ERROR: Command Line mode not valid."},
        {1, 0x1D, 0, 0, -1, 0,
         "1, Store INI file in MORVA = ERROR: COM port not connected, File error, Dropfile function failed, "
         "INI file could not be read."},
        {1, 0x10FE0, 0, 0, -1, 0,
         "1, Store INI file in MORVA = ERROR: Save instruction failed, Communication error, Transmission of INI "
         "file, Transmission of ETS file, ETS error, Some parameters were not accepted, Error while sending "
         "parameters."},
        // German.
        {1, 0x50000, 0, 0, -1, 1, "0, INI Datei in MORVA speichern = Erfolgreich"},
        {1, 0x70800, 0, 0, -1, 1,
         "2, INI Datei in MORVA speichern = Erfolgreich, manche Parameter nicht akzeptiert"},
        {1, 0x10188, 0, 0, -1, 1,
         "1, INI Datei in MORVA speichern = FEHLER: Dateifehler, \xc3\x9c"
         "bertragung der INI Datei, Fehler beim Senden der Parameter."},
        {2, 0x10400, 0, 2, -1, 1, "1, ETS Datei in ETS2 speichern = FEHLER: ETS Fehler."},
        {128, 0x30000, 0, 0, -1, 1,
         "1, MAC Datei in MORVA speichern = FEHLER: Nicht alle Aufgaben wurden erledigt (soll:0x00050000:, "
         "ist:0x00030000)."},
        {512, 0x50000, 0, 0, -1, 1, "0, Alle MORVA Makros loeschen = Erfolgreich"},
        {256, 0x70000, 0, 0, 2, 1, "0, MORVA Makro 2 auslesen = Erfolgreich"},
        {0, 0x4008, 0, 0, -1, 1,
         "1, Kein Kommandozeilen-Modus FEHLER: Dateifehler, Ung\xc3\xbcltiger Kommandozeilen-Modus."},
        // French lines are English.
        {1, 0x50000, 0, 0, -1, 2, "0, Store INI file in MORVA = Successful"},
    };
    for (const LineCase& c : cases) {
        // The status is printed in hexadecimal on failure, so it can be found in the table above.
        EXPECT_EQ(FormatBatchResultLine(c.action, c.status, c.snippet, c.slot, c.macro, c.language), c.line)
            << std::hex << c.action << " " << c.status;
    }
    // 0 is success, 1 an error and 2 success with some parameters not accepted. 0x50800 gives 2
    // because 0x800 is its only low bit; with another error bit beside it, as in 0x10FE0 above,
    // the result is 1.
    EXPECT_EQ(BatchResultCode(0x50000), 0);
    EXPECT_EQ(BatchResultCode(0x50800), 2);
    EXPECT_EQ(BatchResultCode(0x10000), 1);
    EXPECT_EQ(BatchResultCode(0x58000), 1);  // every bit below 0x10000 but 0x800 is an error
    EXPECT_EQ(BatchResultCode(0x40000), 1);  // written but never connected
}

TEST(BatchLine, WhichCommandLinesAreBatchRuns) {
    // A lone port or address is an ordinary start that only picks the connection. It takes a
    // further word, such as a file or READ, to make a batch run.
    EXPECT_FALSE(IsBatchCommandLine(Words{}));
    EXPECT_FALSE(IsBatchCommandLine(Words{"COM3"}));
    EXPECT_FALSE(IsBatchCommandLine(Words{"127.0.0.1"}));
    EXPECT_FALSE(IsBatchCommandLine(Words{"com3", "x.ini"}));
    EXPECT_TRUE(IsBatchCommandLine(Words{"COM3", "x.ini"}));
    EXPECT_TRUE(IsBatchCommandLine(Words{"READ", "127.0.0.1"}));
    // Invalid batch lines are batch runs too: they print their line and end.
    EXPECT_TRUE(IsBatchCommandLine(Words{"INI", "COM3", "/nowhere/x.ets"}));
    // The shell has already removed the quotes, so a word with a space gets them back; otherwise
    // the parser could not tell where the path begins.
    EXPECT_EQ(JoinBatchArguments(Words{"ETS#", "COM3", "/my data/x.ets"}), "ETS# COM3 \"/my data/x.ets\"");

    EXPECT_EQ(IgnoredStartArguments(Words{"999.1.1.1", "com7", "localhost", "COM7", "127.0.0.1"}),
              (Words{"999.1.1.1", "com7", "localhost"}));
}

}  // namespace
