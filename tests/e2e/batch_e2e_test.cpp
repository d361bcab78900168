// Kelvane started by a script: one transfer named on the command line against the
// simulated controller, no display, one result line on stdout and its code as the exit
// status.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "common/kelvane_lines.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "kelvane_process.h"
#include "link/morva_driver.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "sim/server.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// Read from the controller into MORVA_READOUT.ini, then stored back from that file.
TEST_F(BatchE2e, ReadsTheParametersAndStoresThemBackByAddress) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, {"!vel x 17.25"});
    WriteFile(workDir_ + "MORVA_READOUT.ini", "stale");

    RunResult run = Run({"READ", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    const std::string readout = Slurp(workDir_ + "MORVA_READOUT.ini");
    EXPECT_NE(readout.find("17.25"), std::string::npos);
    EXPECT_EQ(readout.find("stale"), std::string::npos);
    // A batch run neither reads nor writes the settings file.
    EXPECT_FALSE(Exists(SettingsPath("Kelvane.ini")));

    Prepare(*sim, {"!vel x 3"});
    sim->Control().clearJournal();
    // The end-of-file mark (Ctrl-Z) older editors end a file with ends it: the file is whole.
    WriteFile(workDir_ + "stage.ini", readout + "\x1A");
    run = Run({"127.0.0.1", workDir_ + "stage.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!vel x 17.25"));
    EXPECT_TRUE(Journaled(sim->Control(), "!save"));
}

// Accelerations of an axis in degrees are the controller's values times 360000: the file
// holds them with the digits of the other values, not with the error of binary fractions.
TEST_F(BatchE2e, AReadFileHoldsConvertedValuesWithTheirOwnDigits) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, {"!dim 3 2 2 2", "!accel x 0.7", "!stopaccel x 1.4"});
    const RunResult run = Run({"READ", "127.0.0.1", workDir_ + "deg.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    const std::string ini = Slurp(workDir_ + "deg.ini");
    const std::string x = ini.substr(ini.find("[Morva\\X]"));
    EXPECT_NE(x.find("\r\nAccel=252000\r\nStopAccel=504000\r\n"), std::string::npos) << x.substr(0, 600);
}

// A read the controller did not answer whole writes no file: a store from it would give
// the controller values it never held. The stale target is gone all the same.
struct FailedRead {
    const char* fault;
    std::vector<std::string> words;
    const char* target;
    const char* line;
};

class BatchFailedRead : public BatchE2e, public testing::WithParamInterface<FailedRead> {};

TEST_P(BatchFailedRead, EndsWithTheFailureAndNoFile) {
    const FailedRead& c = GetParam();
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault(c.fault));
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + c.target, "stale");
    const RunResult run = Run(c.words, sim->TcpPort());
    EXPECT_EQ(run.out, std::string(c.line) + "\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_FALSE(Exists(workDir_ + c.target));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BatchFailedRead,
    testing::Values(FailedRead{"?vel:none",
                               {"READ", "127.0.0.1"},
                               "MORVA_READOUT.ini",
                               "1, Read INI file from MORVA = ERROR: INI file could not be read."},
                    // A link lost during the connect's own read fails the connect.
                    FailedRead{"?accel:lost",
                               {"READ", "127.0.0.1", "lost"},
                               "lost.ini",
                               "1, Read INI file from MORVA = ERROR: COM port not connected."},
                    FailedRead{"?etsmaxcur:lost",
                               {"READ", "ETS0", "127.0.0.1", "slot0"},
                               "slot0.ets",
                               "1, Read ETS0 file from MORVA = ERROR: ETS error."},
                    FailedRead{"?etsmaxcur:lost",
                               {"READ", "COR0", "127.0.0.1", "slot0"},
                               "slot0.cor",
                               "1, Read COR0 file from MORVA = ERROR: ETS error."},
                    // Another hardware code in the stage-memory read's identification: the
                    // identity changed within the read, and the I/O cards would seem to be
                    // gone.
                    FailedRead{"?det@5:reply=64",
                               {"READ", "127.0.0.1"},
                               "MORVA_READOUT.ini",
                               "1, Read INI file from MORVA = ERROR: INI file could not be read."},
                    // A part number, a stage serial number and temperature compensation
                    // the controller did not give would be written empty or as defaults.
                    FailedRead{"?etspartno:none",
                               {"READ", "ETS0", "127.0.0.1", "slot0"},
                               "slot0.ets",
                               "1, Read ETS0 file from MORVA = ERROR: ETS error."},
                    FailedRead{"?*@25:cut",
                               {"READ", "ETS0", "127.0.0.1", "slot0"},
                               "slot0.ets",
                               "1, Read ETS0 file from MORVA = ERROR: ETS error."},
                    FailedRead{"?stagesn:none",
                               {"READ", "COR0", "127.0.0.1", "slot0"},
                               "slot0.cor",
                               "1, Read COR0 file from MORVA = ERROR: ETS error."},
                    FailedRead{"?etstempco:none",
                               {"READ", "COR0", "127.0.0.1", "slot0"},
                               "slot0.cor",
                               "1, Read COR0 file from MORVA = ERROR: ETS error."},
                    // The stage memory's firmware number asked before the read did not come.
                    FailedRead{"?etsfirmware@1:none",
                               {"READ", "ETS0", "127.0.0.1", "slot0"},
                               "slot0.ets",
                               "1, Read ETS0 file from MORVA = ERROR: ETS error."},
                    FailedRead{"?etsfirmware@1:reply=abc",
                               {"READ", "COR0", "127.0.0.1", "slot0"},
                               "slot0.cor",
                               "1, Read COR0 file from MORVA = ERROR: ETS error."},
                    // Integers beyond the range of int, which would have been wrapped into
                    // other numbers (4294967297 into 1) and sent back by a store.
                    FailedRead{"?swdir:reply=4294967297",
                               {"READ", "127.0.0.1"},
                               "MORVA_READOUT.ini",
                               "1, Read INI file from MORVA = ERROR: INI file could not be read."},
                    FailedRead{"?etsswact:reply=1 12345678901 0",
                               {"READ", "ETS0", "127.0.0.1", "slot0"},
                               "slot0.ets",
                               "1, Read ETS0 file from MORVA = ERROR: ETS error."}),
    [](const testing::TestParamInfo<FailedRead>& info) {
        std::string name = info.param.target;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name + "_" + std::to_string(info.index);
    });

// A controller of old firmware has no store counter ("?save"), but stores with "!save".
TEST_F(BatchE2e, AnOldFirmwareStoresTheParameters) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp("qrn-160"));
    ASSERT_TRUE(sim);
    Prepare(*sim, {"!vel x 7.25"});
    RunResult run = Run({"READ", "127.0.0.1", workDir_ + "old.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    Prepare(*sim, {"!vel x 3"});
    run = Run({"127.0.0.1", workDir_ + "old.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!save"));
    EXPECT_NE(sim->Control().control("stored").find("vel x 7.25"), std::string::npos);
}

// A controller that runs the QUIRA set is switched only after a question, which a batch
// run never asks: it stays unconnected and keeps its set.
TEST_F(BatchE2e, AControllerInTheQuiraSetIsNotConnected) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp("workbay-quira"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"READ", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    for (const sim::JournalEntry& e : sim->Control().journal())
        EXPECT_EQ(e.line.find("setipreter"), std::string::npos) << e.line;
}

TEST_F(BatchE2e, AFailureEndsWithItsLineAnEmptyLineAndCodeOne) {
    const std::string kelvaneIni = "[Common]\r\nLastDialog=3\r\n";
    WriteFile(SettingsPath("Kelvane.ini"), kelvaneIni);
    WriteFile(workDir_ + "x.ini", "[Common]\r\n");
    int deadPort = 0;
    {
        const std::unique_ptr<TestSim> gone = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(gone);
        deadPort = gone->TcpPort();
    }
    RunResult run = Run({"127.0.0.1", workDir_ + "x.ini"}, deadPort);
    EXPECT_EQ(run.out, "1, Store INI file in MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);

    // Lines that cannot be run end before any connection.
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + "x.ets", "[ETS]\r\n");
    QTemporaryDir noIni;
    WriteFile(noIni.path().toStdString() + "/x.ets", "[ETS]\r\n");
    run = Run({"INI", "127.0.0.1", noIni.path().toStdString() + "/x.ets"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, No command line mode ERROR: File error, Command Line mode not valid.\n\n");
    EXPECT_EQ(run.exit, 1);

    const std::string longName(70, 'n');
    WriteFile(workDir_ + longName.substr(0, 63), "keep");
    run = Run({"READ", "127.0.0.1", workDir_ + longName}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: File error.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(Slurp(workDir_ + longName.substr(0, 63)), "keep");
    EXPECT_EQ(sim->Control().counters().bytesIn, 0);
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini")), kelvaneIni);
}

// A name, folder or path longer than the program takes is refused before anything is
// connected, and standard error says which, in one line: the name a READ target gets, its
// extension added, the folder of the current folder when the line gives none.
TEST_F(BatchE2e, ANameLongerThanTheProgramTakesIsSaidOnStandardError) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string name70(70, 'n');
    const std::string name61(61, 'r');
    const std::string deep = workDir_ + std::string(256, 'd') + "/";
    const std::string wide = workDir_ + std::string(230 - workDir_.size(), 'w') + "/";
    const struct {
        std::vector<std::string> words;
        std::string result;
        std::string line;
    } cases[] = {
        {{"READ", "127.0.0.1", workDir_ + name70},
         "1, Read INI file from MORVA = ERROR: File error.",
         "The file name \"" + name70 + "\" is longer than the 63 characters the program takes."},
        {{"READ", "ETS0", "127.0.0.1", name61},
         "1, Read ETS0 file from MORVA = ERROR: File error.",
         "The file name \"" + name61 + ".ets\" is longer than the 63 characters the program takes."},
        {{"127.0.0.1", workDir_ + name70 + ".ini"},
         "1, Store INI file in MORVA = ERROR: File error.",
         "The file name \"" + name70 + ".ini\" is longer than the 63 characters the program takes."},
        {{"MAC3", "127.0.0.1", deep + "demo.mac"},
         "1, Store MAC file in MORVA = ERROR: File error.",
         "The folder \"" + deep + "\" is longer than the 255 characters the program takes."},
        {{"127.0.0.1", wide + std::string(30, 'p') + ".ets"},
         "1, Store ETS file in ETS0 = ERROR: File error.",
         "The path \"" + wide + std::string(30, 'p') +
             ".ets\" is longer than the 255 characters the program "
             "takes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const RunResult run = Run(c.words, sim->TcpPort());
        EXPECT_EQ(run.out, c.result + "\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(KelvaneLines(run.err), std::vector<std::string>{"kelvane: " + c.line});
    }
    EXPECT_EQ(sim->Control().counters().bytesIn, 0);
}

// A ':' in a Linux name is part of the name, not the mark of a Windows drive.
TEST_F(BatchE2e, AColonBelongsToTheFileName) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    RunResult run = Run({"READ", "127.0.0.1", workDir_ + "r:1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_TRUE(Exists(workDir_ + "r:1.ini"));
    EXPECT_FALSE(Exists(workDir_ + "r:\\1.ini"));

    std::rename((workDir_ + "r:1.ini").c_str(), (workDir_ + "x:y.ini").c_str());
    run = Run({"127.0.0.1", "x:y.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
}

TEST_F(BatchE2e, AnEtsFileGoesToTheFirstPresentSlotAndASlotIsReadBack) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, {"!simets 0101"});
    sim->Control().clearJournal();
    RunResult run =
        Run({"ETS#", "127.0.0.1", std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store ETS file in ETS1 = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!etssave 1"));
    EXPECT_FALSE(Journaled(sim->Control(), "!etssave 3"));

    run = Run({"READ", "ETS1", "127.0.0.1", "slot1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read ETS1 file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(Slurp(workDir_ + "slot1.ets").find("["), std::string::npos);

    run = Run({"ETS2", "127.0.0.1", std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Store ETS file in ETS2 = ERROR: ETS error.\n\n");
    EXPECT_EQ(run.exit, 1);
}

// A stage memory's name shaped like an end-of-move status line ("Ab12.": five characters,
// the last a '.') is a name like any other: stored, read back and read into the file.
TEST_F(BatchE2e, ANameOfAStatusLinesLengthIsStoredAndRead) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string stage = Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets");
    const std::size_t at = stage.find("PartName=");
    ASSERT_NE(at, std::string::npos);
    // Other characters, and the characters of an end-of-move status line itself.
    for (const std::string name : {"Ab12.", "DATE.", "MMMM.", "----."}) {
        SCOPED_TRACE(name);
        std::string file = stage;
        file.replace(at, file.find('\r', at) - at, "PartName=" + name);
        WriteFile(workDir_ + "named.ets", file);
        RunResult run = Run({"ETS0", "127.0.0.1", workDir_ + "named.ets"}, sim->TcpPort());
        EXPECT_EQ(run.out, "0, Store ETS file in ETS0 = Successful\n") << run.err;
        EXPECT_EQ(run.exit, 0);
        EXPECT_TRUE(Journaled(sim->Control(), "!configetsname 0 " + name));

        std::remove((workDir_ + "named.ets").c_str());
        run = Run({"READ", "ETS0", "127.0.0.1", "named"}, sim->TcpPort());
        EXPECT_EQ(run.out, "0, Read ETS0 file from MORVA = Successful\n") << run.err;
        EXPECT_EQ(run.exit, 0);
        EXPECT_NE(Slurp(workDir_ + "named.ets").find("PartName=" + name + "\r\n"), std::string::npos);
    }
}

// A file cut short would program what it lacks as defaults (axes unassigned, the stage's
// input-device speeds), one with a value that is no number 0: neither reaches the stage
// memory, and standard error says why.
TEST_F(BatchE2e, ACutOrMalformedEtsFileIsNotProgrammed) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string whole = Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets");
    const std::size_t velMax = whole.find("VelMax", whole.find("CurrentAxis=Y"));
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {whole.substr(0, whole.find("VelMax", whole.find("CurrentAxis=Z"))),
         "The section [ETS] Z lacks VelMax."},
        {whole.substr(0, whole.find("JoyVel", whole.find("[ETS_OPTION1]"))),
         "The section [ETS_OPTION1] X lacks JoyVel."},
        {whole.substr(0, velMax) + "VelMax=abc" + whole.substr(whole.find('\r', velMax)),
         "The value of [ETS] Y VelMax, \"abc\", is not a number."},
        {whole.substr(0, velMax) + "VelMax=1\r5" + whole.substr(whole.find('\r', velMax)),
         "holds a carriage return that ends no line, while the file's lines end in line feeds."},
        {whole.substr(0, velMax) +
             std::string("VelMax=1\0"
                         "5",
                         10) +
             whole.substr(whole.find('\r', velMax)),
         "holds a NUL character, which no line of a text file holds."},
        // A name or part number with a control character, which the write does not send: shown,
        // not sent to the terminal.
        {whole.substr(0, whole.find("PartName=")) + "PartName=AB\tCD" +
             whole.substr(whole.find('\r', whole.find("PartName="))),
         "The value of [ETS] PartName, \"AB\\x09CD\", holds the control character 0x09, which the program "
         "does not send to the controller."},
        {whole.substr(0, whole.find("PartNo=")) + "PartNo=00-\x1b-7" +
             whole.substr(whole.find('\r', whole.find("PartNo="))),
         "The value of [ETS] PartNo, \"00-\\x1B-7\", holds the control character 0x1B, which the program "
         "does not send to the controller."},
        // The descriptors of Y, which the file uses, left out.
        {whole.substr(0, whole.find("CurrentAxis=Y", whole.find("[ETS_OPTION1]"))) +
             whole.substr(whole.find("[ETS_BRAKE]")),
         "The section [ETS_OPTION1] lacks CurrentAxis=Y."},
    };
    for (const auto& c : cases) {
        WriteFile(workDir_ + "bad.ets", c.text);
        sim->Control().clearJournal();
        const RunResult run = Run({"ETS0", "127.0.0.1", workDir_ + "bad.ets"}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store ETS file in ETS0 = ERROR: File error.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(
            run.err.find("kelvane: " + workDir_ + "bad.ets was refused; nothing of it was loaded or sent. "),
            std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(std::string(c.reason) + "\n"), std::string::npos) << run.err;
        // The scan's "!etsmode" is all that reached the stage memory, which keeps its name.
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            if (e.line.rfind("!etsmode", 0) == 0) continue;
            EXPECT_NE(e.line.rfind("!ets", 0), 0u) << e.line;
            EXPECT_NE(e.line.rfind("!config", 0), 0u) << e.line;
        }
        EXPECT_NE(sim->Control().control("ets stored 0").find("\nname SCAN 130x85\n"), std::string::npos);
    }
}

// A parameter file cut short would store defaults for what it lacks, one with a value that
// is no number of its field a 0 or the end of the int range: neither is sent, the controller
// keeps its working and stored parameters, and standard error says why.
TEST_F(BatchE2e, ACutOrMalformedIniFileIsNotStored) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string whole = Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ini/defaults_parameters.ini");
    // The line "key=..." after the section named, with the value bad.
    const auto with = [&whole](const char* section, const std::string& key, const std::string& bad) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + key + "=" + bad + whole.substr(whole.find('\r', at));
    };
    // The line "key=..." after the section named replaced, and its number.
    const auto withLine = [&whole](const char* section, const std::string& key, const std::string& line) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + line + whole.substr(whole.find('\r', at));
    };
    const std::size_t velAt = whole.find("\nVel=", whole.find("[Morva\\X]")) + 1;
    const std::string velLine =
        std::to_string(std::count(whole.begin(), whole.begin() + static_cast<long>(velAt), '\n') + 1);
    const std::size_t xAt = whole.find("[Morva\\X]");
    const std::string xLine =
        std::to_string(std::count(whole.begin(), whole.begin() + static_cast<long>(xAt), '\n') + 1);
    const std::string lowerX = whole.substr(0, xAt) + "[morva\\x]" + whole.substr(xAt + 9);
    // As an editor saves it as "Unicode": UTF-16, little-endian, with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : whole) utf16 += std::string{c, '\0'};
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {whole.substr(0, whole.find("StopAccel", whole.find("[Morva\\Y]"))),
         "The section [Morva\\Y] lacks StopAccel."},
        {with("[Morva\\X]", "Vel", "abc"), "The value of [Morva\\X] Vel, \"abc\", is not a number."},
        {with("[Morva\\Z]", "MotorSteps", "-5"),
         "The value of [Morva\\Z] MotorSteps, \"-5\", lies outside 0 to 2147483647."},
        // A value cut by a NUL, a carriage return that splits a line, a key with a blank before
        // its "=": what would be stored is not what the file shows.
        {with("[Morva\\X]", "Vel",
              std::string("1\0"
                          "0",
                          3)),
         "Line " + velLine + " holds a NUL character, which no line of a text file holds."},
        {with("[Morva\\X]", "Vel", "1\r0"),
         "Line " + velLine +
             " holds a carriage return that ends no line, while the file's lines end in line feeds."},
        {withLine("[Morva\\X]", "Vel", "Vel = 10"), "Line " + velLine +
                                                        ", \"Vel = 10\", is not taken as Vel: a key stands "
                                                        "at the start of its line, with \"=\" right after "
                                                        "it."},
        // What the Windows program reads otherwise than it seems meant is named as it stands.
        {withLine("[Morva\\X]", "Vel", "vel=12"), "Line " + velLine +
                                                      ", \"vel=12\", writes the key Vel in other letter "
                                                      "case: keys are told apart by their case, so the "
                                                      "line is not read as that key."},
        {whole.substr(0, velAt) + "; see [notes]\r\n" + whole.substr(velAt),
         "Line " + velLine +
             ", \"; see [notes]\", holds \"[\" and is therefore read as a section header, but names no "
             "section "
             "of the file: Vel and the other keys after it would not be read."},
        {lowerX,
         "Line " + xLine +
             ", \"[morva\\x]\", writes the section [Morva\\X] in other letter case: section names are told "
             "apart by their case, so its keys would not be read."},
        {utf16,
         "The file is written in UTF-16. The program reads its files as Windows-1252 or UTF-8 text: save it "
         "in one of those encodings."},
    };
    const std::string stored = sim->Control().control("stored");
    const std::string working = sim->Control().control("params");
    for (const auto& c : cases) {
        WriteFile(workDir_ + "bad.ini", c.text);
        sim->Control().clearJournal();
        const RunResult run = Run({"127.0.0.1", workDir_ + "bad.ini"}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store INI file in MORVA = ERROR: File error, INI file could not be read.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(run.err.find("kelvane: " + workDir_ +
                               "bad.ini was refused; nothing of it was loaded or sent. " + c.reason + "\n"),
                  std::string::npos)
            << run.err;
        for (const sim::JournalEntry& e : sim->Control().journal()) EXPECT_NE(e.line[0], '!') << e.line;
        EXPECT_EQ(sim->Control().control("stored"), stored);
        EXPECT_EQ(sim->Control().control("params"), working);
    }
}

TEST_F(BatchE2e, AnIniFileWithTheEtsFileBesideIt) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    ASSERT_EQ(Run({"READ", "127.0.0.1", workDir_ + "stage.ini"}, sim->TcpPort()).exit, 0);
    WriteFile(workDir_ + "stage.ets", Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets"));
    sim->Control().clearJournal();
    const RunResult run = Run({"ETS0", "127.0.0.1", workDir_ + "stage.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI and ETS0 files = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!save"));
    EXPECT_TRUE(Journaled(sim->Control(), "!etssave 0"));
}

TEST_F(BatchE2e, UserDataGoesToTheSlotAndTheAxisLocksComeBack) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp("xj"));
    ASSERT_TRUE(sim);
    ASSERT_EQ(Run({"READ", "127.0.0.1", workDir_ + "stage.ini"}, sim->TcpPort()).exit, 0);
    Prepare(*sim, {"!simets 1000", "!lockaxis 1 0 1"});
    sim->Control().clearJournal();
    const RunResult run = Run({"USER0", "127.0.0.1", workDir_ + "stage.ini"}, sim->TcpPort());
    EXPECT_EQ(run.out.rfind("0, Store INI file in ETS0 = Successful", 0), 0u) << run.out;
    EXPECT_NE(run.exit, 1);
    std::vector<std::string> locks;
    for (const sim::JournalEntry& e : sim->Control().journal())
        if (e.line.rfind("!lockaxis", 0) == 0) locks.push_back(e.line);
    EXPECT_EQ(locks, (std::vector<std::string>{"!lockaxis 0 0 0 0", "!lockaxis 1 0 1 0"}));
}

TEST_F(BatchE2e, CorrectionDataIsReadIntoACorFileAndWrittenBack) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim,
            {"!corrsn 24C0815", "!corrcount x 3", "!corrscal x 0.5", "!corrdist x 2.5", "!corrname x XTable",
             "!corrdata x 1 12", "!corrdata x 2 -35", "!corrdata x 3 7", "!corrsave x 2 0"});
    RunResult run = Run({"READ", "COR0", "127.0.0.1", "slot0"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read COR0 file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    const std::string cor = Slurp(workDir_ + "slot0.cor");
    EXPECT_NE(cor.find("XTable"), std::string::npos) << cor.substr(0, 300);

    Prepare(*sim, {"!corrdata x 1 99", "!corrsave x 2 0"});
    sim->Control().clearJournal();
    run = Run({"COR0", "127.0.0.1", workDir_ + "slot0.cor"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store COR file in ETS0 = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!corrdata x 1 12"));
    EXPECT_TRUE(Journaled(sim->Control(), "!corrsave x 2 0"));

    // A slot without a stage memory.
    run = Run({"COR2", "127.0.0.1", workDir_ + "slot0.cor"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Store COR file in ETS2 = ERROR: ETS error.\n\n");
}

// A correction file that is not stored says what failed: the file (missing, or with a value
// that is no number, refused before anything is sent), a refused value, the store, or the link.
TEST_F(BatchE2e, ACorFileThatIsNotStoredSaysWhatFailed) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    // A table as the correction acquisition backs it up: no temperature section.
    const std::string table =
        "\r\n[CorrHeader\\X]\r\nEtsNumber=0\r\nCorrName=XTable\r\nCorrDate=\r\nCorrScal=0.5\r\nCorrDist=2."
        "5\r\n"
        "CorrCount=3\r\n"
        "\r\n[CorrData\\X]\r\n    +0\r\n   +12\r\n   -35\r\n    +7\r\n";
    WriteFile(workDir_ + "table.cor", table);
    WriteFile(workDir_ + "bad.cor", table +
                                        "\r\n\r\n[TempCompHeader]\r\nEtsNumber=0\r\n\r\nEtsTempModeX=0\r\n"
                                        "EtsTempFractX=99999999999999999999\r\n");
    const struct {
        const char* fault;  // "" for none
        const char* file;
        const char* failed;
        const char* says;  // on standard error, "" for nothing
    } cases[] = {
        {"", "missing.cor", "File error",
         "missing.cor was refused; nothing of it was loaded or sent. It does not exist."},
        {"", "bad.cor", "File error",
         "bad.cor was refused; nothing of it was loaded or sent. The value of [TempCompHeader] "
         "EtsTempFractX, "
         "\"99999999999999999999\", lies outside 0 to 8."},
        {"!corrdata:error=5", "table.cor", "Transmission of ETS file", ""},
        {"corrsave:error=71", "table.cor", "Save instruction failed", ""},
        {"!corrdata@2:lost", "table.cor", "Communication error", ""},
    };
    for (const auto& c : cases) {
        sim->Control().clearFaults();
        if (*c.fault != '\0') sim->Control().addFault(c.fault);
        sim->Control().clearJournal();
        const RunResult run = Run({"COR0", "127.0.0.1", workDir_ + c.file}, sim->TcpPort());
        EXPECT_EQ(run.out, std::string("1, Store COR file in ETS0 = ERROR: ") + c.failed + ".\n\n")
            << c.fault;
        EXPECT_EQ(run.exit, 1);
        if (*c.says != '\0') {
            EXPECT_NE(run.err.find("kelvane: " + workDir_ + c.says + "\n"), std::string::npos) << run.err;
        }
        if (*c.fault != '\0') continue;
        // A file refused whole sends nothing of it.
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line.rfind("!corr", 0), 0u) << e.line;
            EXPECT_NE(e.line.rfind("!etstemp", 0), 0u) << e.line;
        }
    }
}

constexpr const char* kMacroFile = "mstart 1\r\n!vel x 5\r\n?pos x\r\nmend\r\n";

// 256 bytes as a damaged copy leaves them in a file: any but NUL, carriage return and the
// end-of-file mark, which a file's lines refuse by themselves, with line feeds among them; the
// first line holds a control character.
std::string Junk() {
    std::string junk = "\x1B";
    std::uint32_t state = 2463534242u;
    while (junk.size() < 256) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const auto byte = static_cast<char>(state & 0xFF);
        if (byte != '\0' && byte != '\r' && byte != '\x1A') junk += byte;
        if (junk.size() % 40 == 0) junk += '\n';
    }
    return junk;
}

TEST_F(BatchE2e, MacrosAreSentReadAndDeleted) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + "demo.mac", kMacroFile);
    RunResult run = Run({"MAC3", "127.0.0.1", workDir_ + "demo.mac"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store MAC file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "mstart 3"));

    run = Run({"READ", "MAC3", "127.0.0.1", "back"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read macro 3 from MORVA = Successful\n");
    EXPECT_EQ(Slurp(workDir_ + "back.mac"), "!vel x 5\r\n?pos x\r\n#\r\n");

    sim->Control().clearJournal();
    run = Run({"MACCLR3", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Delete MORVA macro 3 = Successful\n");
    EXPECT_TRUE(Journaled(sim->Control(), "!mac 3 -1"));
    run = Run({"MACCLR0", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Delete all MORVA macros = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Journaled(sim->Control(), "!mac -1"));
}

// A macro with a line too long to be read whole is not sent at all: stored without the line
// it would be another macro, and no tail of the line reaches the controller as a command of
// its own. Standard error names the line.
TEST_F(BatchE2e, AMacroWithALineOverTheLimitIsNotSent) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + "long.mac", "mstart 1\r\n!vel x 5 ;" + std::string(250, ' ') +
                                         "n !moa 0 0 to go home\r\n?pos x\r\nmend\r\n");
    const RunResult run = Run({"MAC3", "127.0.0.1", workDir_ + "long.mac"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Store MAC file in MORVA = ERROR: File error.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(
        run.err.find("long.mac was refused; nothing of it was loaded or sent. Line 2 is longer than 255 "
                     "characters.\n"),
        std::string::npos)
        << run.err;
    // The connect's queries are all the controller heard.
    for (const sim::JournalEntry& e : sim->Control().journal()) {
        EXPECT_EQ(e.line.find("mstart"), std::string::npos) << e.line;
        EXPECT_NE(e.line[0], '!') << e.line;
        EXPECT_EQ(e.line.find("!moa"), std::string::npos) << e.line;
    }
}

// A file that holds no macro would run its lines as commands and move the stage; one cut
// inside its macro would leave the controller recording every later command into it; one of
// many megabytes would be sent for minutes. None of them is sent.
TEST_F(BatchE2e, AFileThatHoldsNoWholeMacroIsNotSent) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"!vel x 5\r\n!moa x 10\r\n", "It holds no macro (no \"mstart\" ... \"mend\")."},
        {Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets"),
         "It holds no macro (no \"mstart\" ... \"mend\")."},
        {"mstart 1\r\n!vel x 5\r\n!moa x 10\r\n", "The macro that line 1 starts has no \"mend\"."},
        // Cut inside the command after the macro: "!moa 1" would move X to 1.
        {"; demo\r\nmstart 3\r\n?pos\r\nmend\r\n!moa 1",
         "Line 5, \"!moa 1\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line "
         "end after it is enough."},
        // A NUL ends the command where it stands: "!mor 1" and "0 0 0" would reach the
        // controller as "!mor 10 0 0".
        {std::string("mstart 3\r\n!mor 1\0\r\n0 0 0\r\nmend\r\n", 32),
         "Line 2 holds a NUL character, which no line of a text file holds."},
        {"mstart 3\r\n?pos\r!moa 1 2 0 0\r\nmend\r\n",
         "Line 2 holds a carriage return that ends no line, while the file's lines end in line feeds."},
        {kMacroFile + std::string(5 * 1000 * 1000, ';'),
         "It is larger than 4626000 bytes, far more than a file of its kind holds."},
        // A second end word: the controller refuses it, and the lines meant for the macro went
        // elsewhere.
        {"mstart 3\r\n?pos\r\nmend\r\nmend\r\n", "Line 4 holds \"mend\" where no macro is being defined."},
        // Binary bytes in the macro, line feeds among them, no NUL and no carriage return.
        {"mstart 3\r\n?pos\r\n" + Junk() + "\nmend\r\n",
         "Line 3 holds the control character 0x1B, which no command to the controller holds."},
    };
    // Macro 3 as the controller holds it before: no file refused changes it.
    Prepare(*sim, {"mstart 3", "?vel x", "mend"});
    for (const auto& c : cases) {
        WriteFile(workDir_ + "x.mac", c.bytes);
        sim->Control().clearJournal();
        const RunResult run = Run({"MAC3", "127.0.0.1", workDir_ + "x.mac"}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store MAC file in MORVA = ERROR: File error.\n\n") << c.reason;
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(run.err.find("x.mac was refused; nothing of it was loaded or sent. " +
                               std::string(c.reason) + "\n"),
                  std::string::npos)
            << run.err;
        // The connect's queries are all the controller heard.
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line[0], '!') << e.line;
            EXPECT_EQ(e.line.find("mstart"), std::string::npos) << e.line;
        }
    }
    ASSERT_EQ(Run({"READ", "MAC3", "127.0.0.1", "back"}, sim->TcpPort()).exit, 0);
    EXPECT_EQ(Slurp(workDir_ + "back.mac"), "?vel x\r\n#\r\n");
}

// A send that fails once a definition began says that the macro was changed: the controller
// holds the file's macro, or part of it, in place of its own.
TEST_F(BatchE2e, AMacroSendThatFailsAfterItsDefinitionBeganSaysTheMacroWasChanged) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault("!moa:error=4"));
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + "moves.mac", "mstart 3\r\n?pos\r\nmend\r\n!moa 1 2\r\n");
    const RunResult run = Run({"MAC3", "127.0.0.1", workDir_ + "moves.mac"}, sim->TcpPort());
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err,
              "kelvane: --> Macro send error! " + workDir_ +
                  "moves.mac: the MORVA refused a line of the file: error 4; macro 3 in the MORVA was "
                  "changed\n");
}

TEST_F(BatchE2e, AMacroFileOnAControllerWithoutMacros) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp("qrny-rev3"));
    ASSERT_TRUE(sim);
    WriteFile(workDir_ + "demo.mac", kMacroFile);
    const RunResult run = Run({"127.0.0.1", workDir_ + "demo.mac"}, sim->TcpPort());
    EXPECT_EQ(run.out,
              "1, Store MAC file in MORVA = ERROR: Not all tasks completed (should:0x00050000:, "
              "is:0x00030000).\n\n");
    EXPECT_EQ(run.exit, 1);
    // Standard error says why, in one line.
    EXPECT_EQ(run.err, "kelvane: --> Macro send error! " + workDir_ +
                           "demo.mac: This MORVA does not support macros\n");
}

TEST_F(BatchE2e, ByComNameOverThePseudoTerminal) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"READ", "COM7"}, 1);
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Exists(workDir_ + "MORVA_READOUT.ini"));
}

// A port map line may name a link, as the stable names under /dev/serial/by-id/ of a USB
// serial adapter are, whose ttyUSB number follows the order of plugging.
TEST_F(BatchE2e, ByAComNameMappedToALinkOfTheDevice) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7"));
    ASSERT_TRUE(sim);
    const std::string link = SettingsPath("usb-Adapter_Serial_A1B2C3-if00-port0");
    ASSERT_EQ(::symlink(portmap::resolve("COM7").c_str(), link.c_str()), 0);
    ASSERT_TRUE(portmap::registerPort("COM40", link));
    const RunResult run = Run({"READ", "COM40"}, 1);
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(Exists(workDir_ + "MORVA_READOUT.ini"));
}

// The result line says only that nothing is connected; standard error says why.
TEST_F(BatchE2e, AFailedConnectGivesItsReasonOnStandardError) {
    const RunResult run = Run({"READ", "COM250"}, 1);
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("kelvane: COM250 does not exist (port not present).\n"), std::string::npos)
        << run.err;
}

// A link lost in the read at connect, after the controller had answered, is said as lost,
// and no end word of a macro definition goes to the controller.
TEST_F(BatchE2e, ALinkLostInTheReadAtConnectIsSaidAsLost) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault("?accel:lost"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"READ", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "kelvane: The link to 127.0.0.1 was lost.\n");
    EXPECT_FALSE(Journaled(sim->Control(), "mend"));
}

// A controller waiting in its boot loader is named on standard error as the window names
// it, with the way to repeat the update; the result line and the exit code are those of
// any connect that failed.
TEST_F(BatchE2e, AControllerWaitingInItsBootLoaderIsNamed) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    {
        CMorvaDriver driver;
        ASSERT_EQ(sim->ConnectDriver(driver), 0);
        ASSERT_EQ(driver.TVQ_SendString("!firmwareupdate\r", nullptr, 0, 0, 500), 0);
        driver.TVQ_Disconnect();
    }
    const RunResult run = Run({"READ", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err,
              "kelvane: 127.0.0.1: the controller waits in its boot loader: a firmware update was not "
              "completed. To repeat the update, press Alt+B on the Connect page to connect to the boot "
              "loader, then click \"Select Firmware File\" on the Firmware Update page (Alt+U shows the "
              "page).\n");
}

// Whether the user may run the program: every folder on its way searched, the program run
// and the driver beside it read. Asked as that user, in a process of its own.
bool UserMayRun(uid_t uid, const std::string& program) {
    const std::string driver = program.substr(0, program.rfind('/') + 1) + "Morva_DLL.so";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool may = ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0 &&
                         ::access(program.c_str(), X_OK) == 0 && ::access(driver.c_str(), R_OK) == 0;
        ::_exit(may ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A port this user may not open, said on standard error in one line that names the way to
// the right to it by the device's own group: as root the run drops to the user nobody, in
// no group, for whom the pseudo-terminal's mode and group close it; anyone else closes it
// to himself with mode 0. The display named is one that cannot be opened, as a stale one of
// ssh: the run needs none, and Qt says nothing on standard error.
TEST_F(BatchE2e, APortThisUserMayNotOpenIsSaidOnStandardError) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7"));
    ASSERT_TRUE(sim);
    const std::string device = portmap::resolve("COM7");
    const bool root = ::geteuid() == 0;
    std::string user;
    QTemporaryDir reachable;
    if (root) {
        // The other user reads the port map and writes the result file.
        user = "65534";
        for (const std::string& dir : {settingsDir_.path().toStdString(), workDir_})
            ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(portmap::mapFilePath().c_str(), 0644), 0);
        // A checkout under a folder only root may enter (root's home, a folder of mktemp -d)
        // keeps the other user from the program: it runs from a folder everyone may enter.
        if (!UserMayRun(65534, program_)) {
            program_ = ProgramIn(reachable);
            if (program_.empty() || !UserMayRun(65534, program_))
                GTEST_SKIP() << "the user nobody may not run " << KELVANE_EXE
                             << ", and no copy of it could be made where he may";
        }
    }
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    const passwd* owner = ::getpwuid(st.st_uid);
    ASSERT_NE(owner, nullptr);
    const std::string ownerName = owner->pw_name;
    struct Case {
        const char* group;  // nullptr: the group the device has
        mode_t mode;
        std::string says;
    };
    std::vector<Case> cases;
    const auto closed = [&](mode_t mode) {
        const group* own = ::getgrgid(st.st_gid);
        char bits[8];
        std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(mode));
        return "this user account may not open it (owner \"" + ownerName + "\", group \"" +
               std::string(own != nullptr ? own->gr_name : "?") + "\", mode " + bits +
               "), and joining a group does not help.";
    };
    if (root) {
        cases.push_back({nullptr, 0600, closed(0600)});
        cases.push_back({"dialout", 0660,
                         "this user account may not open serial ports. On Debian, join the group \"dialout\" "
                         "(sudo adduser $USER dialout), then log out and log in again."});
    } else {
        cases.push_back({nullptr, 0, closed(0)});
    }
    extraEnv_ = {"WAYLAND_DISPLAY=wayland-77"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group != nullptr ? c.group : "own group");
        if (c.group != nullptr) {
            const group* g = ::getgrnam(c.group);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), g->gr_gid), 0);
        }
        ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
        const RunResult run = Run({"READ", "COM7"}, 1, user, ":77");
        EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: Permission denied on COM7 (" + device + "): " + c.says + "\n");
    }
    EXPECT_EQ(sim->Control().counters().bytesIn, 0);
}

// A display named that cannot be opened (a stale one of ssh, cron or a service) changes
// nothing: the run gives its result line and status, and nothing on standard error.
TEST_F(BatchE2e, ADisplayThatCannotBeOpenedChangesNothing) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    extraEnv_ = {"WAYLAND_DISPLAY=wayland-77"};
    const RunResult run = Run({"READ", "127.0.0.1"}, sim->TcpPort(), {}, ":77");
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Exists(workDir_ + "MORVA_READOUT.ini"));
}

// A MORVA_TCP_PORT that holds no port is named as the reason, never replaced by the
// default port (the driver's and the texts' tests have the other values).
TEST_F(BatchE2e, ATcpPortThatIsNoPortIsNamed) {
    extraEnv_ = {"MORVA_TCP_PORT=70000"};
    const RunResult run = Run({"READ", "127.0.0.1"}, -1);
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: COM port not connected.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err,
              "kelvane: 127.0.0.1 cannot be reached: MORVA_TCP_PORT is \"70000\", which is no TCP port (1 to "
              "65535).\n");
}

TEST_F(BatchE2e, HelpNamesTheFormsAndExitsZero) {
    const RunResult run = Run({"--help"}, 1);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out.rfind("Usage: kelvane", 0), 0u);
    EXPECT_NE(run.out.find("MACCLR"), std::string::npos);
    EXPECT_NE(run.out.find("MORVA_TCP_PORT"), std::string::npos);
}

TEST_F(BatchE2e, TheWindowWithoutADisplaySaysSoInOneLineAndExitsOne) {
    struct Case {
        const char* display;
        const char* says;
    };
    const Case cases[] = {
        {"", "kelvane: no display was found (DISPLAY is not set); "},
        {":97", "kelvane: the display \":97\" cannot be opened; "},
    };
    for (const Case& c : cases) {
        const RunResult run = Run({}, 1, {}, c.display);
        EXPECT_EQ(run.exit, 1) << c.display;
        EXPECT_EQ(run.out, "") << c.display;
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("kelvane --help"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
