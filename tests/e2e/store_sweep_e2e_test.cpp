// The batch stores against a controller that sends one stray line: a line of its own
// before the reply (or instead of no reply), or another reply in place of the one asked
// for, at every line a store sends. Each run either ends "Successful" with the controller's
// stored data exactly what the file gives, or fails with no store command sent and the
// stored data as it was: a store never commits what it did not send whole, and never puts
// back a value it took from the reply to another question. The runs go the batch road
// in-process (the batch connect, the store, the result line) on a fresh simulated
// controller each.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "files/ets_file.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "pages/ets/corr_page.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

// Values away from the simulator's defaults, so that a store that leaves one out, or
// stores one it took from another reply, does not end with what the file gives.
const char* const kDistinctParameters[] = {
    "!digintyp 101010", "!trigm 3",    "!snsm 3",      "!snsf 20",        "!home x 5",
    "!prehome y 2",     "!vel a 17.25", "!secvel y 11", "!autostatus 1",
};

// What one run of a store left: its status bits, the lines the controller received from
// the store on, and what it holds afterwards.
struct StoreRun {
    unsigned status = 0;
    std::vector<std::string> lines;
    std::string storedBefore;
    std::string storedAfter;
};

class StoreSweep : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        Start();
        if (getenv("HIDE")) dlg_->hide();
    }
    void TearDown() override {
        if (g_Connected != 0) g_DialogConnect.Disconnect();
        g_BatchAction = 0;
        ProgramOnSim::TearDown();
    }

    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    // A fresh controller of the profile, set up with the lines, connected as batch mode
    // connects for the action.
    void ConnectFresh(unsigned action, const std::string& profile = "workbay",
                      const std::vector<std::string>& setup = {}) {
        if (g_Connected != 0) g_DialogConnect.Disconnect();
        StartSim(SimSetup::Tcp(profile).Faster(20));
        g_BatchAction = action;
        g_BatchStatus = 0;
        g_BatchArguments.IpAddress = "127.0.0.1";
        g_PollingSuspended = 1;
        dlg_->ConnectForBatch();
        ASSERT_EQ(g_Connected, 1);
        if (getenv("NOPROT")) g_Driver->TVQ_SetShowProt(0);
        for (const std::string& line : setup) Send(line + "\r");
    }

    // One store run on a fresh controller, with the fault (if any) counted from the
    // store's first line.
    template <class Store>
    StoreRun Run(unsigned action, const std::string& fault, Store store, const std::string& profile = "workbay",
                 const std::vector<std::string>& setup = {}) {
        StoreRun run;
        auto t0 = std::chrono::steady_clock::now();
        ConnectFresh(action, profile, setup);
        auto t1 = std::chrono::steady_clock::now();
        if (g_Connected == 0) return run;
        run.storedBefore = Sim().control("stored");
        Sim().clearJournal();
        if (!fault.empty()) Sim().addFault(fault);
        run.status = store();
        auto t2 = std::chrono::steady_clock::now();
        fprintf(stderr, "connect %lld store %lld\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t1-t0).count(), (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t2-t1).count());
        run.lines = Journal();
        run.storedAfter = Sim().control("stored");
        g_DialogConnect.Disconnect();
        return run;
    }

    // Every line of the reference run, with a stray line in front of its reply and with
    // another reply in its place: each run must end as the reference did, or fail without
    // any line that commits (commits) and with the stored data as it was.
    template <class Store>
    void Sweep(unsigned action, const StoreRun& reference, const std::vector<std::string>& commits,
               Store store, const std::string& profile = "workbay", const std::vector<std::string>& setup = {}) {
        ASSERT_EQ(BatchResultCode(reference.status), 0) << std::hex << reference.status;
        ASSERT_NE(reference.storedAfter, reference.storedBefore);
        const auto commitsIn = [&commits](const std::vector<std::string>& lines) {
            std::vector<std::string> found;
            for (const std::string& line : lines) {
                for (const std::string& commit : commits) {
                    if (line.rfind(commit, 0) == 0) found.push_back(line);
                }
            }
            return found;
        };
        ASSERT_FALSE(commitsIn(reference.lines).empty());
        int failed = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            for (const char* kind : {"garbage", "reply=abc"}) {
                const std::string fault = "*@" + std::to_string(i + 1) + ":" + kind + ":once";
                SCOPED_TRACE(fault + " (" + reference.lines[i] + ")");
                const StoreRun run = Run(action, fault, store, profile, setup);
                if (BatchResultCode(run.status) == 0) {
                    EXPECT_EQ(run.storedAfter, reference.storedAfter);
                    continue;
                }
                ++failed;
                EXPECT_EQ(BatchResultCode(run.status), 1) << std::hex << run.status;
                EXPECT_EQ(commitsIn(run.lines), std::vector<std::string>{});
                EXPECT_EQ(run.storedAfter, run.storedBefore);
            }
        }
        // A sweep in which every run fails, or none does, tests nothing of the other end.
        EXPECT_GT(failed, 0);
        EXPECT_LT(static_cast<std::size_t>(failed), 2 * reference.lines.size());
    }
};

// "kelvane 127.0.0.1 stage.ini": the parameter file a READ wrote, stored with a stray line
// at every line of the store.
TEST_F(StoreSweep, AParameterStoreWithAStrayLineAnywhereStoresTheFileWholeOrNothing) {
    const std::string path = Path("stage.ini");
    ASSERT_NO_FATAL_FAILURE(
        ConnectFresh(kBatchReadIni, "workbay", {std::begin(kDistinctParameters), std::end(kDistinctParameters)}));
    ASSERT_EQ(g_DialogLoadSave.ReadFromController(), 1);
    ASSERT_NE(WriteIniFile(path, 0), 0);
    g_BatchArguments.Folder = Path("");
    g_BatchArguments.IniFile = "stage.ini";
    const auto store = [this] {
        dlg_->BatchStoreIni();
        return g_BatchStatus;
    };
    const StoreRun reference = Run(kBatchStoreIni, "", store);
    ASSERT_EQ(reference.status, kBatchConnected | kBatchRead | kBatchWritten);
    ASSERT_NE(reference.storedAfter.find("\nautostatus 1"), std::string::npos) << reference.storedAfter;
    Sweep(kBatchStoreIni, reference, {"!save"}, store);
}

}  // namespace
