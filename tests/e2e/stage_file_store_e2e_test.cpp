// Stage-memory (.ets) and correction (.cor) files stored into a slot of the simulated
// controller as batch mode stores them: a file the program wrote, cut at every line and
// inside its last value, or damaged by hand, is refused whole with nothing sent and the
// stage memory as it was; a file READ from every profile with a stage memory is taken back
// and reads back the same. A few of the refusals through the real executable, for the line
// they leave on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "batch_fixture.h"
#include "common/kelvane_lines.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "files/cor_file.h"
#include "files/ets_file.h"
#include "files/ini_format.h"
#include "link/connect_page.h"
#include "pages/ets/corr_page.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

// The slot's stage data as the simulator holds it before each test: wheel and piezo data
// besides the factory's axes and descriptor, and a temperature compensation on X.
const char* const kStageSetup[] = {
    "!etsbrakeen 0 1",
    "!etsbrake 0 1 0 2 0",
    "!etswvel 0 7",
    "!etswnumpos 0 6",
    "!etspiezodata 0 16 0 12345678",
    "!etsxjjoyvel x 0 12.5",
    // Brake, wheel, piezo and the descriptor set of X.
    "!etssave 0 4528",
    "!etstempmode 0 1 0 0 0",
    "!etstempref 0 22.5 25 25 25",
    "!etstempco 0 11.5 0 0 0",
    "!etstempadr 0 4A 0 0 0",
    "!etssave 0 3904",
};

// Correction data of slot 0: a 1D table on X and a 2x2 area table.
const char* const kCorrSetup[] = {
    "!corrcount x 3",   "!corrscal x 0.5",   "!corrdist x 2.5",       "!corrname x XTable",
    "!corrdata x 1 12", "!corrdata x 2 -35", "!corrdata x 3 7",       "!corrsave x 2 0",
    "!account x 1",     "!account y 1",      "!acstart x -10",        "!acscal 0.25",
    "!acdist x 20",     "!acdist y 11",      "!acdata 1 1 10 -20 30", "!acsave 0 0",
};

// Every offset where the file can be cut: behind each line end but the last, and inside
// its last value.
std::vector<std::size_t> CutOffsets(const std::string& bytes) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
        if (bytes[at] == '\n') cuts.push_back(at + 1);
    }
    const std::size_t lastLine = bytes.rfind('\n', bytes.size() - 2) + 1;
    const std::size_t value = bytes.find('=', lastLine) + 1;
    for (std::size_t at = value; at < bytes.size() - 2; ++at) cuts.push_back(at);
    return cuts;
}

class StageFileStore : public ProgramOnSim {
  protected:
    void TearDown() override {
        g_BatchAction = 0;
        ProgramOnSim::TearDown();
    }

    // The program connected as batch mode connects, without reading the setup, and the
    // stage memories scanned.
    void ConnectTo(const std::string& profile, const std::vector<const char*>& setup = {}) {
        StartSim(SimSetup::Tcp(profile).Faster(8));
        Start();
        ui::Page& page = *g_DialogConnect.Window();
        page.check(IDC_CONNECT_READ_SETUP, false);
        page.check(IDC_CONNECT_SEND_SETUP, false);
        ConnectThroughPage("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (const char* line : setup) Send(std::string(line) + "\r");
        ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
        ASSERT_NE(g_EtsPresentMask & 1, 0);
        CurrentEtsSlot = 0;
    }

    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    static std::string Bytes(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadIniBytes(path, bytes)) << path;
        return bytes;
    }

    // What READ ETS0 writes: the slot read whole, then the file. Empty when the read failed.
    std::string ReadEtsFile(const std::string& name) {
        if (g_DialogLoadSave.ReadEtsWhole(0) == 0) return {};
        EXPECT_TRUE(WriteEtsFile(Path(name), 0));
        return Bytes(Path(name));
    }
    // What READ COR0 writes.
    std::string ReadCorFile(const std::string& name) {
        g_BatchAction = kBatchReadCor;
        const bool read = g_DialogLoadSave.ReadEtsWhole(0) != 0 && g_CorrDlg.WriteCorFile(Path(name)) != 0;
        g_BatchAction = 0;
        return read ? Bytes(Path(name)) : std::string();
    }

    // The stores of batch mode, in-process: the bits they add to the result line.
    unsigned StoreEts(const std::string& path) {
        g_BatchAction = kBatchWriteEts;
        const unsigned status = dlg_->StoreEtsFile(path, 0);
        g_BatchAction = 0;
        return status;
    }
    unsigned StoreCor(const std::string& path) {
        g_BatchAction = kBatchWriteCor;
        const unsigned status = dlg_->StoreCorFile(path, 0);
        g_BatchAction = 0;
        return status;
    }

    // The lines the simulator received that begin with one of the prefixes.
    std::vector<std::string> Sent(const std::vector<std::string>& prefixes) {
        std::vector<std::string> sent;
        for (const std::string& line : Journal()) {
            for (const std::string& prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) sent.push_back(line);
            }
        }
        return sent;
    }

    // Each text as a file stored: refused as a file error, nothing of it sent.
    void ExpectRefused(const std::vector<std::pair<std::string, std::string>>& files,
                       const std::function<unsigned(const std::string&)>& store,
                       const std::vector<std::string>& commands) {
        Sim().clearJournal();
        const std::string path = Path("damaged");
        for (const auto& [name, text] : files) {
            WriteFile(path, text);
            EXPECT_EQ(store(path), kBatchFileError) << name;
        }
        EXPECT_EQ(Sent(commands), std::vector<std::string>{});
    }
};

const std::vector<std::string> kEtsCommands = {"!ets", "!config"};
const std::vector<std::string> kCorCommands = {"!corr", "!ac", "!etstemp", "!etssave"};

// A stage memory file cut short would program what it lacks as defaults: the wheel
// unassigned, the piezo values unset, a value half-written.
TEST_F(StageFileStore, AnEtsFileCutAnywhereIsRefusedAndTheStageMemoryKeepsItsData) {
    ConnectTo("workbay", {std::begin(kStageSetup), std::end(kStageSetup)});
    const std::string whole = ReadEtsFile("slot0.ets");
    ASSERT_NE(whole.find("[ETS_WHEEL]\r\nAssignWheel=1"), std::string::npos);
    ASSERT_NE(whole.find("WheelVel=7\r\n"), std::string::npos);
    ASSERT_NE(whole.find("\r\nAssignPiezoData=1\r\n"), std::string::npos);
    ASSERT_EQ(whole.substr(whole.size() - 25), "PiezoDataY16=0x12345678\r\n");
    std::vector<std::pair<std::string, std::string>> cuts;
    for (std::size_t at : CutOffsets(whole)) cuts.emplace_back(std::to_string(at), whole.substr(0, at));
    ExpectRefused(
        cuts, [this](const std::string& p) { return StoreEts(p); }, kEtsCommands);
    EXPECT_EQ(ReadEtsFile("again.ets"), whole);
}

// A value its key does not take: no number, beyond the field, or beyond what the command
// carries; a key a writer writes for every axis left out.
TEST_F(StageFileStore, AnEtsFileWithAValueBeyondItsFieldOrAKeyLeftOutIsRefusedBeforeAnythingIsSent) {
    ConnectTo("workbay");
    const std::string whole = ReadEtsFile("slot0.ets");
    // The line "key=..." of the first key after from, with the value given; "" without value
    // leaves the line out.
    const auto with = [&whole](const std::string& from, const std::string& key,
                               const std::optional<std::string>& value) {
        const std::size_t at = whole.find("\r\n" + key + "=", whole.find(from)) + 2;
        const std::size_t end = whole.find("\r\n", at) + 2;
        return whole.substr(0, at) + (value ? key + "=" + *value + "\r\n" : "") + whole.substr(end);
    };
    ExpectRefused(
        {{"VelMax= in X", with("CurrentAxis=X", "VelMax", "")},
         {"no VelMax in Y", with("CurrentAxis=Y", "VelMax", std::nullopt)},
         {"VelMax=1e300", with("CurrentAxis=X", "VelMax", "1e300")},
         {"VelMax=1e20", with("CurrentAxis=Y", "VelMax", "1e20")},
         {"VelMax=-5", with("CurrentAxis=Z", "VelMax", "-5")},
         {"JoyVel=1e20", with("[ETS_OPTION1]", "JoyVel", "1e20")},
         {"EncType=7", with("CurrentAxis=A", "EncType", "7")},
         {"WheelAxis=5", with("[ETS_WHEEL]", "WheelAxis", "5")},
         {"PiezoDataX1 of nine digits", with("[ETS_XY_PIEZO]", "PiezoDataX1", "0x123456789")}},
        [this](const std::string& p) { return StoreEts(p); }, kEtsCommands);
}

// The wheel's header damaged or left out while its keys stay: the wheel would be stored as
// not assigned, which erases the stage memory's wheel data. Refused, nothing sent, the wheel
// data kept. A file without the wheel's section at all, as the writer leaves it out for a
// controller without wheel data, loads the wheel as not assigned, and its store erases the
// wheel data of the stage memory, as a wheel not assigned is stored.
TEST_F(StageFileStore, AnEtsFileWithItsWheelHeaderDamagedIsRefusedAndOneWithoutTheWheelErasesIt) {
    ConnectTo("workbay", {std::begin(kStageSetup), std::end(kStageSetup)});
    const std::string whole = ReadEtsFile("slot0.ets");
    const std::string header = "[ETS_WHEEL]\r\n";
    const std::size_t at = whole.find(header);
    ASSERT_NE(whole.find("[ETS_WHEEL]\r\nAssignWheel=1"), std::string::npos);
    const auto headed = [&](const std::string& line) {
        return whole.substr(0, at) + line + whole.substr(at + header.size());
    };
    ExpectRefused(
        {{"[ETS_WHEEl]", headed("[ETS_WHEEl]\r\n")},
         {"[ETS_WH EEL]", headed("[ETS_WH EEL]\r\n")},
         {"[ETS_WHEEL without its bracket", headed("[ETS_WHEEL\r\n")},
         {"the header left out", headed("")}},
        [this](const std::string& p) { return StoreEts(p); }, kEtsCommands);
    EXPECT_EQ(ReadEtsFile("again.ets"), whole);

    const std::size_t piezo = whole.find("[ETS_XY_PIEZO]");
    WriteFile(Path("nowheel.ets"), whole.substr(0, at) + whole.substr(piezo));
    Sim().clearJournal();
    EXPECT_EQ(StoreEts(Path("nowheel.ets")), kBatchRead | kBatchWritten);
    EXPECT_EQ(Sent({"!etsclear z 0 32", "!etsw"}), std::vector<std::string>{"!etsclear z 0 32"});
    EXPECT_NE(ReadEtsFile("erased.ets").find("[ETS_WHEEL]\r\nAssignWheel=0\r\n"), std::string::npos);
}

// A file the program's own read would refuse once it is stored: an assigned wheel without a
// reference mode, which the read of the stage memory counts as a failure. Refused before
// anything is sent.
TEST_F(StageFileStore, AnEtsFileThatTheReadWouldRefuseOnceStoredIsNotStored) {
    ConnectTo("workbay", {std::begin(kStageSetup), std::end(kStageSetup)});
    const std::string whole = ReadEtsFile("slot0.ets");
    const std::size_t ref = whole.find("\r\nWheelRef=") + 2;
    ASSERT_NE(whole.find("AssignWheel=1"), std::string::npos);
    const std::string noMode = whole.substr(0, ref) + "WheelRef=0" + whole.substr(whole.find("\r\n", ref));
    WriteFile(Path("nomode.ets"), noMode);
    FileRefusal refusal;
    EXPECT_EQ(::ReadEtsFile(Path("nomode.ets"), 0, &refusal), 0);
    EXPECT_EQ(FileRefusalReason(refusal), "The value of [ETS_WHEEL] WheelRef, \"0\", lies outside 1 to 4.");
    ExpectRefused(
        {{"WheelRef=0", noMode}}, [this](const std::string& p) { return StoreEts(p); }, kEtsCommands);
    // Without a wheel assigned, no mode is what the writer writes.
    std::string unassigned = noMode;
    unassigned.replace(unassigned.find("AssignWheel=1"), 13, "AssignWheel=0");
    WriteFile(Path("unassigned.ets"), unassigned);
    EXPECT_EQ(::ReadEtsFile(Path("unassigned.ets"), 0), 1);
}

TEST_F(StageFileStore, ACorFileCutAnywhereIsRefusedAndTheStoredTablesStay) {
    ConnectTo("workbay", {std::begin(kStageSetup), std::end(kStageSetup)});
    for (const char* line : kCorrSetup) Send(std::string(line) + "\r");
    const std::string whole = ReadCorFile("slot0.cor");
    ASSERT_NE(whole.find("[CorrData\\X]"), std::string::npos);
    ASSERT_NE(whole.find("[AcData\\1]"), std::string::npos);
    ASSERT_NE(whole.find("EtsTempRefX=22.50\r\n"), std::string::npos);
    std::vector<std::pair<std::string, std::string>> cuts;
    for (std::size_t at : CutOffsets(whole)) cuts.emplace_back(std::to_string(at), whole.substr(0, at));
    // Inside a value of the temperature section: "EtsTempRefZ=2".
    const std::size_t refZ = whole.find("EtsTempRefZ=") + 13;
    cuts.emplace_back("inside EtsTempRefZ", whole.substr(0, refZ));
    ExpectRefused(
        cuts, [this](const std::string& p) { return StoreCor(p); }, kCorCommands);
    Sim().powerCycle();
    EXPECT_EQ(ReadCorFile("again.cor"), whole);
}

TEST_F(StageFileStore, ACorFileWithAValueBeyondItsFieldIsRefusedBeforeAnythingIsSent) {
    ConnectTo("workbay");
    for (const char* line : kCorrSetup) Send(std::string(line) + "\r");
    const std::string whole = ReadCorFile("slot0.cor");
    const auto with = [&whole](const std::string& key, const std::string& value) {
        const std::size_t at = whole.find("\r\n" + key + "=") + 2;
        return whole.substr(0, at) + key + "=" + value + whole.substr(whole.find("\r\n", at));
    };
    ExpectRefused(
        {{"EtsTempRefX=1e300", with("EtsTempRefX", "1e300")},
         {"EtsTempRefX=1e20", with("EtsTempRefX", "1e20")},
         {"EtsTempAdrX=1ff", with("EtsTempAdrX", "1ff")},
         {"EtsTempModeY=7", with("EtsTempModeY", "7")},
         {"EtsNumber=4", with("EtsNumber", "4")},
         {"CorrCount=", with("CorrCount", "")},
         {"a point beyond 32 bits", whole.substr(0, whole.find("   +12\r\n")) + "+4294967296" +
                                        whole.substr(whole.find("   +12\r\n") + 6)},
         {"AcCountY=-1", with("AcCountY", "-1")},
         // Longer than the 63 characters a reader of the Windows program kept: read whole, a
         // number beyond its field or a text longer than its command holds; cut, another
         // number ("1" and 69 zeros sent 1e62, "0." and 70 zeros and a 5 sent 0).
         {"CorrDist=1e69", with("CorrDist", "1" + std::string(69, '0'))},
         {"CorrDist=0.0...05", with("CorrDist", "0." + std::string(70, '0') + "5")},
         {"AcDistY=0.0...05", with("AcDistY", "0." + std::string(70, '0') + "5")},
         // "!acstart x " and the value fit the 63 characters of a command with 51.
         {"AcStartX of 52 characters", with("AcStartX", "-10." + std::string(48, '0'))},
         {"CorrName of 51 characters", with("CorrName", std::string(51, 'n'))}},
        [this](const std::string& p) { return StoreCor(p); }, kCorCommands);
}

// A controller without temperature compensation (u2) exports the section with its defaults:
// a file of it holds nothing to send, which is stored as a success. A file that uses the
// compensation the controller cannot keep is no success.
TEST_F(StageFileStore, ACorFileWithNothingToSendIsStoredAndOneUsingWhatTheControllerLacksIsNot) {
    ConnectTo("u2");
    const std::string cor = ReadCorFile("slot0.cor");
    ASSERT_EQ(cor.find("[Corr"), std::string::npos);
    ASSERT_NE(cor.find("EtsTempModeX=0\r\n"), std::string::npos);
    Sim().clearJournal();
    EXPECT_EQ(StoreCor(Path("slot0.cor")), kBatchWritten);
    std::string used = cor;
    used.replace(used.find("EtsTempModeX=0"), 14, "EtsTempModeX=1");
    WriteFile(Path("used.cor"), used);
    EXPECT_EQ(StoreCor(Path("used.cor")), kBatchEtsError);
    EXPECT_EQ(Sent(kCorCommands), std::vector<std::string>{});
}

// READ then stored back, on every profile with a stage memory: the program takes its own
// files, and the slot reads back the same. A controller without temperature compensation
// (u2) takes a file that holds none in use: nothing to send is no failure.
class StageFileRoundTrip : public StageFileStore, public testing::WithParamInterface<const char*> {};

TEST_P(StageFileRoundTrip, TheFilesReadFromASlotAreStoredBackAndReadBackTheSame) {
    ConnectTo(GetParam(), {"!corrcount x 2", "!corrdata x 1 12", "!corrdata x 2 -35", "!corrsave x 2 0"});
    ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
    const std::string ets = ReadEtsFile("slot0.ets");
    ASSERT_FALSE(ets.empty());
    EXPECT_EQ(StoreEts(Path("slot0.ets")), kBatchRead | kBatchWritten);
    EXPECT_EQ(ReadEtsFile("again.ets"), ets);

    const std::string cor = ReadCorFile("slot0.cor");
    ASSERT_FALSE(cor.empty());
    EXPECT_EQ(StoreCor(Path("slot0.cor")), kBatchWritten);
    EXPECT_EQ(ReadCorFile("again.cor"), cor);
}

INSTANTIATE_TEST_SUITE_P(Profiles, StageFileRoundTrip,
                         testing::Values("workbay", "workbay-velomar", "workbay-ovra", "workbay-ovra-1000",
                                         "workbay-piezo", "workbay-krd", "workbay-pallora", "workbay-brask",
                                         "workbay-1513", "u2", "qrny-169", "qrny-rev3", "qrny-coax",
                                         "qrny-tray", "qrny-korvinel", "xj-oskelan"));

using batch_test::BatchE2e;
using batch_test::RunResult;

// The real executable: a refused file, and one that cannot be read, ends with the file error,
// exit code 1 and one line on standard error that names the file and why; the stage memory
// and its correction data, read back, are as they were. The whole table beside them is stored.
TEST_F(BatchE2e, ARefusedStageMemoryOrCorrectionFileSaysWhyInOneLine) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string ets = Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets");
    const std::size_t lastLine = ets.rfind("PiezoDataY16=");
    const std::string cor =
        "\r\n[TempCompHeader]\r\nEtsNumber=4\r\nEtsStageSN=\r\n"
        "\r\nEtsTempModeX=0\r\nEtsTempRefX=25.00\r\nEtsTempCoX=0.00\r\nEtsTempPosX=0.0000\r\nEtsTempAdrX="
        "00\r\n"
        "EtsTempFractX=7\r\n";
    // A 1D table of four points, CorrCount 3, with its second point given twice.
    const std::string table =
        "\r\n[CorrHeader\\X]\r\nEtsNumber=0\r\nCorrName=XTable\r\nCorrDate=\r\nCorrScal=0.5\r\n"
        "CorrDist=2.5\r\nCorrCount=3\r\n\r\n[CorrData\\X]\r\n    +0\r\n   +11\r\n   +11\r\n    +2\r\n    "
        "+3\r\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // The table whole: four points.
    const std::string whole = replaced(table, "   +11\r\n   +11\r\n", "   +11\r\n");
    ASSERT_EQ(::mkdir((workDir_ + "folder.ets").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((workDir_ + "folder.cor").c_str(), 0700), 0);
    for (const char* loop : {"loop.ets", "loop.cor"})
        ASSERT_EQ(::symlink((workDir_ + loop).c_str(), (workDir_ + loop).c_str()), 0);
    const struct {
        const char* file;
        std::string text;  // none: the file is not written
        std::vector<std::string> words;
        const char* line;
        std::string reason;
    } cases[] = {
        {"wheel.ets",
         ets.substr(0, ets.find("[ETS_WHEEL]")),
         {"ETS0"},
         "Store ETS file in ETS0",
         "The section [ETS_XY_PIEZO] is missing."},
        {"value.ets",
         ets.substr(0, lastLine + 17),
         {"ETS0"},
         "Store ETS file in ETS0",
         "Line " + std::to_string(std::count(ets.begin(), ets.end(), '\n')) +
             ", \"PiezoDataY16=0xab\", has no line end: the file may have been cut off there. If the line is "
             "whole, a line end after "
             "it is enough."},
        {"slot4.cor",
         cor,
         {"COR0"},
         "Store COR file in ETS0",
         "The value of [TempCompHeader] EtsNumber, \"4\", lies outside 0 to 3."},
        // A carriage return inside a value: its rest would be taken for a line of its own.
        {"return.cor",
         cor.substr(0, cor.find("EtsNumber=4") + 10) + "0\r3" + cor.substr(cor.find("EtsNumber=4") + 11),
         {"COR0"},
         "Store COR file in ETS0",
         "Line 3 holds a carriage return that ends no line, while the file's lines end in line feeds."},
        // A point given twice would store the table shifted by one.
        {"long.cor",
         table,
         {"COR0"},
         "Store COR file in ETS0",
         "The section [CorrData\\X] holds 5 lines, more than the 4 its header announces."},
        // A count of 0 is no table: its lines would be dropped.
        {"zero.cor",
         replaced(table, "CorrCount=3", "CorrCount=0"),
         {"COR0"},
         "Store COR file in ETS0",
         "The section [CorrData\\X] holds 5 lines, more than the 0 its header announces."},
        // A name with a control character would reach the controller altered.
        {"tab.cor",
         replaced(whole, "CorrName=XTable", "CorrName=Good\tTab"),
         {"COR0"},
         "Store COR file in ETS0",
         "The value of [CorrHeader\\X] CorrName, \"Good\\x09Tab\", holds the control character 0x09, which the "
         "program does not send to the controller."},
        {"escape.cor",
         replaced(whole, "CorrName=XTable", "CorrName=Good\x1b" "cTab"),
         {"COR0"},
         "Store COR file in ETS0",
         "The value of [CorrHeader\\X] CorrName, \"Good\\x1BcTab\", holds the control character 0x1B, which "
         "the program does not send to the controller."},
        // Files that cannot be read at all.
        {"missing.ets", {}, {"ETS0"}, "Store ETS file in ETS0", "It does not exist."},
        {"folder.ets", {}, {"ETS0"}, "Store ETS file in ETS0", "It is a folder, not a file."},
        {"loop.ets", {}, {"ETS0"}, "Store ETS file in ETS0", "It cannot be read."},
        {"missing.cor", {}, {"COR0"}, "Store COR file in ETS0", "It does not exist."},
        {"folder.cor", {}, {"COR0"}, "Store COR file in ETS0", "It is a folder, not a file."},
        {"loop.cor", {}, {"COR0"}, "Store COR file in ETS0", "It cannot be read."},
    };
    const std::string held =
        sim->Control().control("ets stored 0") + sim->Control().control("correction stored");
    for (const auto& c : cases) {
        if (!c.text.empty()) WriteFile(workDir_ + c.file, c.text);
        sim->Control().clearJournal();
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {"127.0.0.1", workDir_ + c.file});
        const RunResult run = Run(words, sim->TcpPort());
        EXPECT_EQ(run.out, std::string("1, ") + c.line + " = ERROR: File error.\n\n") << c.file;
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + workDir_ + c.file +
                               " was refused; nothing of it was loaded or sent. " + c.reason + "\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            if (e.line.rfind("!etsmode", 0) == 0) continue;
            EXPECT_NE(e.line.rfind("!ets", 0), 0u) << e.line;
            EXPECT_NE(e.line.rfind("!corr", 0), 0u) << e.line;
        }
        EXPECT_EQ(sim->Control().control("ets stored 0") + sim->Control().control("correction stored"), held)
            << c.file;
    }
    // Beside them the whole table, its name with a blank: stored as the file gives it.
    WriteFile(workDir_ + "whole.cor", replaced(whole, "CorrName=XTable", "CorrName=X Table"));
    const RunResult run = Run({"COR0", "127.0.0.1", workDir_ + "whole.cor"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store COR file in ETS0 = Successful\n");
    EXPECT_EQ(run.err, "");
    const std::string stored = sim->Control().control("correction stored");
    EXPECT_NE(stored.find("slot 0 axis 0: 3 2.5 0.5 X Table | "), std::string::npos) << stored;
    EXPECT_NE(stored.find(" | 0 11 2 3\n"), std::string::npos) << stored;
}

// A 2D table read from one controller is stored into a fresh one, whose table grows with the
// cells written into it, and reads back the same after a restart (from the stage memory).
TEST_F(BatchE2e, A2DCorrectionTableGoesIntoAFreshControllerAndReadsBackTheSame) {
    std::string cor;
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(source);
        Prepare(*source,
                {"!account x 2", "!account y 1", "!acname Area", "!acdate 2024-05-06", "!acstart x -10",
                 "!acstart y 5", "!acscal 0.25", "!acdist x 20", "!acdist y 11", "!acdata 0 0 1 2 3",
                 "!acdata 2 0 4 -5 6", "!acdata 1 1 10 -20 30", "!acdata 2 1 7 8 9", "!acsave 0 0"});
        const RunResult run = Run({"READ", "COR0", "127.0.0.1", "source"}, source->TcpPort());
        ASSERT_EQ(run.out, "0, Read COR0 file from MORVA = Successful\n");
        cor = Slurp(workDir_ + "source.cor");
        ASSERT_NE(cor.find("AcCountX=2\r\nAcCountY=1\r\n"), std::string::npos) << cor;
        ASSERT_NE(
            cor.find(
                "[AcData\\1]\r\n    +0     +0     +0\r\n   +10    -20    +30\r\n    +7     +8     +9\r\n"),
            std::string::npos)
            << cor;
    }
    const std::unique_ptr<TestSim> fresh = TestSim::Start(SimSetup::Tcp().Faster(8));
    ASSERT_TRUE(fresh);
    RunResult run = Run({"COR0", "127.0.0.1", workDir_ + "source.cor"}, fresh->TcpPort());
    EXPECT_EQ(run.out, "0, Store COR file in ETS0 = Successful\n");
    EXPECT_EQ(run.err, "");
    fresh->Control().powerCycle();
    run = Run({"READ", "COR0", "127.0.0.1", "back"}, fresh->TcpPort());
    EXPECT_EQ(run.out, "0, Read COR0 file from MORVA = Successful\n");
    EXPECT_EQ(Slurp(workDir_ + "back.cor"), cor);
}

// ---- Saves confirmed by reading the stage memory back ----------------------------------------

// A correction table on X stored in slot 0 before, and a stage memory away from the factory's in
// the groups the store of a factory .ets file saves (brake, stage data, descriptor set of X): the
// controller's reports say the same before and after the saves of such a store, whose memory is
// then read back.
const std::vector<std::string> kOldTable = {"!corrcount x 2", "!corrname x Old", "!corrdata x 1 5",
                                            "!corrsave x 2 0"};
const std::vector<std::string> kOldStage = {
    "!etsbrakeen 0 1",      "!etsbrake 0 1 0 2 0", "!etsbrakedelay 0 300", "!etsmaxvel x 0 40",
    "!etsxjjoyvel x 0 7.5", "!etssave 0 384",      "!etssave 0 274"};

class StageMemoryReadBack : public BatchE2e {
  protected:
    // The file that "READ <kind>0" writes from a controller the setup was sent to.
    std::string ReadFrom(const std::vector<std::string>& setup, const std::string& kind) {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
        if (!source) return {};
        Prepare(*source, setup);
        const std::string name = "source" + kind;
        EXPECT_EQ(Run({"READ", kind + "0", "127.0.0.1", name}, source->TcpPort()).out,
                  "0, Read " + kind + "0 file from MORVA = Successful\n");
        return workDir_ + name + (kind == "ETS" ? ".ets" : ".cor");
    }

    struct Stored {
        RunResult run;
        std::string kept;                // the lines of the stored listings that begin with a start
        std::vector<std::string> lines;  // the lines the store sent
        std::string sets;                // the controller's working and stored parameters after
    };

    // "<kind>0 127.0.0.1 <file>" into a controller the setup was sent to, with the faults: what
    // the stage memory and the stored correction tables then keep of the starts. The conditions
    // go to the controller last ("!pa 0"), with no question of the error they leave.
    Stored StoreInto(const std::vector<std::string>& setup, const std::string& kind, const std::string& file,
                     const std::vector<std::string>& faults, const std::vector<std::string>& starts,
                     const std::vector<std::string>& conditions = {}) {
        Stored stored;
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        if (!sim) return stored;
        Prepare(*sim, setup);
        if (!conditions.empty()) {
            CMorvaDriver driver;
            EXPECT_EQ(sim->ConnectDriver(driver), 0);
            for (const std::string& line : conditions)
                EXPECT_EQ(driver.TVQ_SendString((line + "\r").c_str(), nullptr, 0, 0, 500), 0) << line;
            char reply[64] = {};
            EXPECT_EQ(driver.TVQ_SendString("?ver\r", reply, sizeof reply - 1, 1, waits::Exchange()), 0);
            driver.TVQ_Disconnect();
        }
        sim->Control().clearJournal();
        for (const std::string& fault : faults) EXPECT_TRUE(sim->Control().addFault(fault)) << fault;
        stored.run = Run({kind + "0", "127.0.0.1", file}, sim->TcpPort());
        const std::string listing =
            sim->Control().control("ets stored 0") + sim->Control().control("correction stored");
        std::istringstream in(listing);
        for (std::string line; std::getline(in, line);) {
            for (const std::string& start : starts) {
                if (line.rfind(start, 0) == 0) stored.kept += line + "\n";
            }
        }
        for (const sim::JournalEntry& e : sim->Control().journal()) stored.lines.push_back(e.line);
        stored.sets = sim->Control().control("params") + sim->Control().control("stored");
        return stored;
    }

    static int Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// A correction table stored into a slot that holds another table (the controller names the slot
// before and after the store), and a factory .ets file stored into a memory that holds other
// values of its groups (their content flags set before the saves): the save is lost on its way
// once, and the memory read back. A read-back whose copy of the memory into the working data
// ("!etsread") the controller refused (error 5, error 71) every time copies nothing, and the
// store fails saying its save is not confirmed, the memory keeping the old table or values; one
// refused once, or not answered once, is copied again, finds the save missing, and the save goes
// out again: the memory holds the file. The refused copy used to compare the working data with
// what the store had just sent them: "Successful" with the memory's old table or values.
TEST_F(StageMemoryReadBack, ACopyOfTheMemoryRefusedOrNotAnsweredConfirmsNoSave) {
    const struct {
        const char* kind;
        std::vector<std::string> source;  // the controller the file is read from
        std::vector<std::string> before;  // what the controller stored is sent
        const char* lost;                 // the save lost once
        std::vector<std::string> always;  // the save lost every time
        std::string save;                 // as the controller received it
        std::vector<std::string> starts;  // what the store changes, of the stored listings
        const char* failed;               // the result line of a failed store
    } kinds[] = {
        {"COR",
         {"!corrcount x 3", "!corrname x XTable", "!corrdata x 1 12", "!corrdata x 2 -35", "!corrsave x 2 0"},
         kOldTable,
         "!corrsave:none:once",
         {"!corrsave:none"},
         "!corrsave x 2 0",
         {"slot 0 axis 0: "},
         "1, Store COR file in ETS0 = ERROR: Save instruction failed.\n\n"},
        {"ETS",
         {},
         kOldStage,
         "!etssave@2:none",
         {"!etssave@2:none", "!etssave@3:none"},
         "!etssave 0 274",
         {"etsmaxvel 0 ", "etsxjjoyvel 0 "},
         "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string file = ReadFrom(k.source, k.kind);
        const Stored clean = StoreInto(k.before, k.kind, file, {}, k.starts);
        ASSERT_EQ(clean.run.exit, 0) << clean.run.err;
        const Stored lost = StoreInto(k.before, k.kind, file, {k.lost}, k.starts);
        ASSERT_EQ(lost.run.exit, 0) << lost.run.err;
        ASSERT_EQ(lost.kept, clean.kept);
        ASSERT_EQ(Count(lost.lines, k.save), 2);
        const Stored old = StoreInto(k.before, k.kind, file, k.always, k.starts);
        ASSERT_NE(old.kept, clean.kept) << "the save lost every time";
        // The error query behind the first copy, as the store with the save lost sent it.
        const auto copy = std::find(lost.lines.begin(), lost.lines.end(), "!etsread 0");
        ASSERT_NE(copy, lost.lines.end());
        ASSERT_EQ(*(copy + 1), "err");
        const std::string answer = std::to_string(copy - lost.lines.begin() + 2);
        const struct {
            std::string fault;
            bool stored;
        } copies[] = {
            {"!etsread:error=5", false},
            {"!etsread:error=71", false},
            {"!etsread:error=71:once", true},
            {"*@" + answer + ":none", true},
        };
        for (const auto& c : copies) {
            SCOPED_TRACE(c.fault);
            const Stored run = StoreInto(k.before, k.kind, file, {k.lost, c.fault}, k.starts);
            if (c.stored) {
                EXPECT_EQ(run.run.out, std::string("0, Store ") + k.kind + " file in ETS0 = Successful\n");
                EXPECT_EQ(run.run.err, "");
                EXPECT_EQ(run.kept, clean.kept);
                EXPECT_EQ(Count(run.lines, k.save), 2);
                continue;
            }
            EXPECT_EQ(run.run.out, k.failed);
            EXPECT_EQ(run.run.exit, 1);
            const std::vector<std::string> errors = KelvaneLines(run.run.err);
            ASSERT_EQ(errors.size(), 1u) << run.run.err;
            EXPECT_EQ(errors[0].rfind("kelvane: " + file + ": the store ended at \"", 0), 0u) << errors[0];
            EXPECT_NE(
                errors[0].find("\": it is not confirmed: what the controller holds could not be read back."),
                std::string::npos)
                << errors[0];
            EXPECT_EQ(run.kept, old.kept);
            EXPECT_EQ(Count(run.lines, k.save), 1);
        }
    }
}

// A condition the controller reports after every command while it lasts: the amplifiers off
// ("!pa 0") or the STOP input active ("!simstop 1"). A factory .ets file stored into a memory that
// holds other values of its groups and a correction table into a slot that holds another table
// (both read back at the end of the store), a file read from the memory stored back, and
// parameters stored as user data: each store goes on through the condition and ends "Successful",
// the stage memory, the correction tables and the controller's working and stored sets as after
// the same store without it. A save the memory refuses (71) still fails the store, which names
// it. The stores used to end at their first erase, save or copy of the memory ("the controller
// refused it with error 29"), an .ets store with the new name and part number already in the
// memory over its old values.
TEST_F(StageMemoryReadBack, AConditionReportedWhileItLastsRefusesNoStore) {
    const std::string read = workDir_ + "read.ini";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(source);
        Prepare(*source, {"!vel x 12.5", "!accel y 0.3"});
        ASSERT_EQ(Run({"READ", "127.0.0.1", read}, source->TcpPort()).out,
                  "0, Read INI file from MORVA = Successful\n");
    }
    const std::vector<std::string> kNothing;
    const std::string factory = ReadFrom({}, "ETS");
    const std::string memory = ReadFrom(kOldStage, "ETS");
    const std::string table = ReadFrom(
        {"!corrcount x 3", "!corrname x XTable", "!corrdata x 1 12", "!corrdata x 2 -35", "!corrsave x 2 0"},
        "COR");
    const struct {
        const char* kind;
        std::string file;
        std::vector<std::string> before;  // what the controller stored is sent
        const char* refused;              // a save the memory refuses
        const char* failed;               // the result line of the store it fails
    } stores[] = {
        {"ETS", factory, kOldStage, "!etssave:error=71",
         "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n"},
        {"ETS", memory, kNothing, "!etssave:error=71",
         "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n"},
        {"COR", table, kOldTable, "!corrsave:error=71",
         "1, Store COR file in ETS0 = ERROR: Save instruction failed.\n\n"},
        {"USER", read, kNothing, "!etssave:error=71",
         "1, Store INI file in ETS0 = ERROR: Transmission of ETS file.\n\n"},
    };
    const std::vector<std::string> all = {""};
    for (const auto& s : stores) {
        SCOPED_TRACE(std::string(s.kind) + " " + s.file);
        const Stored clean = StoreInto(s.before, s.kind, s.file, {}, all);
        ASSERT_EQ(clean.run.exit, 0) << clean.run.out << clean.run.err;
        for (const char* condition : {"!pa 0", "!simstop 1"}) {
            SCOPED_TRACE(condition);
            const Stored run = StoreInto(s.before, s.kind, s.file, {}, all, {condition});
            EXPECT_EQ(run.run.out, clean.run.out);
            EXPECT_EQ(run.run.exit, 0);
            EXPECT_EQ(run.run.err, "");
            EXPECT_EQ(run.kept, clean.kept);
            EXPECT_EQ(run.sets, clean.sets);
            const Stored refused = StoreInto(s.before, s.kind, s.file, {s.refused}, all, {condition});
            EXPECT_EQ(refused.run.out, s.failed);
            EXPECT_EQ(refused.run.exit, 1);
            const std::vector<std::string> errors = KelvaneLines(refused.run.err);
            ASSERT_EQ(errors.size(), 1u) << refused.run.err;
            EXPECT_NE(errors[0].find("\": the controller refused it with error 71."), std::string::npos)
                << errors[0];
        }
    }
}

// A factory .ets file, whose brake is not assigned, stored into a memory that holds an assigned
// brake with other values: the save of the brake group stores the assignment and the values the
// store sent, and the memory read back must hold them all. Lost on its way once, the save goes
// out again with the values, and the memory holds the file's brake as after a store without a
// fault; lost every time, the store fails naming it, and the memory keeps its brake. The save
// used to go out again with the assignment alone, and the store ended "Successful" with the
// memory's old brake values.
TEST_F(StageMemoryReadBack, AnUnassignedBrakeIsConfirmedWithItsValues) {
    const std::string file = ReadFrom({}, "ETS");
    ASSERT_NE(Slurp(file).find("[ETS_BRAKE]\r\nAssignBrake=0\r\n"), std::string::npos);
    const std::vector<std::string> brake = {"etsbrake", "etsvbrake", "brake "};
    const std::vector<std::string> assigned = {"!etsbrakeen 0 1", "!etsbrake 0 1 0 2 0",
                                               "!etsbrakedelay 0 300", "!etsvbrake 0 12 18",
                                               "!etssave 0 384"};
    const Stored clean = StoreInto(assigned, "ETS", file, {}, brake);
    ASSERT_EQ(clean.run.out, "0, Store ETS file in ETS0 = Successful\n");
    ASSERT_NE(clean.kept.find("etsbrakeen 0 0 0\n"), std::string::npos) << clean.kept;
    const struct {
        std::vector<std::string> faults;
        bool stored;
        int saves;  // "!etssave 0 384" received
    } cases[] = {
        {{"!etssave@1:none"}, true, 2},
        {{"!etssave@1:none", "!etssave@3:none"}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.faults));
        const Stored run = StoreInto(assigned, "ETS", file, c.faults, brake);
        EXPECT_EQ(Count(run.lines, "!etssave 0 384"), c.saves);
        if (c.stored) {
            EXPECT_EQ(run.run.out, "0, Store ETS file in ETS0 = Successful\n");
            EXPECT_EQ(run.run.err, "");
            EXPECT_EQ(run.kept, clean.kept);
            continue;
        }
        EXPECT_EQ(run.run.out, "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n");
        const std::vector<std::string> errors = KelvaneLines(run.run.err);
        ASSERT_EQ(errors.size(), 1u) << run.run.err;
        EXPECT_EQ(
            errors[0].rfind("kelvane: " + file +
                                ": the store ended at \"!etssave 0 384\": the controller does not report it "
                                "done.",
                            0),
            0u)
            << errors[0];
        EXPECT_NE(run.kept.find("etsbrakeen 0 0 1\netsbrake 0 0 1 0 2 0\n"), std::string::npos) << run.kept;
        EXPECT_NE(run.kept.find("etsbrakedelay 0 0 300\netsvbrake 0 0 12 18\n"), std::string::npos)
            << run.kept;
    }
}

}  // namespace
