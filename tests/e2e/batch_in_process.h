#pragma once
// The batch road in-process, for the sweeps that spoil the lines of a batch store or read:
// a fresh simulated controller per run, connected as batch mode connects for the action (and
// its stage memories scanned as batch mode scans them), the store or read of the batch run,
// its status bits, and what the controller holds before and after.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "common/kelvane_lines.h"
#include "core/program_folders.h"
#include "files/ets_file.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "pages/ets/corr_page.h"
#include "pages/tools/terminal_page.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace batch_in_process {

// Values away from the simulator's defaults, so that a store that leaves one out, or
// stores one it took from another reply, does not end with what the file gives.
const std::vector<std::string> kDistinctParameters = {
    "!digintyp 101010", "!trigm 3",     "!snsm 3",      "!snsf 20",      "!home x 5",
    "!prehome y 2",     "!vel a 17.25", "!secvel y 11", "!autostatus 1",
};

// A stage memory away from the factory's: brake, wheel and piezo data, a descriptor set.
const std::vector<std::string> kDistinctStage = {
    "!etsbrakeen 0 1", "!etsbrake 0 1 0 2 0",           "!etswvel 0 7",
    "!etswnumpos 0 6", "!etspiezodata 0 16 0 12345678", "!etsxjjoyvel x 0 12.5",
    "!etssave 0 4528",
};

// Correction data away from none: a 1D table on X, a 2x2 area table, and a temperature
// compensation on X.
const std::vector<std::string> kDistinctCorrection = {
    "!corrcount x 2",
    "!corrscal x 0.5",
    "!corrname x XTable",
    "!corrdata x 1 12",
    "!corrdata x 2 -35",
    "!corrsave x 2 0",
    "!account x 1",
    "!account y 1",
    "!acstart x -10",
    "!acscal 0.25",
    "!acdist x 20",
    "!acdist y 11",
    "!acdata 1 1 10 -20 30",
    "!acsave 0 0",
    "!etstempmode 0 1 0 0 0",
    "!etstempref 0 22.5 25 25 25",
    "!etstempco 0 11.5 0 0 0",
    "!etstempadr 0 4A 0 0 0",
    "!etssave 0 3904",
};

// What one run of a store left: its status bits, the lines the controller received from
// the store on, the controller's stored parameters (and stage memory and correction
// tables) before and after, and the lines it wrote on standard error.
struct StoreRun {
    unsigned status = 0;
    std::vector<std::string> lines;
    std::string storedBefore;
    std::string storedAfter;
    std::vector<std::string> errors;
};

// A store of the batch run, the lines by which it commits what it sent, the lines that
// prepare the controller it stores into, its stage-memory or correction file (none for the
// parameter store), and the file it names on standard error where it fails.
struct BatchStore {
    unsigned action;
    std::function<unsigned(CKelvaneDlg&)> store;
    std::vector<std::string> commits;
    std::vector<std::string> setup = {};
    std::string file = {};
    std::string named = {};
};

class InProcessBatch : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        Start();
        // Nothing of a run depends on the window being painted, which costs more than the run.
        dlg_->hide();
    }
    void TearDown() override {
        if (g_Connected != 0) g_DialogConnect.Disconnect();
        g_BatchAction = 0;
        ProgramOnSim::TearDown();
    }

    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    // A fresh controller set up with the lines, connected as batch mode connects for the
    // action, slot 0 chosen; for a read of a stage memory the memories scanned as batch mode
    // scans them (a store scans them itself). A fault given here applies from the connect's
    // first line on.
    void ConnectFresh(unsigned action, const std::vector<std::string>& setup = {},
                      const std::string& fault = {}) {
        if (g_Connected != 0) g_DialogConnect.Disconnect();
        SimSetup sim = SimSetup::Tcp("workbay").Faster(100);
        if (!fault.empty()) sim.Fault(fault);
        StartSim(std::move(sim));
        g_BatchAction = action;
        g_BatchStatus = 0;
        g_BatchSlot = 0;
        g_BatchArguments.IpAddress = "127.0.0.1";
        g_PollingSuspended = 1;
        dlg_->ConnectForBatch();
        ASSERT_EQ(g_Connected, 1);
        for (const std::string& line : setup) Send(line + "\r");
        if ((action & (kBatchReadEts | kBatchReadCor)) != 0) {
            ASSERT_TRUE(dlg_->ScanEtsForBatch());
            ASSERT_EQ(g_BatchStatus, kBatchConnected);
        }
        CurrentEtsSlot = 0;
    }

    // What the controller keeps: its stored parameters, and with a stage-memory or correction
    // store the stage memory in slot 0 and its correction tables.
    std::string Stored(const BatchStore& store) {
        std::string stored = Sim().control("stored");
        if (!store.file.empty()) stored += Sim().control("ets stored 0") + Sim().control("correction stored");
        return stored;
    }

    // One run of the store on a fresh controller, the faults (if any) counted from the
    // store's first line, or with fromTheConnect from the connect's first line.
    StoreRun Run(const BatchStore& store, const std::string& fault, bool fromTheConnect = false) {
        return Run(store, fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{fault},
                   fromTheConnect);
    }
    StoreRun Run(const BatchStore& store, const std::vector<std::string>& faults, bool fromTheConnect = false) {
        StoreRun run;
        ConnectFresh(store.action, store.setup,
                     fromTheConnect && !faults.empty() ? faults.front() : std::string());
        if (g_Connected == 0) return run;
        run.storedBefore = Stored(store);
        Sim().clearJournal();
        if (!fromTheConnect) {
            for (const std::string& fault : faults) EXPECT_TRUE(Sim().addFault(fault)) << fault;
        }
        testing::internal::CaptureStderr();
        run.status = g_BatchStatus | store.store(*dlg_);
        run.errors = KelvaneLines(testing::internal::GetCapturedStderr());
        run.lines = Journal();
        run.storedAfter = Stored(store);
        g_DialogConnect.Disconnect();
        return run;
    }

    static std::vector<std::string> Commits(const BatchStore& store, const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            for (const std::string& commit : store.commits) {
                if (line.rfind(commit, 0) == 0) found.push_back(line);
            }
        }
        return found;
    }

    // The lines of the reference run the run did not send (as often as they were sent).
    static std::vector<std::string> Missing(const std::vector<std::string>& reference,
                                            const std::vector<std::string>& lines) {
        std::map<std::string, int> sent;
        for (const std::string& line : lines) ++sent[line];
        std::vector<std::string> missing;
        for (const std::string& line : reference) {
            if (sent[line]-- <= 0) missing.push_back(line);
        }
        return missing;
    }

    // A run ends as the reference did, having sent every line the reference sent and left
    // what the controller keeps as the reference left it, or it fails without a line that
    // commits, with what the controller keeps as it was, no word of a store that failed
    // and one line on standard error that names the step the store ended at. True when it
    // failed.
    static bool ExpectWholeOrNothing(const BatchStore& store, const StoreRun& reference,
                                     const StoreRun& run) {
        if (BatchResultCode(run.status) == 0) {
            EXPECT_EQ(run.storedAfter, reference.storedAfter);
            EXPECT_EQ(Missing(reference.lines, run.lines), std::vector<std::string>{});
            return false;
        }
        EXPECT_EQ(BatchResultCode(run.status), 1) << std::hex << run.status;
        EXPECT_EQ(Commits(store, run.lines), std::vector<std::string>{});
        EXPECT_EQ(run.storedAfter, run.storedBefore);
        EXPECT_EQ(run.status & kBatchSaveFailed, 0u) << std::hex << run.status;
        EXPECT_EQ(run.errors.size(), 1u) << testing::PrintToString(run.errors);
        for (const std::string& error : run.errors)
            EXPECT_EQ(error.rfind("kelvane: " + store.named + ": the store ended at ", 0), 0u) << error;
        return true;
    }

    // "kelvane 127.0.0.1 stage.ini": the parameter file a READ wrote.
    BatchStore ParameterStore() {
        const std::string path = Path("stage.ini");
        ConnectFresh(kBatchReadIni, kDistinctParameters);
        EXPECT_EQ(g_DialogLoadSave.ReadFromController(), 1);
        EXPECT_NE(WriteIniFile(path, 0), 0);
        g_BatchArguments.Folder = Path("");
        g_BatchArguments.IniFile = "stage.ini";
        return {kBatchStoreIni,
                [](CKelvaneDlg& dlg) {
                    dlg.BatchStoreIni();
                    return g_BatchStatus;
                },
                {"!save"},
                {},
                {},
                path};
    }

    // "kelvane ETS0 127.0.0.1 slot0.ets": a stage memory's file, stored into a factory one
    // after the scan of the memories.
    BatchStore StageMemoryStore() {
        const std::string path = Path("slot0.ets");
        ConnectFresh(kBatchReadEts, kDistinctStage);
        EXPECT_EQ(g_DialogLoadSave.ReadEtsWhole(0), 1);
        EXPECT_TRUE(WriteEtsFile(path, 0));
        g_BatchArguments.Folder = Path("");
        g_BatchArguments.EtsFile = "slot0.ets";
        return {kBatchWriteEts,
                [path](CKelvaneDlg& dlg) { return dlg.ScanEtsForBatch() ? dlg.StoreEtsFile(path, 0) : 0u; },
                {"!etssave", "!etsclear", "!configstagesn", "!configetsname", "!configetspartno"},
                {},
                path,
                path};
    }

    // "kelvane COR0 127.0.0.1 slot0.cor": correction data, stored into a memory without
    // them after the scan of the memories; the controller takes the cells of an area table
    // only within its size.
    BatchStore CorrectionStore() {
        const std::string path = Path("slot0.cor");
        ConnectFresh(kBatchReadCor, kDistinctCorrection);
        EXPECT_EQ(g_DialogLoadSave.ReadEtsWhole(0), 1);
        EXPECT_NE(g_CorrDlg.WriteCorFile(path), 0);
        g_BatchArguments.Folder = Path("");
        g_BatchArguments.CorFile = "slot0.cor";
        return {kBatchWriteCor,
                [path](CKelvaneDlg& dlg) { return dlg.ScanEtsForBatch() ? dlg.StoreCorFile(path, 0) : 0u; },
                {"!corrsave", "!acsave", "!etssave"},
                {"!account x 1", "!account y 1"},
                path,
                path};
    }

    // The store of a parameter ("ini"), stage-memory ("ets") or correction ("cor") file.
    BatchStore Store(const std::string& which) {
        return which == "ini" ? ParameterStore() : which == "ets" ? StageMemoryStore() : CorrectionStore();
    }
};

}  // namespace batch_in_process
