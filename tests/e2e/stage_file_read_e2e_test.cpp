// Reads of a stage memory, its correction data and the parameters from a simulated controller
// that gives one value the file it ends up in does not take: the read fails as a read the
// controller did not answer fails, no file is written, and the value is named as the file's
// reader would name it. A value the program does not keep is no reason to fail. The table
// runs in-process on one connection; a few rows through the real executable show the line
// a script gets on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "batch_fixture.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "files/ets_file.h"
#include "files/ini_format.h"
#include "files/ini_writer.h"
#include "filled_stage_memory.h"
#include "link/connect_page.h"
#include "pages/ets/corr_page.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

enum class ReadKind { Cor, Ets, Ini };

struct RefusedReply {
    ReadKind read;
    const char* fault;
    // The reason the read gives; empty: the value is not kept, and the read succeeds.
    const char* reason;
};

// The stage-memory read asks each value of the compensation of X first ("?etstempadr x 0",
// @1); the correction export asks the slot's four values at once after it (@2).
const RefusedReply kRefusedReplies[] = {
    // The temperature compensation the stage-memory read puts into the image.
    {ReadKind::Cor, "?etstempadr@1:reply=1FF",
     "The value of [TempCompHeader] EtsTempAdrX, \"1FF\", lies outside 0x0 to 0xff."},
    {ReadKind::Cor, "?etstempmode@1:reply=7",
     "The value of [TempCompHeader] EtsTempModeX, \"7\", lies outside 0 to 6."},
    {ReadKind::Cor, "?etstempfract@1:reply=-1",
     "The value of [TempCompHeader] EtsTempFractX, \"-1\", lies outside 0 to 8."},
    // The temperature compensation the correction export reads for its file.
    {ReadKind::Cor, "?etstempadr@2:reply=4A 1FF 00 00",
     "The value of [TempCompHeader] EtsTempAdrY, \"1FF\", lies outside 0x0 to 0xff."},
    {ReadKind::Cor, "?etstempadr@2:reply=4A 00 -1 00",
     "The value of [TempCompHeader] EtsTempAdrZ, \"-1\", is not a number."},
    // A number of the reply's kind too large for 32 bits is a value out of range as well.
    {ReadKind::Cor, "?etstempadr@2:reply=4A 00 00 100000000",
     "The value of [TempCompHeader] EtsTempAdrA, \"100000000\", lies outside 0x0 to 0xff."},
    {ReadKind::Cor, "?etstempfract@2:reply=0 0 99999999999999999999 0",
     "The value of [TempCompHeader] EtsTempFractZ, \"99999999999999999999\", lies outside 0 to 8."},
    {ReadKind::Cor, "?etstempmode@2:reply=7 0 0 0",
     "The value of [TempCompHeader] EtsTempModeX, \"7\", lies outside 0 to 6."},
    {ReadKind::Cor, "?etstempref@2:reply=22.5 25 1e20 25",
     "The value of [TempCompHeader] EtsTempRefZ, \"1e20\", lies outside -9999999 to 9999999."},
    // A word that is no number of a reply ("nan") is no value of the key: the reply does not
    // fit, and the read fails without a value the file refuses.
    {ReadKind::Cor, "?etstempco@2:reply=nan 0 0 0", "failed"},
    {ReadKind::Cor, "?etstemppos@2:reply=0 0 0 123456",
     "The value of [TempCompHeader] EtsTempPosA, \"123456\", lies outside -99999 to 99999."},
    {ReadKind::Cor, "?etstempfract@2:reply=0 9 0 0",
     "The value of [TempCompHeader] EtsTempFractY, \"9\", lies outside 0 to 8."},
    // A mode of an axis without compensation is not kept: the file holds 0 for it.
    {ReadKind::Cor, "?etstempmode@2:reply=1 0 0 7", ""},
    // Words of the tables that are no number ("inf", a number beyond a double), which the file
    // would hold as no number, are no value either: the reply does not fit.
    {ReadKind::Cor, "?corrscal:reply=inf", "failed"},
    {ReadKind::Cor, "?acstart:reply=-10 1e999", "failed"},
    // The stage data: a value beyond its key's range, also where the image's field is narrower.
    {ReadKind::Ets, "?etsenctype:reply=7 0 0 0", "The value of [ETS] X EncType, \"7\", lies outside 0 to 6."},
    {ReadKind::Ets, "?etsmaxcur:reply=2 2 12 2",
     "The value of [ETS] Z CurMax, \"12\", lies outside 0 to 10."},
    {ReadKind::Ets, "?etsxjjoyvel:reply=-5",
     "The value of [ETS_OPTION1] X JoyVel, \"-5\", lies outside 0 to 999999999."},
    {ReadKind::Ets, "?etswnumpos:reply=300",
     "The value of [ETS_WHEEL] WheelNumPos, \"300\", lies outside 0 to 255."},
    {ReadKind::Ets, "?etsbrakedelay:reply=70000",
     "The value of [ETS_BRAKE] BrakeDelay, \"70000\", lies outside 0 to 65535."},
    // An assigned wheel's reference mode, which a store of the file holds to the same range.
    {ReadKind::Ets, "?etswrefmode:reply=0", "The value of [ETS_WHEEL] WheelRef, \"0\", lies outside 1 to 4."},
    // The stage-memory mode goes into the parameter file; every stage-memory read asks it.
    {ReadKind::Ets, "?etsmode:reply=11", "The value of [ETS] Mode, \"11\", lies outside 0 to 10."},
    {ReadKind::Ini, "?etsmode:reply=-1", "The value of [ETS] Mode, \"-1\", lies outside 0 to 10."},
};

class RefusedReplyRead : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp().Faster(8));
        Start();
        ui::Page& page = *g_DialogConnect.Window();
        page.check(IDC_CONNECT_READ_SETUP, false);
        page.check(IDC_CONNECT_SEND_SETUP, false);
        ConnectThroughPage("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (const std::string& line : filled_stage::kSlot0) Send(line + "\r");
        ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
        ASSERT_NE(g_EtsPresentMask & 1, 0);
        CurrentEtsSlot = 0;
    }

    void TearDown() override {
        g_BatchAction = 0;
        ProgramOnSim::TearDown();
    }

    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    // The read batch mode runs for the kind, into path: the refusal that failed it (empty
    // after a success, "failed" after a failure without one).
    std::string Read(ReadKind kind, const std::string& path) {
        switch (kind) {
            case ReadKind::Cor: {
                g_BatchAction = kBatchReadCor;
                std::string reason = "failed";
                if (g_DialogLoadSave.ReadEtsWhole(0) == 0) {
                    reason = ReasonOf(g_DialogLoadSave.EtsReadRefusal(), reason);
                } else if (g_CorrDlg.WriteCorFile(path) == 0) {
                    reason = ReasonOf(g_CorrDlg.LastExportRefusal(), reason);
                } else {
                    reason.clear();
                }
                g_BatchAction = 0;
                return reason;
            }
            case ReadKind::Ets:
                if (g_DialogLoadSave.ReadEtsWhole(0) == 0)
                    return ReasonOf(g_DialogLoadSave.EtsModeRefusal() ? g_DialogLoadSave.EtsModeRefusal()
                                                                      : g_DialogLoadSave.EtsReadRefusal(),
                                    "failed");
                return WriteEtsFile(path, 0) ? "" : "not written";
            case ReadKind::Ini:
                if (g_DialogLoadSave.ReadAllParameters() == 0)
                    return ReasonOf(g_DialogLoadSave.EtsModeRefusal(), "failed");
                return ::WriteIniFile(path, 0) != 0 ? "" : "not written";
        }
        return "?";
    }

    static std::string ReasonOf(const FileRefusal& refusal, const std::string& without) {
        return refusal ? FileRefusalReason(refusal) : without;
    }

    static bool Written(const std::string& path) {
        std::string bytes;
        return ReadIniBytes(path, bytes);
    }
};

TEST_F(RefusedReplyRead, AValueTheFileDoesNotTakeFailsTheReadAndWritesNoFile) {
    // Without a fault every read succeeds.
    for (ReadKind kind : {ReadKind::Cor, ReadKind::Ets, ReadKind::Ini})
        ASSERT_EQ(Read(kind, Path("whole")), "") << static_cast<int>(kind);
    for (const RefusedReply& c : kRefusedReplies) {
        SCOPED_TRACE(c.fault);
        const std::string path = Path("read");
        std::remove(path.c_str());
        Sim().addFault(c.fault);
        EXPECT_EQ(Read(c.read, path), c.reason);
        Sim().clearFaults();
        if (*c.reason != '\0') {
            EXPECT_FALSE(Written(path));
            continue;
        }
        std::string bytes;
        ASSERT_TRUE(ReadIniBytes(path, bytes));
        EXPECT_NE(bytes.find("\r\nEtsTempModeA=0\r\n"), std::string::npos);
    }
}

// A stage-memory write asks the mode too before it begins: one the parameter file refuses is
// not taken into the image, and the write does not count as done.
TEST_F(RefusedReplyRead, AStageMemoryWriteTakesNoModeTheParameterFileRefuses) {
    ASSERT_EQ(g_EtsModes.Mode, 4);
    Sim().addFault("?etsmode:reply=11");
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    EXPECT_EQ(g_EtsModes.Mode, 4);
    Sim().clearFaults();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
}

using batch_test::BatchE2e;
using batch_test::RunResult;

// The real executable: the result line of a failed read, exit code 1, no file (the stale one
// gone) and one line on standard error that names the value.
TEST_F(BatchE2e, AReadThatGetsAValueTheFileDoesNotTakeSaysWhichOnStandardError) {
    const struct {
        const char* fault;
        std::vector<std::string> words;
        const char* target;
        const char* line;
        std::string reason;
    } cases[] = {
        {"?etstempadr:reply=1FF 00 00 00",
         {"READ", "COR0", "127.0.0.1", "slot0"},
         "slot0.cor",
         "1, Read COR0 file from MORVA = ERROR: ETS error.",
         "slot0.cor was not written: the controller gave a value the file does not take. The value of "
         "[TempCompHeader] EtsTempAdrX, \"1FF\", lies outside 0x0 to 0xff."},
        {"?etsenctype:reply=0 7 0 0",
         {"READ", "ETS0", "127.0.0.1", "slot0"},
         "slot0.ets",
         "1, Read ETS0 file from MORVA = ERROR: ETS error.",
         "slot0.ets was not written: the controller gave a value the file does not take. The value of "
         "[ETS] Y EncType, \"7\", lies outside 0 to 6."},
        {"?etsmode:reply=11",
         {"READ", "ETS0", "127.0.0.1", "slot0"},
         "slot0.ets",
         "1, Read ETS0 file from MORVA = ERROR: ETS error.",
         "slot0.ets was not written: the controller gave a mode the parameter file does not take. The "
         "value of [ETS] Mode, \"11\", lies outside 0 to 10."},
        {"?etsmode:reply=11",
         {"READ", "127.0.0.1", "stage.ini"},
         "stage.ini",
         "1, Read INI file from MORVA = ERROR: INI file could not be read.",
         "stage.ini was not written: the controller gave a value the file does not take. The value of "
         "[ETS] Mode, \"11\", lies outside 0 to 10."},
        // A parameter the read takes whole that the parameter file's check refuses: the file
        // it used to write was refused by the store.
        {"?vel:reply=2e15 1 1 1",
         {"READ", "127.0.0.1", "stage.ini"},
         "stage.ini",
         "1, Read INI file from MORVA = ERROR: INI file could not be read.",
         "stage.ini was not written: the controller gave a value the file does not take. The value of "
         "[Morva\\X] Vel, \"2000000000000000\", lies outside 0 to 1000000000000000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8).Fault(c.fault));
        ASSERT_TRUE(sim);
        WriteFile(workDir_ + c.target, "stale");
        const RunResult run = Run(c.words, sim->TcpPort());
        EXPECT_EQ(run.out, std::string(c.line) + "\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + workDir_ + c.reason + "\n");
        EXPECT_FALSE(Exists(workDir_ + c.target));
    }
}

}  // namespace
