// The batch stores against a controller that spoils one line: a line of its own in front
// of the reply (or where no reply is due), another reply in place of the one asked for, or
// the line lost. Each run either ends "Successful" with the controller's stored data what
// the file gives, or fails with no store command sent, the stored data as it was and
// standard error naming the step the store ended at: a store never commits what it did not
// send whole, and never puts back a value it took from the reply to another question. The sweeps spoil every
// line a store sends (a stage-memory or correction store from its scan on), a few lines at a time per test so
// that the test processes share them; the runs go the batch road in-process (the batch connect and
// stage-memory scan, the store of the batch run, its status bits) on a fresh simulated
// controller each.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "batch_in_process.h"

namespace {

using batch_in_process::BatchStore;
using batch_in_process::StoreRun;
using StoreFaults = batch_in_process::InProcessBatch;

// ---- One spoilt line ----------------------------------------------------------------------

// A line of the controller's own where no reply is awaited used to put a parameter store
// one reply out of step: the joystick group took the reply to the "?err" before it for
// the automatic status lines' mode, put back "!autostatus 0" and stored it, and the result
// said the store failed that had been done. A line in front of the reply to the store
// itself, or in its place, made a store that was done say it failed.
TEST_F(StoreFaults, AStrayLineNeverPutsAParameterStoreOutOfStep) {
    const BatchStore store = ParameterStore();
    const StoreRun reference = Run(store, "");
    ASSERT_EQ(reference.status, kBatchConnected | kBatchRead | kBatchWritten);
    ASSERT_NE(reference.storedAfter.find("\nautostatus 1\n"), std::string::npos) << reference.storedAfter;
    const auto line = [&reference](const std::string& text) {
        const auto at = std::find(reference.lines.begin(), reference.lines.end(), text);
        EXPECT_NE(at, reference.lines.end()) << text;
        return std::to_string(at - reference.lines.begin() + 1);
    };
    for (const std::string& fault :
         {"*@" + line("!secvel a 10") + ":garbage", "*@" + line("!secvel a 10") + ":reply=abc",
          "*@" + line("!err 0") + ":reply=abc", "*@" + line("?autostatus") + ":garbage",
          "*@" + line("?stopdist") + ":reply=abc", "*@" + line("!save") + ":garbage",
          "*@" + line("!save") + ":reply=abc"}) {
        SCOPED_TRACE(fault);
        const StoreRun run = Run(store, fault);
        ExpectWholeOrNothing(store, reference, run);
        EXPECT_NE(run.storedAfter.find("\nautostatus 1\n"), std::string::npos);
    }
}

// A store that fails commits nothing: after an identification that failed, a value the
// controller refused in a stage-memory or correction store, a group that did not go whole.
TEST_F(StoreFaults, AFailedStoreCommitsNothing) {
    const struct {
        const char* name;
        const char* store;
        const char* fault;
        unsigned failure;
    } cases[] = {
        {"no version", "ini", "?version:none", kBatchCommError | kBatchIniTransfer},
        {"a snapshot input that is no answer", "ini", "?sns:reply=abc", kBatchCommError | kBatchIniTransfer},
        {"a refused brake value", "ets", "!etsvbrake:error=5", kBatchEtsTransfer},
        {"a refused wheel value", "ets", "!etswposcorr:error=5", kBatchEtsTransfer},
        {"a refused area cell", "cor", "!acdata:error=5", kBatchEtsTransfer},
        {"a refused temperature value", "cor", "!etstempco:error=5", kBatchEtsTransfer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchStore store = Store(c.store);
        const StoreRun run = Run(store, c.fault);
        EXPECT_EQ(run.status & kBatchErrorMask, c.failure) << std::hex << run.status;
        EXPECT_EQ(Commits(store, run.lines), std::vector<std::string>{});
        EXPECT_EQ(run.storedAfter, run.storedBefore);
    }
}

// A save of the stage memory or of correction data is judged by what the controller reports
// of it (the content flags of the memory, the slot it names for a table), not by the answer
// to the error query behind it alone: a save lost on its way goes out again and the file is
// stored whole, and an answer lost or spoilt after a save that was done says nothing against
// it. A save the controller never reports done fails the store, and standard error names it
// and the stores the controller already did. A lost save used to be called done
// ("Successful" with nothing saved), and a correction store whose answer was lost a failed
// save.
TEST_F(StoreFaults, ASaveIsJudgedByWhatTheControllerReportsOfIt) {
    for (const char* which : {"ets", "cor"}) {
        const BatchStore store = Store(which);
        const StoreRun reference = Run(store, "");
        ASSERT_EQ(BatchResultCode(reference.status), 0) << std::hex << reference.status;
        std::vector<std::string> faults;
        for (std::size_t i = 0; i < reference.lines.size(); ++i) {
            const std::string& line = reference.lines[i];
            if (line.rfind("!etssave", 0) != 0 && line.rfind("!corrsave", 0) != 0 &&
                line.rfind("!acsave", 0) != 0)
                continue;
            faults.push_back("*@" + std::to_string(i + 1) + ":none:once");
            // The answer behind the temperature compensation's save, and another reply after a
            // stage-memory save.
            if (line.rfind("!etssave 0 3904", 0) == 0)
                faults.push_back("*@" + std::to_string(i + 2) + ":none:once");
            if (which == std::string("ets"))
                faults.push_back("*@" + std::to_string(i + 2) + ":reply=abc:once");
        }
        for (const std::string& fault : faults) {
            SCOPED_TRACE(fault);
            const StoreRun run = Run(store, fault);
            EXPECT_EQ(run.status, reference.status);
            EXPECT_EQ(run.storedAfter, reference.storedAfter);
            EXPECT_EQ(run.errors, std::vector<std::string>{});
        }
    }
    const BatchStore store = Store("cor");
    const StoreRun run = Run(store, "!etssave:none");
    EXPECT_EQ(run.status & kBatchErrorMask, kBatchSaveFailed) << std::hex << run.status;
    EXPECT_EQ(run.errors,
              std::vector<std::string>{"kelvane: " + store.file +
                                       ": the store ended at \"!etssave 0 3904\": the controller does not "
                                       "report it done. Already carried out by the controller: "
                                       "\"!corrsave x 2 0\", \"!acsave 0 0\"."});
}

// What a parameter store changes for its own work goes back before its store and is read
// back: the automatic status lines and the snapshot input. One put back lost on its way goes
// out again, and one the controller never reports back stores nothing and is named on
// standard error with the value the user must set again. A lost put-back of the automatic
// status lines used to store them off under "Successful", and later to fail without a word.
TEST_F(StoreFaults, APutBackLostOnItsWayGoesOutAgainOrNothingIsStored) {
    BatchStore store = ParameterStore();
    // The snapshot input on in the controller stored into, so that the store switches it off.
    store.setup = {"!sns 1"};
    const StoreRun reference = Run(store, "");
    ASSERT_EQ(reference.status, kBatchConnected | kBatchRead | kBatchWritten);
    for (const std::string putBack : {"!autostatus 1", "!sns 1"}) {
        SCOPED_TRACE(putBack);
        // The line number of the put-back (the last line that sets the value), and of the one
        // after the line numbered from.
        const auto lineOf = [&putBack](const std::vector<std::string>& lines, std::size_t from) {
            std::size_t found = 0;
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i] == putBack) found = i + 1;
            return found;
        };
        const std::size_t first = lineOf(reference.lines, 0);
        ASSERT_NE(first, 0u);
        const StoreRun again = Run(store, "*@" + std::to_string(first) + ":none:once");
        EXPECT_EQ(again.status, reference.status) << std::hex << again.status;
        EXPECT_EQ(again.storedAfter, reference.storedAfter);
        const std::size_t second = lineOf(again.lines, first);
        ASSERT_GT(second, first);
        const StoreRun lost = Run(store, {"*@" + std::to_string(first) + ":none:once",
                                          "*@" + std::to_string(second) + ":none:once"});
        EXPECT_EQ(BatchResultCode(lost.status), 1) << std::hex << lost.status;
        EXPECT_EQ(Commits(store, lost.lines), std::vector<std::string>{});
        EXPECT_EQ(lost.storedAfter, lost.storedBefore);
        // Standard error names the put-back and the value the user must set again.
        const std::string what = putBack == std::string("!sns 1") ? "The snapshot input state 1"
                                                                  : "The automatic status line mode 1";
        EXPECT_EQ(lost.errors,
                  std::vector<std::string>{"kelvane: " + store.named + ": the store ended at \"" + putBack +
                                           "\": the controller does not report it done. " + what +
                                           " could not be put back."});
    }
}

// ---- Every line ---------------------------------------------------------------------------

// Which store a sweep test spoils, and which of its lines: every chunks-th from first.
struct SweepPart {
    const char* store;
    int first;
    int chunks;
};

void PrintTo(const SweepPart& part, std::ostream* os) {
    *os << part.store << " lines " << part.first << " + n * " << part.chunks;
}

class StoreSweep : public StoreFaults, public testing::WithParamInterface<SweepPart> {};

// Whether a line of a stage-memory or correction store is a value of its file: a setting
// the store sends without a reply, whose loss no answer tells (the question of the error
// behind it says 0). Such a line lost whole stays as it is, as a line of a parameter file does.
bool ValueOfTheFile(const BatchStore& store, const std::string& line) {
    if (line[0] != '!' || line.rfind("!etstest", 0) == 0 || line.rfind("!etsmode", 0) == 0 ||
        line.rfind("!err", 0) == 0)
        return false;
    for (const std::string& commit : store.commits)
        if (line.rfind(commit, 0) == 0) return false;
    return true;
}

// Every line of the store, with a line of the controller's own in front of its reply, and
// with another reply in its place where a reply is due (where none is, that is one more line
// of the controller's own); every line of a stage-memory or correction store but a value of
// its file also lost.
TEST_P(StoreSweep, EveryLineSpoiltStoresTheFileWholeOrNothing) {
    const SweepPart part = GetParam();
    const std::string which = part.store;
    const BatchStore store = Store(which);
    const StoreRun reference = Run(store, "");
    ASSERT_EQ(BatchResultCode(reference.status), 0) << std::hex << reference.status;
    ASSERT_FALSE(Commits(store, reference.lines).empty());
    ASSERT_NE(reference.storedAfter, reference.storedBefore);
    if (which != "ini" && part.first == 0) {
        // The stage memory the reference store leaves holds what the file gives.
        ASSERT_NO_FATAL_FAILURE(ConnectFresh(store.action, store.setup));
        ASSERT_EQ(BatchResultCode(g_BatchStatus | store.store(*dlg_)), 0);
        Sim().powerCycle();
        g_BatchAction = which == "ets" ? kBatchReadEts : kBatchReadCor;
        ASSERT_EQ(g_DialogLoadSave.ReadEtsWhole(0), 1);
        const std::string again = Path("again");
        ASSERT_TRUE(which == "ets" ? WriteEtsFile(again, 0) : g_CorrDlg.WriteCorFile(again) != 0);
        ASSERT_EQ(ReadFile(again), ReadFile(Path(which == "ets" ? "slot0.ets" : "slot0.cor")));
    }
    for (std::size_t i = static_cast<std::size_t>(part.first); i < reference.lines.size();
         i += static_cast<std::size_t>(part.chunks)) {
        const std::string& line = reference.lines[i];
        std::vector<std::string> kinds = {"garbage"};
        if (line[0] != '!' || line == "!save" || line.rfind("!etstest", 0) == 0) kinds.push_back("reply=abc");
        if (!store.file.empty() && !ValueOfTheFile(store, line)) kinds.push_back("none");
        for (const std::string& kind : kinds) {
            const std::string fault = "*@" + std::to_string(i + 1) + ":" + kind + ":once";
            SCOPED_TRACE(fault + " (" + line + ")");
            ExpectWholeOrNothing(store, reference, Run(store, fault));
        }
    }
}

// The waits of a run are not alike: an answer lost behind a save or an erase is awaited as
// long as the controller may take to do it. The parts of a store are chosen so that its saves
// and erases, four lines apart in a stage-memory store and three in a correction store, fall
// into different parts.
std::vector<SweepPart> SweepParts() {
    std::vector<SweepPart> parts;
    for (int first = 0; first < 8; ++first) parts.push_back({"ini", first, 8});
    for (int first = 0; first < 7; ++first) parts.push_back({"ets", first, 7});
    for (int first = 0; first < 2; ++first) parts.push_back({"cor", first, 2});
    return parts;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreSweep, testing::ValuesIn(SweepParts()),
                         [](const testing::TestParamInfo<SweepPart>& info) {
                             return std::string(info.param.store) + "_" + std::to_string(info.param.first);
                         });

}  // namespace
