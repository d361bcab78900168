// Kelvane started by a script against a controller that loses or spoils one reply: a
// transfer either does all it was asked or ends with its failure and code 1, never
// "Successful" with part of the work left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch_fixture.h"
#include "common/kelvane_lines.h"
#include "common/test_sim.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// Settings away from the simulator's defaults in the groups that hang on the options of
// the hardware code (I/O cards, trigger output, snapshot input) and on the axis count, so
// that a store that leaves one of them out does not end with the values it should give.
const std::vector<std::string> kDistinctSettings = {
    "!digintyp 101010",
    "!diginpol 110000000000000000000001",
    "!digoutpreset 10000001",
    "!edigintyp 100000000001",
    "!ediginpol 010000000010",
    "!trigm 3",
    "!snsm 3",
    "!snsf 20",
    "!home x 5",
    "!prehome y 2",
    "!vel a 17.25",
};

// The keywords of the settings ("!...") a run sent.
std::set<std::string> SentKeywords(sim::Server& sim) {
    std::set<std::string> keywords;
    for (const sim::JournalEntry& e : sim.journal()) {
        if (e.line.rfind('!', 0) == 0) keywords.insert(e.line.substr(0, e.line.find(' ')));
    }
    return keywords;
}

// The items of want that got lacks, one per line: empty when it lacks none.
std::string Lacking(const std::set<std::string>& want, const std::set<std::string>& got) {
    std::string lacking;
    for (const std::string& item : want) {
        if (got.count(item) == 0) lacking += item + "\n";
    }
    return lacking;
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

using BatchStoreFaults = BatchE2e;

// "kelvane 127.0.0.1 stage.ini" whose own identification of the controller loses or
// spoils one reply: at every line of it, the store either stores every group of the file
// or fails. The identification decides which groups the controller has, and one reply
// that did not parse used to leave out the I/O, snapshot and home rows of a store that
// still ended "Successful".
TEST_F(BatchStoreFaults, OneFaultyReplyOfTheIdentificationLeavesOutNoGroup) {
    const std::string file = workDir_ + "stage.ini";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(source);
        Prepare(*source, kDistinctSettings);
        const RunResult read = Run({"READ", "127.0.0.1", file}, source->TcpPort());
        ASSERT_EQ(read.out, "0, Read INI file from MORVA = Successful\n");
    }

    // The store without a fault: what the controller holds afterwards, what was sent,
    // and where the store's own identification lies among the lines it received (each
    // connection counts its lines from 1, as the faults do).
    std::string stored;
    std::set<std::string> sent;
    std::vector<std::string> lines;
    {
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(sim);
        const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
        ASSERT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
        stored = sim->Control().control("stored");
        sent = SentKeywords(sim->Control());
        for (const sim::JournalEntry& e : sim->Control().journal()) lines.push_back(e.line);
    }
    for (const char* setting : {"\ndigintyp 101010", "\nedigintyp 100000000001", "\ntrigm 3", "\nsnsm 3",
                                "\nhome x 5", "\nprehome y 2"})
        ASSERT_NE(stored.find(setting), std::string::npos) << setting << " is not stored:\n" << stored;

    // The connect identifies the controller first; the store's identification begins
    // with the second version question ("nn" before it) and ends with the engine's own
    // hardware-code question, the second "?det" after it.
    std::size_t first = 0, last = 0;
    int versions = 0, dets = 0;
    for (std::size_t i = 0; i < lines.size() && last == 0; ++i) {
        if (lines[i] == "?version" && ++versions == 2) first = i - 1;
        if (first != 0 && lines[i] == "?det" && ++dets == 2) last = i;
    }
    ASSERT_NE(last, 0u) << "no identification found in the store's lines";
    ASSERT_EQ(lines[first], "nn");

    for (std::size_t i = first; i <= last; ++i) {
        // A spoilt reply at every line: one that is no answer to its question, or, on a
        // line that has no reply, a stray line that puts the replies behind it out of
        // step. The identification's hardware code, which decides the groups, is also
        // lost and cut: the driver waits for it in vain and resynchronises.
        std::vector<std::string> kinds = {"reply=abc"};
        if (lines[i] == "?det" && i != last) kinds = {"reply=abc", "none", "cut"};
        for (const std::string& kind : kinds) {
            const std::string fault = "*@" + std::to_string(i + 1) + ":" + kind;
            SCOPED_TRACE(fault + " (" + lines[i] + ")");
            const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault(fault));
            ASSERT_TRUE(sim);
            const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
            if (run.exit == 0) {
                EXPECT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
                // What the controller holds and what it was sent, read back.
                EXPECT_EQ(Lacking(Lines(stored), Lines(sim->Control().control("stored"))), "");
                EXPECT_EQ(Lacking(sent, SentKeywords(sim->Control())), "");
            } else {
                EXPECT_EQ(run.exit, 1);
                EXPECT_EQ(run.out.rfind("1, Store INI file in MORVA = ERROR: ", 0), 0u) << run.out;
            }
        }
    }
}

// "kelvane 127.0.0.1 micrometres.ini" with X in micrometres and a CAL offset of 2000 µm,
// stored to a controller in millimetres that refuses to change its units: no offset, shift,
// distance or home of X goes out in micrometres (2000 would be kept as 2000 mm across power
// cycles). The rest is stored, and the result says that some parameters were not accepted.
TEST_F(BatchStoreFaults, AControllerThatKeepsItsUnitsIsSentNoPositionInAnother) {
    const std::string file = workDir_ + "micrometres.ini";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(source);
        Prepare(*source, {"!dim x 1", "!calos x 2000", "!rmos x 1000", "!posshift x 500", "!precdist x 300",
                          "!home x 4000", "!prehome x 3000", "!triga x", "!trigd 5000"});
        const RunResult read = Run({"READ", "127.0.0.1", file}, source->TcpPort());
        ASSERT_EQ(read.out, "0, Read INI file from MORVA = Successful\n");
    }
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault("!dim:error=5"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, "2, Store INI file in MORVA = Successful, some parameters not accepted\n");
    EXPECT_EQ(run.exit, 2);
    for (const char* start : {"!calos", "!rmos", "!posshift x", "!precdist x", "!twi", "!ctrs ", "!trigd",
                              "!snsj", "!prehome", "!home"})
        EXPECT_FALSE(Journaled(sim->Control(), start)) << start;
    EXPECT_TRUE(Journaled(sim->Control(), "!save"));
    const std::set<std::string> stored = Lines(sim->Control().control("stored"));
    for (const char* kept : {"dim x 2", "calos x 0", "posshift x 0", "home x 0", "trigd 0"})
        EXPECT_EQ(stored.count(kept), 1u) << kept;
}

// The real executable against a controller whose moves end while it asks: an end-of-move
// status line in front of the reply to every line, from the connect on. The store of a
// parameter file ends as one at rest, with the same set stored, and the read of a stage
// memory writes the file a read at rest writes. (The in-process sweeps store and read every
// kind of file.)
TEST_F(BatchStoreFaults, AMoveEndingAtEveryReplyChangesNoStoreAndNoRead) {
    const std::string ini = workDir_ + "stage.ini";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(source);
        Prepare(*source, kDistinctSettings);
        ASSERT_EQ(Run({"READ", "127.0.0.1", ini}, source->TcpPort()).out,
                  "0, Read INI file from MORVA = Successful\n");
    }
    std::string stored[2];
    std::string files[2];
    for (int moving = 0; moving < 2; ++moving) {
        SCOPED_TRACE(moving);
        SimSetup setup = SimSetup::Tcp();
        if (moving != 0) setup.Fault("*:status");
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim);
        EXPECT_EQ(Run({"127.0.0.1", ini}, sim->TcpPort()).out, "0, Store INI file in MORVA = Successful\n");
        stored[moving] = sim->Control().control("stored");
        const std::string ets = workDir_ + "slot" + std::to_string(moving);
        EXPECT_EQ(Run({"READ", "ETS0", "127.0.0.1", ets}, sim->TcpPort()).out,
                  "0, Read ETS0 file from MORVA = Successful\n");
        files[moving] = Slurp(ets + ".ets");
    }
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[1], files[0]);
}

// "kelvane ETS0 127.0.0.1 file.ets" and "kelvane COR0 127.0.0.1 file.cor" whose scan of the
// stage memories fails at one of its questions (no answer, a line of the controller's own in
// front of the reply, another reply in its place): the store ends before its first value,
// with the result line and code of a stage-memory error, and standard error names the
// question. The store used to go on and write the memory, and say nothing.
TEST_F(BatchStoreFaults, AScanThatFailsEndsTheStoreBeforeItsFirstValue) {
    const std::string cor = workDir_ + "slot0.cor";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(source);
        ASSERT_EQ(Run({"READ", "COR0", "127.0.0.1", cor}, source->TcpPort()).exit, 0);
    }
    const std::string ets = std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets";
    const std::string noAnswer = "no answer came.";
    const std::string notAnAnswer = "the reply did not answer it.";
    const struct {
        const char* store;
        const std::string& file;
        const char* fault;
        const char* step;
        const std::string& what;
    } cases[] = {
        {"ETS", ets, "?etsscan:none", "?etsscan", noAnswer},
        {"COR", cor, "?etsscan:garbage", "?etsscan", notAnAnswer},
        {"ETS", ets, "?etsscan:reply=abc", "?etsscan", notAnAnswer},
        {"COR", cor, "?etsfirmware:none", "?etsfirmware 0", noAnswer},
        {"ETS", ets, "?etsfirmware:garbage", "?etsfirmware 0", notAnAnswer},
        {"COR", cor, "?etsfirmware:reply=abc", "?etsfirmware 0", notAnAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8).Fault(c.fault));
        ASSERT_TRUE(sim);
        const RunResult run = Run({std::string(c.store) + "0", "127.0.0.1", c.file}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store " + std::string(c.store) + " file in ETS0 = ERROR: ETS error.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err,
                  "kelvane: " + c.file + ": the store ended at \"" + c.step + "\": " + c.what + "\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            if (e.line.rfind("!etsmode", 0) == 0) continue;
            for (const char* value : {"!ets", "!corr", "!ac", "!config"})
                EXPECT_NE(e.line.rfind(value, 0), 0u) << e.line;
        }
    }
}

// A stage memory away from the factory's in every group a store of its file commits: its
// name and part number, the brake, wheel and piezo data, and the stage data and descriptor
// set of X.
const std::vector<std::string> kChangedStage = {
    "!configetsname 0 Table 7",
    "!configetspartno 0 00-31-7",
    "!etsbrakeen 0 1",
    "!etsbrake 0 1 0 2 0",
    "!etswvel 0 7",
    "!etswnumpos 0 6",
    "!etspiezodata 0 16 0 12345678",
    "!etsmaxvel x 0 40",
    "!etsxjvel x 0 1 8",
    "!etsxjjoyvel x 0 7.5",
    "!etssave 0 4528",
    "!etssave 0 274",
};

// What a factory memory holds once a step of that file's store was done, by the step's
// command: a line of the simulator's "ets stored 0". The erases of the descriptor sets not in
// use change nothing in a factory memory.
const std::vector<std::pair<std::string, std::string>> kStepMarks = {
    {"!configetsname 0 Table 7", "\nname Table 7\n"},
    {"!configetspartno 0 00-31-7", "\npartno 00-31-7\n"},
    {"!etssave 0 384", "\nbrake 1\n"},
    {"!etssave 0 1056", "\nwheel 1\n"},
    {"!etssave 0 4352", "\npiezo 1\n"},
    {"!etssave 0 274", "\netsmaxvel 0 0 40\n"},
};

class StageMemoryCommit : public BatchE2e {
  protected:
    void SetUp() override {
        BatchE2e::SetUp();
        file_ = workDir_ + "changed.ets";
        {
            const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
            ASSERT_TRUE(source);
            Prepare(*source, kChangedStage);
            ASSERT_EQ(Run({"READ", "ETS0", "127.0.0.1", file_}, source->TcpPort()).out,
                      "0, Read ETS0 file from MORVA = Successful\n");
        }
        // The store into a factory memory without a fault: what the memory then holds, and the
        // lines of the store (each connection counts its lines from 1, as the faults do).
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        factory_ = sim->Control().control("ets stored 0");
        ASSERT_EQ(Store(*sim).out, "0, Store ETS file in ETS0 = Successful\n");
        stored_ = sim->Control().control("ets stored 0");
        for (const auto& [step, mark] : kStepMarks) {
            ASSERT_EQ(factory_.find(mark), std::string::npos) << mark;
            ASSERT_NE(stored_.find(mark), std::string::npos) << mark;
        }
        for (const sim::JournalEntry& e : sim->Control().journal()) lines_.push_back(e.line);
    }

    RunResult Store(const TestSim& sim) { return Run({"ETS0", "127.0.0.1", file_}, sim.TcpPort()); }

    // A store with the faults into a factory memory: the run, and what the memory then holds.
    std::pair<RunResult, std::string> StoreWith(const std::vector<std::string>& faults) {
        SimSetup setup = SimSetup::Tcp().Faster(8);
        for (const std::string& fault : faults) setup.Fault(fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        if (!sim) return {};
        const RunResult run = Store(*sim);
        return {run, sim->Control().control("ets stored 0")};
    }

    // The line number of the first line of the store that is the command.
    std::size_t LineOf(const std::string& command) const {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i] == command) return i + 1;
        ADD_FAILURE() << command << " was not sent";
        return 0;
    }

    // The commands by which the store writes into the memory, in their order, each once.
    std::vector<std::string> Commits() const {
        std::vector<std::string> commits;
        for (const std::string& line : lines_) {
            bool commit = false;
            for (const char* start : {"!configets", "!etsclear", "!etssave"})
                commit = commit || line.rfind(start, 0) == 0;
            if (commit && std::find(commits.begin(), commits.end(), line) == commits.end())
                commits.push_back(line);
        }
        return commits;
    }

    std::string file_;
    std::string factory_;
    std::string stored_;
    std::vector<std::string> lines_;
};

// Every name, erase and save step of a stage-memory store, refused by the controller with an
// error or lost on its way once. Refused: the store fails with one line naming the step and
// the error, and the memory holds what the steps before it wrote and nothing of it and the
// steps after it. Lost once: the step goes out again, and the memory holds the file. The
// final save of a memory whose descriptor set of X was stored before, lost on its way every
// time, fails the store, the memory keeping its values. A save refused with another error
// than 71, and one that the content flags set before it could not tell from one lost, used
// to end "Successful" with the memory's old values; a refused name, with the old name.
TEST_F(StageMemoryCommit, AStepRefusedOrLostIsNeverASuccess) {
    const std::vector<std::string> commits = Commits();
    ASSERT_EQ(commits.size(), 9u) << testing::PrintToString(commits);
    const std::string failed = "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n";
    for (std::size_t step = 0; step < commits.size(); ++step) {
        const std::string& command = commits[step];
        const std::string line = std::to_string(LineOf(command));
        {
            SCOPED_TRACE(command + " refused");
            const auto [run, memory] = StoreWith({"*@" + line + ":error=5"});
            EXPECT_EQ(run.out, failed);
            EXPECT_EQ(run.exit, 1);
            const std::vector<std::string> errors = KelvaneLines(run.err);
            ASSERT_EQ(errors.size(), 1u) << run.err;
            EXPECT_EQ(errors[0].rfind("kelvane: " + file_ + ": the store ended at \"" + command +
                                          "\": the controller refused it with error 5.",
                                      0),
                      0u)
                << errors[0];
            for (const auto& [mark, text] : kStepMarks) {
                const auto at = std::find(commits.begin(), commits.end(), mark);
                const bool before = at - commits.begin() < static_cast<std::ptrdiff_t>(step);
                EXPECT_EQ(memory.find(text) != std::string::npos, before) << mark;
            }
        }
        {
            SCOPED_TRACE(command + " lost");
            const auto [run, memory] = StoreWith({"*@" + line + ":none"});
            EXPECT_EQ(run.out, "0, Store ETS file in ETS0 = Successful\n");
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(memory, stored_);
        }
    }
    // The final save is the fourth save; it goes out a second time before the memory is read
    // back.
    const auto [run, memory] = StoreWith({"!etssave@4:none", "!etssave@5:none"});
    EXPECT_EQ(run.out, failed);
    EXPECT_EQ(KelvaneLines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("kelvane: " + file_ +
                                ": the store ended at \"!etssave 0 274\": the controller does not report it "
                                "done.",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(memory.find("\netsmaxvel 0 0 40\n"), std::string::npos);
    EXPECT_NE(memory.find("\netsmaxvel 0 0 50\n"), std::string::npos);
}

// The link lost after the last value's error query, after each name, erase and save step,
// and in the read-back of the last save: the store fails with one line that names the step
// and says what the memory already holds from the store: the steps it names as carried out
// are in the memory, those it names as perhaps carried out may be, and none other is. The
// line used to name the step alone, and after the last value's error query there was none.
TEST_F(StageMemoryCommit, ALinkLostInsideTheCommitSaysWhatTheMemoryHolds) {
    const std::size_t first = LineOf("!configetsname 0 Table 7") - 1;
    ASSERT_EQ(lines_[first - 1], "?err");
    std::vector<std::size_t> at = {first};
    for (const std::string& command : Commits()) at.push_back(LineOf(command));
    at.push_back(LineOf("!etsread 0") + 2);
    at.push_back(lines_.size());
    const std::string carried = "Already carried out by the controller: ";
    for (const std::size_t line : at) {
        SCOPED_TRACE("*@" + std::to_string(line) + ":lost after " + lines_[line - 1]);
        const auto [run, memory] = StoreWith({"*@" + std::to_string(line) + ":lost"});
        EXPECT_EQ(run.exit, 1);
        const std::vector<std::string> errors = KelvaneLines(run.err);
        ASSERT_EQ(errors.size(), 1u) << run.err;
        const std::string& error = errors[0];
        EXPECT_EQ(error.rfind("kelvane: " + file_ + ": the store ended at \"", 0), 0u) << error;
        // The sentences of the line: the step it ended at, what was carried out, what perhaps.
        const std::size_t perhaps = std::min(error.find("Perhaps carried out"), error.size());
        const std::size_t done = std::min(error.find(carried), perhaps);
        const std::string ended = error.substr(0, done);
        const std::string carriedOut = error.substr(done, perhaps - done);
        const std::string perhapsOut = error.substr(perhaps);
        for (const auto& [step, mark] : kStepMarks) {
            const std::string quoted = "\"" + step + "\"";
            const bool inMemory = memory.find(mark) != std::string::npos;
            if (carriedOut.find(quoted) != std::string::npos) {
                EXPECT_TRUE(inMemory) << step << ": " << error;
            } else if (perhapsOut.find(quoted) == std::string::npos &&
                       (ended.find(quoted) == std::string::npos ||
                        ended.find("The controller may have carried it out.") == std::string::npos)) {
                EXPECT_FALSE(inMemory) << step << ": " << error;
            }
        }
    }
}

}  // namespace
