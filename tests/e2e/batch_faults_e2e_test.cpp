// Kelvane started by a script against a controller that loses or spoils one reply: a
// transfer either does all it was asked or ends with its failure and code 1, never
// "Successful" with part of the work left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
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

class BatchStoreFaults : public BatchE2e {
  protected:
    // A parameter file READ wrote from a controller of the profile set up with the lines.
    std::string ReadStoreFile(const std::string& path, const char* profile,
                              const std::vector<std::string>& setup) {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp(profile));
        EXPECT_TRUE(source);
        if (!source) return path;
        if (!setup.empty()) Prepare(*source, setup);
        EXPECT_EQ(Run({"READ", "127.0.0.1", path}, source->TcpPort()).out,
                  "0, Read INI file from MORVA = Successful\n");
        return path;
    }

    // The store of a file with X in micrometres to a controller in millimetres: no position
    // goes out 1000 times too large, and each row held back is named on standard error.
    void ExpectPositionsOnlyInTheControllersUnits(const std::string& file, const SimSetup& setup);
};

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
    // Standard error names each row held back and each write of the units refused, the rows
    // the code stands for, and nothing else.
    const std::vector<std::string> errors = KelvaneLines(run.err);
    for (const char* row : {"SetCalibOffset", "SetRMOffset", "TriggerDistance", "Home"}) {
        const std::string line = "kelvane: " + file + ": " + row +
                                 ": not sent: X axis in \"mm\" on the controller, not \"\xc2\xb5m\"";
        EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.err;
    }
    std::size_t refused = 0;
    for (const std::string& line : errors) {
        if (line.find(": not taken: the controller refused it with error 5") != std::string::npos) {
            ++refused;
            continue;
        }
        EXPECT_NE(line.find(": not sent: X axis in \"mm\" on the controller"), std::string::npos) << line;
    }
    EXPECT_GE(refused, 1u) << run.err;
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

// "kelvane ETS0 127.0.0.1 file.ets" whose stage memory answers its test ("!etstest") late
// once, within the 6 s the store gives it: the link stays, the store goes on and the memory
// holds the file, as after a store without the fault. One whose memory never answers fails
// the store at that step, named, once the 6 s have passed. A late answer used to lose the
// link 3.5 s into the wait and end the store midway, its name and part number written.
TEST_F(BatchStoreFaults, AStageMemoryTestAnsweredLateWithinItsTimeIsNoLostLink) {
    const std::string ets = std::string(KELVANE_FIXTURES_DIR) + "/ets/stage.ets";
    const auto store = [&](SimSetup setup) {
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        if (!sim) return std::make_pair(RunResult{}, std::string());
        const RunResult run = Run({"ETS0", "127.0.0.1", ets}, sim->TcpPort());
        return std::make_pair(run, sim->Control().control("ets stored 0"));
    };
    const auto [whole, stored] = store(SimSetup::Tcp().Faster(8));
    ASSERT_EQ(whole.out, "0, Store ETS file in ETS0 = Successful\n");

    // Real time: the answer comes 5 s late on the clock the program waits by.
    const auto [late, lateStored] = store(SimSetup::Tcp().Fault("!etstest:late=5000:once"));
    EXPECT_EQ(late.out, "0, Store ETS file in ETS0 = Successful\n");
    EXPECT_EQ(late.exit, 0);
    EXPECT_EQ(late.err, "");
    EXPECT_EQ(lateStored, stored);

    const auto [never, neverStored] = store(SimSetup::Tcp().Fault("!etstest:late=600000"));
    EXPECT_EQ(never.out, "1, Store ETS file in ETS0 = ERROR: Transmission of ETS file.\n\n");
    EXPECT_EQ(never.exit, 1);
    const std::vector<std::string> errors = KelvaneLines(never.err);
    ASSERT_EQ(errors.size(), 1u) << never.err;
    EXPECT_EQ(
        errors[0].rfind("kelvane: " + ets + ": the store ended at \"!etstest 0 1\": no answer came.", 0), 0u)
        << errors[0];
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
            // The erases of the descriptor sets not in use carried out before it are said in words.
            std::string erased;
            for (std::size_t before = 0; before < step; ++before) {
                const std::string& done = commits[before];
                if (done.rfind("!etsclear ", 0) == 0)
                    erased += (erased.empty() ? "the descriptor set of " : ", the descriptor set of ") +
                              std::string(1, static_cast<char>(std::toupper(done[10])));
            }
            if (erased.empty()) {
                EXPECT_EQ(errors[0].find("rased"), std::string::npos) << errors[0];
            } else {
                EXPECT_NE(errors[0].find(" Erased from the stage memory: " + erased + "."), std::string::npos)
                    << errors[0];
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

// The lines of that file's store into a factory memory as it was before its saves were
// confirmed: every value, name, erase and save once, each save followed by the question of its
// content flags, and no read-back of the memory.
constexpr std::size_t kLinesUnconfirmed = 313;

// A clean store into a factory memory (whose flags report its descriptor set of X stored before
// the save of it) and into a memory that holds the file already (the flags of all four saves set
// before them): each of the four saves goes out once, and the memory is loaded once and read back
// once for the saves whose flags cannot tell; the store sends no more than it did before its saves
// were confirmed, that read-back and a question of the flags before each save. Its confirmation
// used to send each such save again before the read-back: 5 and 8 saves, 429 and 515 lines.
TEST_F(StageMemoryCommit, AConfirmationReadsTheMemoryBackOnceAndSendsNoSaveAgain) {
    for (const bool holdsFile : {false, true}) {
        SCOPED_TRACE(holdsFile ? "into a memory that holds the file" : "into a factory memory");
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        if (holdsFile) {
            ASSERT_EQ(Store(*sim).out, "0, Store ETS file in ETS0 = Successful\n");
        }
        sim->Control().clearJournal();
        ASSERT_EQ(Store(*sim).out, "0, Store ETS file in ETS0 = Successful\n");
        EXPECT_EQ(sim->Control().control("ets stored 0"), stored_);
        std::vector<std::string> lines;
        for (const sim::JournalEntry& e : sim->Control().journal()) lines.push_back(e.line);
        std::size_t saves = 0;
        std::size_t loads = 0;
        std::size_t readBack = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            saves += lines[i].rfind("!etssave", 0) == 0 ? 1 : 0;
            if (lines[i].rfind("!etsread", 0) != 0) continue;
            ++loads;
            readBack = std::min(readBack, i);
        }
        EXPECT_EQ(saves, 4u);
        EXPECT_EQ(loads, 1u);
        // Each question of the read-back is asked once.
        const std::vector<std::string> asked(lines.begin() + static_cast<std::ptrdiff_t>(readBack),
                                             lines.end());
        const std::set<std::string> once(asked.begin(), asked.end());
        EXPECT_EQ(once.size(), asked.size());
        EXPECT_LE(lines.size(), kLinesUnconfirmed + saves + asked.size());
    }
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

// ---- Saves whose effect the controller's reports cannot tell ---------------------------------

// The lines of a simulator's listing that begin with one of the starts, in their order.
std::string ListedLines(const std::string& listing, const std::vector<std::string>& starts) {
    std::string lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        for (const std::string& start : starts) {
            if (line.rfind(start, 0) == 0) lines += line + "\n";
        }
    }
    return lines;
}

// "kelvane USER0 127.0.0.1 stage.ini" into a stage memory that holds user data already, whose
// flag therefore cannot tell a save from one lost on its way, and which no question reads back:
// nothing of the memory is erased before the save, and the controller's answer to the save
// judges it. Answered 0 (without a fault, with the flag question after it refused, and where the
// save was lost on its way, the memory keeping its old user data), the store ends "Successful"
// with nothing on standard error. Refused (error 5, error 71), or with the link lost after the
// flag question before it or after the save itself, it fails, and standard error names the step,
// never an erase. The memory keeps user data throughout. The user data used to be erased before
// the save, so that a refused or lost save, or the link lost between the two, left the memory
// without any; then every such save failed as not confirmed, whatever the controller answered.
TEST_F(BatchStoreFaults, AUserDataSaveNeverErasesTheUserDataTheMemoryHolds) {
    const std::string file = ReadStoreFile(workDir_ + "user.ini", "workbay", {});
    const std::string failed = "1, Store INI file in ETS0 = ERROR: Transmission of ETS file.\n\n";
    const struct {
        const char* fault;
        std::string err;  // the line after "kelvane: <file>: "; the start of it for a lost link;
                          // nothing: the store succeeds
        int saves;        // saves received, each "!etssave 0 4"
    } cases[] = {
        {nullptr, "", 1},
        {"!etssave:error=5", "the store ended at \"!etssave 0 4\": the controller refused it with error 5.",
         1},
        {"!etssave:error=71", "the store ended at \"!etssave 0 4\": the controller refused it with error 71.",
         1},
        {"!etssave:none", "", 1},
        {"?etsparam@1:lost", "the store ended at \"!etssave 0 4\"", 0},
        {"!etssave:lost", "the store ended at \"!etssave 0 4\"", 1},
        {"?etsparam@2:error=5", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault != nullptr ? c.fault : "no fault");
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        Prepare(*sim, {"!etssave 0 4"});
        ASSERT_NE(sim->Control().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
        sim->Control().clearJournal();
        if (c.fault != nullptr) {
            ASSERT_TRUE(sim->Control().addFault(c.fault));
        }
        const RunResult run = Run({"USER0", "127.0.0.1", file}, sim->TcpPort());
        if (c.err.empty()) {
            EXPECT_EQ(run.out, "0, Store INI file in ETS0 = Successful\n");
            EXPECT_EQ(run.exit, 0);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, failed);
            EXPECT_EQ(run.exit, 1);
            const std::vector<std::string> errors = KelvaneLines(run.err);
            ASSERT_EQ(errors.size(), 1u) << run.err;
            EXPECT_EQ(errors[0].rfind("kelvane: " + file + ": " + c.err, 0), 0u) << errors[0];
            EXPECT_EQ(errors[0].find("rased"), std::string::npos) << errors[0];
        }
        int saves = 0;
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line.rfind("!etsclear", 0), 0u) << e.line;
            if (e.line.rfind("!etssave", 0) != 0) continue;
            EXPECT_EQ(e.line, "!etssave 0 4");
            ++saves;
        }
        EXPECT_EQ(saves, c.saves);
        EXPECT_NE(sim->Control().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
    }
}

// The same store into a memory without user data, whose flag tells the save: done, it ends
// "Successful"; lost on its way once, it goes out again; lost every time, the store fails naming
// it, and the memory holds no user data, as before.
TEST_F(BatchStoreFaults, UserDataAMemoryLacksAreSavedAsTheirFlagTells) {
    const std::string file = ReadStoreFile(workDir_ + "user.ini", "workbay", {});
    const struct {
        const char* fault;
        const char* out;
        const char* err;
        int saves;  // "!etssave 0 4" received
        const char* userData;
    } cases[] = {
        {nullptr, "0, Store INI file in ETS0 = Successful\n", "", 1, "\nuserdata 1\n"},
        {"!etssave:none:once", "0, Store INI file in ETS0 = Successful\n", "", 2, "\nuserdata 1\n"},
        {"!etssave:none", "1, Store INI file in ETS0 = ERROR: Transmission of ETS file.\n\n",
         "the store ended at \"!etssave 0 4\": the controller does not report it done.", 2, "\nuserdata 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault != nullptr ? c.fault : "no fault");
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        if (c.fault != nullptr) {
            ASSERT_TRUE(sim->Control().addFault(c.fault));
        }
        const RunResult run = Run({"USER0", "127.0.0.1", file}, sim->TcpPort());
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit, c.out[0] - '0');
        EXPECT_EQ(run.err, *c.err == '\0' ? std::string() : "kelvane: " + file + ": " + c.err + "\n");
        int saves = 0;
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line.rfind("!etsclear", 0), 0u) << e.line;
            saves += e.line == "!etssave 0 4" ? 1 : 0;
        }
        EXPECT_EQ(saves, c.saves);
        EXPECT_NE(sim->Control().control("ets stored 0").find(c.userData), std::string::npos);
    }
}

// Correction data of slot 0 that a COR0 store is to replace: a 1D table on X, an area table
// and a temperature compensation, each stored before, so that the controller names slot 0 for
// the tables and reports the temperature compensation of every axis stored.
const std::vector<std::string> kCorrectionStoredBefore = {
    "!corrcount x 2",         "!corrname x Old",      "!corrdata x 1 5", "!corrsave x 2 0",
    "!account x 1",           "!account y 1",         "!acname Old",     "!acsave 0 0",
    "!etstempmode 0 1 0 0 0", "!etstempco 0 3 0 0 0", "!etssave 0 3904",
};

// "kelvane COR0 127.0.0.1 slot0.cor" into that slot: the controller's reports of the stores
// (the slot named for a table, the flags of the temperature compensation) say the same before
// and after each, so each is read back from the stage memory once all are done. A store lost on
// its way once goes out again, and the memory holds the file; one lost every time fails the
// store, which names it on standard error, and its table keeps what it held while the others
// hold the file. Such a store used to end "Successful" with the memory's old table.
TEST_F(BatchStoreFaults, CorrectionStoresIntoASlotNamedBeforeAreReadBack) {
    const std::string file = workDir_ + "slot0.cor";
    {
        const std::unique_ptr<TestSim> source = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(source);
        Prepare(*source, {"!corrcount x 3",
                          "!corrscal x 0.5",
                          "!corrdist x 2.5",
                          "!corrname x XTable",
                          "!corrdata x 1 12",
                          "!corrdata x 2 -35",
                          "!corrdata x 3 7",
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
                          "!etssave 0 3904"});
        ASSERT_EQ(Run({"READ", "COR0", "127.0.0.1", file}, source->TcpPort()).out,
                  "0, Read COR0 file from MORVA = Successful\n");
    }
    // What the controller keeps of each store: its table, or the stage memory's temperature
    // compensation.
    const std::vector<std::string> table1D = {"slot 0 axis 0: "}, area = {"slot 0 area: "},
                                   temperature = {"etstemp"};
    const auto kept = [](TestSim& sim, const std::vector<std::string>& part) {
        return ListedLines(sim.Control().control("correction stored") + sim.Control().control("ets stored 0"),
                           part);
    };
    std::string before[3], whole[3];
    {
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        Prepare(*sim, kCorrectionStoredBefore);
        int i = 0;
        for (const auto* part : {&table1D, &area, &temperature}) before[i++] = kept(*sim, *part);
        sim->Control().clearJournal();
        ASSERT_EQ(Run({"COR0", "127.0.0.1", file}, sim->TcpPort()).out,
                  "0, Store COR file in ETS0 = Successful\n");
        i = 0;
        for (const auto* part : {&table1D, &area, &temperature}) whole[i++] = kept(*sim, *part);
        // Each value and store went out once, and the memory was loaded once to read them back.
        std::map<std::string, int> sent;
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            for (const char* start : {"!corr", "!ac", "!etstemp", "!etssave", "!etsread"})
                sent[e.line] += e.line.rfind(start, 0) == 0 ? 1 : 0;
        }
        for (const auto& [line, n] : sent) EXPECT_LE(n, 1) << line;
        EXPECT_EQ(sent["!etsread 0"], 1);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(before[i].empty()) << i;
        ASSERT_NE(before[i], whole[i]) << before[i];
    }
    const struct {
        const char* fault;
        const char* store;  // named on standard error when the store fails
        int part;           // of table1D, area, temperature
    } cases[] = {
        {"!corrsave:none", "!corrsave x 2 0", 0},
        {"!acsave:none", "!acsave 0 0", 1},
        {"!etssave:none", "!etssave 0 3904", 2},
    };
    for (const auto& c : cases) {
        for (const bool once : {true, false}) {
            const std::string fault = std::string(c.fault) + (once ? ":once" : "");
            SCOPED_TRACE(fault);
            const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
            ASSERT_TRUE(sim);
            Prepare(*sim, kCorrectionStoredBefore);
            ASSERT_TRUE(sim->Control().addFault(fault));
            const RunResult run = Run({"COR0", "127.0.0.1", file}, sim->TcpPort());
            int i = 0;
            for (const auto* part : {&table1D, &area, &temperature}) {
                EXPECT_EQ(kept(*sim, *part), i == c.part && !once ? before[i] : whole[i]) << i;
                ++i;
            }
            if (once) {
                EXPECT_EQ(run.out, "0, Store COR file in ETS0 = Successful\n");
                EXPECT_EQ(run.err, "");
                continue;
            }
            EXPECT_EQ(run.exit, 1);
            EXPECT_EQ(run.out, "1, Store COR file in ETS0 = ERROR: Save instruction failed.\n\n");
            // The other stores were read back: the controller carried them out.
            std::string others;
            for (const auto& other : cases) {
                if (&other != &c)
                    others += std::string(others.empty() ? "" : ", ") + "\"" + other.store + "\"";
            }
            EXPECT_EQ(run.err, "kelvane: " + file + ": the store ended at \"" + c.store +
                                   "\": the controller does not report it done. Already carried out by the "
                                   "controller: " +
                                   others + ".\n");
        }
    }
}

// ---- What a failed store says ---------------------------------------------------------------

// The value of a stored parameter's line ("vel a 17.25"), keyword and axis as the listing
// writes them.
std::string StoredLine(sim::Server& sim, const std::string& start) {
    for (const std::string& line : Lines(sim.control("stored"))) {
        if (line.rfind(start + " ", 0) == 0) return line;
    }
    return {};
}

// Every failed store writes one kelvane: line on standard error that names the step it ended
// at and what came (a parameter file, a snippet, an older family's file, user data into a
// stage memory; a macro send its own line). The parameter and user-data stores used to fail
// without a word.
TEST_F(BatchStoreFaults, EveryFailedStoreNamesItsStepInOneLine) {
    const std::string ini = ReadStoreFile(workDir_ + "stage.ini", "workbay", {});
    const std::string xj = ReadStoreFile(workDir_ + "xj.ini", "xj", {});
    const std::string ovra = ReadStoreFile(workDir_ + "ovra.ini", "workbay-ovra", {});
    const std::string vrx = workDir_ + "stage.vrx";
    WriteFile(vrx, Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ini/export_expected.vrx"));
    const std::string ins = workDir_ + "velocity.ins";
    WriteFile(ins, "[Morva\\Y]\r\nVel=3\r\n");
    const std::string mac = workDir_ + "m.mac";
    WriteFile(mac, "mstart 3\r\n!vel x 5\r\nmend\r\n");
    const struct {
        const char* keyword;  // in front of the address, if any
        const std::string& file;
        const char* profile;
        const char* fault;
        const char* out;
        std::string err;
        bool savedBefore = false;  // the controller's own store ("!save") was done before it
    } cases[] = {
        {nullptr, ini, "workbay", "?sns:reply=abc",
         "1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n",
         ini + ": the store ended at \"?sns\": the reply did not answer it."},
        {nullptr, ini, "workbay", "!save:none",
         "1, Store INI file in MORVA = ERROR: Save instruction failed, Transmission of INI file.\n\n",
         ini + ": the store ended at \"!save\": no answer came."},
        // A store the controller refused is named with its error number, as any other step.
        {nullptr, ini, "workbay", "!save:error=5",
         "1, Store INI file in MORVA = ERROR: Save instruction failed, Transmission of INI file.\n\n",
         ini + ": the store ended at \"!save\": the controller refused it with error 5."},
        {nullptr, ovra, "workbay-ovra", "!xsave:error=5",
         "1, Store INI file in MORVA = ERROR: Save instruction failed, Transmission of INI file.\n\n",
         ovra + ": the store ended at \"!xsave\": the controller refused it with error 5.", true},
        // A snippet goes onto what the controller holds, which is read first.
        {nullptr, ins, "workbay", "?pitch:reply=abc",
         "1, Store INS snippet in MORVA = ERROR: INI file could not be read.\n\n",
         ins + ": the store ended at \"?pitch x 16\": the reply did not answer it."},
        {nullptr, vrx, "workbay", "?autostatus:reply=abc",
         "1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n",
         vrx + ": the store ended at \"?autostatus\": the reply did not answer it."},
        {"USER0", xj, "xj", "?lockaxis@1:reply=abc",
         "1, Store INI file in ETS0 = ERROR: Error while sending parameters.\n\n",
         xj + ": the store ended at \"?lockaxis\": the reply did not answer it."},
        // User data are stored only when every value was taken.
        {"USER0", xj, "xj", "!vel:error=5",
         "1, Store INI file in ETS0 = ERROR: Transmission of ETS file, Some parameters were not "
         "accepted.\n\n",
         xj + ": the store ended at \"!vel x 10\": the controller refused it with error 5."},
        {"MAC3", mac, "workbay", "?readsn@2:none",
         "1, Store MAC file in MORVA = ERROR: COM port not connected.\n\n",
         "--> Macro send error! " + mac + ": communication error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyword != nullptr ? c.keyword : "") + " " + c.file + " " + c.fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp(c.profile).Fault(c.fault));
        ASSERT_TRUE(sim);
        if (std::string(c.profile) == "xj") Prepare(*sim, {"!simets 1000"});
        const std::string stored = sim->Control().control("stored");
        std::vector<std::string> words = {"127.0.0.1", c.file};
        if (c.keyword != nullptr) words.insert(words.begin(), c.keyword);
        const RunResult run = Run(words, sim->TcpPort());
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + c.err + "\n");
        if (!c.savedBefore) {
            EXPECT_EQ(sim->Control().control("stored"), stored);
        }
    }
}

// A snippet goes onto what the controller holds, which is read first: a reply of that read
// that is no number of its field ("nan", "inf", "2.6" for an integer) spoilt once is asked
// again, and the controller then holds what a store of the snippet without the fault stores;
// spoilt for good, the store ends at the export that read it and stores nothing. A snippet
// that set X's and Y's velocity used to store a ControllerCall of 0 in place of 5,
// "Successful".
TEST_F(BatchStoreFaults, ASnippetStoresNoValueOfAReplyThatIsNoNumberOfItsField) {
    const std::string ins = workDir_ + "velocity.ins";
    WriteFile(ins, "[Morva\\X]\r\nVel=3.5\r\n[Morva\\Y]\r\nVel=4.5\r\n");
    const auto store = [&](const std::vector<std::string>& faults, RunResult& run) {
        SimSetup setup = SimSetup::Tcp();
        for (const std::string& fault : faults) setup.Fault(fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        EXPECT_TRUE(sim);
        if (!sim) return std::make_pair(std::string(), std::string());
        const std::string before = sim->Control().control("stored");
        run = Run({"127.0.0.1", ins}, sim->TcpPort());
        return std::make_pair(before, sim->Control().control("stored"));
    };
    RunResult run;
    const auto [untouched, whole] = store({}, run);
    ASSERT_EQ(run.out, "0, Store INS snippet in MORVA = Successful\n");
    ASSERT_NE(whole.find("\nvel x 3.5\n"), std::string::npos) << whole;
    ASSERT_NE(whole.find("\nctrcall 5\n"), std::string::npos) << whole;

    const struct {
        std::vector<std::string> faults;
        const char* out;
        std::string err;
    } cases[] = {
        {{"?ctrcall:reply=nan:once", "?joywin:reply=inf:once", "?ctrt:reply=2.6:once"},
         "0, Store INS snippet in MORVA = Successful\n",
         ""},
        {{"?ctrcall:reply=nan"},
         "1, Store INS snippet in MORVA = ERROR: INI file could not be read.\n\n",
         "kelvane: " + ins +
             ": the store ended at \"TVQ_GetControllerCall\": the reply did not answer it.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.faults));
        const auto [before, after] = store(c.faults, run);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit, c.out[0] - '0');
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(Lines(after), Lines(c.err.empty() ? whole : before));
    }
}

// A value the controller took whose error query's answer was lost or cut short is read back
// before anything is said of it: the store ends "Successful" with the file's value stored. A
// value read back as the controller had it was not taken ("not accepted", code 2); one whose
// read-back did not come either is not confirmed: nothing is stored, and standard error names
// it. The store used to end "Successful, some parameters not accepted" (code 2) for a value
// the controller had taken and stored.
TEST_F(BatchStoreFaults, AValueWhoseErrorAnswerWasLostIsReadBackBeforeItCountsAsRefused) {
    // A setting sent as a command (the velocity) and one a typed export sends (the current
    // delays), both away from what the controller stored into holds.
    std::vector<std::string> setup = kDistinctSettings;
    setup.push_back("!curdel y 40");
    const std::string file = ReadStoreFile(workDir_ + "stage.ini", "workbay", setup);

    // The store without a fault, and where the error queries behind the two values lie.
    std::string whole;
    std::size_t velocity = 0, delay = 0;
    {
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
        ASSERT_TRUE(sim);
        ASSERT_EQ(Run({"127.0.0.1", file}, sim->TcpPort()).out, "0, Store INI file in MORVA = Successful\n");
        whole = sim->Control().control("stored");
        const std::vector<sim::JournalEntry> journal = sim->Control().journal();
        for (std::size_t i = 0; i + 1 < journal.size(); ++i) {
            if (journal[i].line == "!vel a 17.25") velocity = i + 2;
            if (journal[i].line.rfind("!curdel a", 0) == 0 && delay == 0) delay = i + 2;
        }
        ASSERT_NE(velocity, 0u);
        ASSERT_NE(delay, 0u);
        ASSERT_EQ(journal[velocity - 1].line, "?err");
        ASSERT_EQ(journal[delay - 1].line, "?err");
    }
    ASSERT_NE(whole.find("\nvel a 17.25\n"), std::string::npos);
    ASSERT_NE(whole.find("\ncurdel y 40\n"), std::string::npos);

    const std::string at = "*@" + std::to_string(velocity);
    const struct {
        std::vector<std::string> faults;
        const char* out;
        const char* err;
        const char* velocityStored;  // "" for the stored set as it was
    } cases[] = {
        {{at + ":none"}, "0, Store INI file in MORVA = Successful\n", "", "vel a 17.25"},
        {{at + ":cut"}, "0, Store INI file in MORVA = Successful\n", "", "vel a 17.25"},
        {{"*@" + std::to_string(delay) + ":none"},
         "0, Store INI file in MORVA = Successful\n",
         "",
         "vel a 17.25"},
        // Refused, and its answer lost: the controller reports its own value. Standard error
        // names the row.
        {{"!vel@4:error=5", at + ":none"},
         "2, Store INI file in MORVA = Successful, some parameters not accepted\n",
         "Vel A: not taken: the controller reports another value",
         "vel a 10"},
        // Neither the answer nor the value read back came.
        {{at + ":none", "?vel:none"},
         "1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n",
         "the store ended at \"!vel a 17.25\": no answer came.",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.faults));
        SimSetup setup = SimSetup::Tcp();
        for (const std::string& fault : c.faults) setup.Fault(fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim);
        const std::string before = sim->Control().control("stored");
        const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit, c.out[0] - '0');
        EXPECT_EQ(run.err, *c.err == '\0' ? std::string() : "kelvane: " + file + ": " + c.err + "\n");
        const std::string after = sim->Control().control("stored");
        if (*c.velocityStored == '\0') {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(StoredLine(sim->Control(), "vel a"), c.velocityStored);
        // Everything else is stored as the whole store stores it.
        std::set<std::string> expected = Lines(whole);
        expected.erase("vel a 17.25");
        expected.insert(c.velocityStored);
        EXPECT_EQ(Lines(after), expected);
    }
}

// Code 2, "some parameters not accepted", comes only with the rows it stands for on standard
// error, by every road that counts a row as not taken: an error number the controller gives
// that reads like a driver's own result ("-1" behind "!noled 0" on a U), a module row the
// controller refuses. A module row whose error register's answer was lost is read back: held,
// the store is whole (code 0); not reported, the store stores nothing and names the row's
// step (code 1). Each used to end with code 2 and nothing on standard error.
TEST_F(BatchStoreFaults, EveryRowCountedAsNotAcceptedIsNamed) {
    const std::string u = ReadStoreFile(workDir_ + "u.ini", "u", {});
    const std::string ovra = ReadStoreFile(workDir_ + "ovra.ini", "workbay-ovra", {});

    // Where the lines lie in a store without a fault: the error query behind "!noled 0" (its
    // number among the error queries), the module's register question behind its velocity row
    // (its line), and how many questions of that velocity come before it.
    const auto journalOf = [this](const char* profile, const std::string& file) {
        std::vector<std::string> lines;
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp(profile).Faster(8));
        EXPECT_TRUE(sim);
        if (!sim) return lines;
        EXPECT_EQ(Run({"127.0.0.1", file}, sim->TcpPort()).out, "0, Store INI file in MORVA = Successful\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) lines.push_back(e.line);
        return lines;
    };
    std::size_t noLedError = 0;
    {
        const std::vector<std::string> lines = journalOf("u", u);
        std::size_t queries = 0;
        for (std::size_t i = 0; i + 1 < lines.size() && noLedError == 0; ++i) {
            queries += lines[i] == "?err" ? 1 : 0;
            if (lines[i] == "!noled 0" && lines[i + 1] == "?err") noLedError = queries + 1;
        }
    }
    std::size_t moduleRegister = 0, velocityQuestions = 0;
    const std::string velocityRow = "!xv1 10.000000";
    {
        const std::vector<std::string> lines = journalOf("workbay-ovra", ovra);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            velocityQuestions += lines[i] == "?xv1" ? 1 : 0;
            if (lines[i] == velocityRow && lines[i + 1] == "err") moduleRegister = i + 2;
        }
    }
    ASSERT_NE(noLedError, 0u);
    ASSERT_NE(moduleRegister, 0u);

    const std::string notAccepted = "2, Store INI file in MORVA = Successful, some parameters not accepted\n";
    const std::string lostRegister = "*@" + std::to_string(moduleRegister) + ":none";
    const struct {
        const char* road;
        const char* profile;
        const std::string& file;
        std::vector<std::string> faults;
        std::string out;
        std::string err;  // the one line on standard error behind "kelvane: <file>: ", or none
    } cases[] = {
        {"an error number that reads like a driver's",
         "u",
         u,
         {"?err@" + std::to_string(noLedError) + ":reply=-1"},
         notAccepted,
         "NoLed: not taken: the controller refused it with error -1"},
        {"a module row refused",
         "workbay-ovra",
         ovra,
         {"!xv@1:error=5"},
         notAccepted,
         velocityRow + ": not taken: the controller refused it with error 5"},
        {"a module register's answer lost, the row held",
         "workbay-ovra",
         ovra,
         {lostRegister},
         "0, Store INI file in MORVA = Successful\n",
         ""},
        {"a module register's answer lost, the row not reported",
         "workbay-ovra",
         ovra,
         {lostRegister, "?xv@" + std::to_string(velocityQuestions + 1) + ":none"},
         "1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n",
         "the store ended at \"" + velocityRow + "\": no answer came."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        SimSetup setup = SimSetup::Tcp(c.profile).Faster(8);
        for (const std::string& fault : c.faults) setup.Fault(fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim);
        const std::string before = sim->Control().control("stored");
        const RunResult run = Run({"127.0.0.1", c.file}, sim->TcpPort());
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.exit, c.out[0] - '0');
        EXPECT_EQ(run.err, c.err.empty() ? std::string() : "kelvane: " + c.file + ": " + c.err + "\n");
        if (run.exit == 1) {
            EXPECT_EQ(sim->Control().control("stored"), before);
        }
    }
}

// "kelvane USER0 127.0.0.1 micrometres.ini" with X in micrometres to a controller in
// millimetres whose first units' line is lost: the first send of the parameters holds X's
// positions back, the user data's own send writes the units again and takes every row, and
// the user data are stored. No row was refused for good: the store ends "Successful" with
// code 0. It used to end "some parameters not accepted" (code 2) with nothing on standard
// error to say which.
TEST_F(BatchStoreFaults, UserDataWhoseOwnSendTookEveryRowAreNoPartialStore) {
    const std::string file =
        ReadStoreFile(workDir_ + "micrometres.ini", "workbay", {"!dim x 1", "!calos x 2000", "!home x 4000"});
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8).Fault("!dim@1:none"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"USER0", "127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI file in ETS0 = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    // The first units' line was lost indeed, and the controller works with the file's X.
    std::size_t units = 0;
    for (const sim::JournalEntry& e : sim->Control().journal()) units += e.line.rfind("!dim", 0) == 0 ? 1 : 0;
    EXPECT_GE(units, 2u);
    const std::set<std::string> working = Lines(sim->Control().control("params"));
    const auto value = [&working](const std::string& key) {
        for (const std::string& line : working)
            if (line.rfind(key + " ", 0) == 0) return std::stod(line.substr(key.size() + 1));
        return -1.0;
    };
    EXPECT_EQ(value("dim x"), 1.0);
    EXPECT_EQ(value("calos x"), 2000.0);
    EXPECT_EQ(value("home x"), 4000.0);
    EXPECT_NE(sim->Control().control("ets stored 0").find("\nuserdata 1\n"), std::string::npos);
}

// A parameter store whose reply to an error query is spoilt: the query of the error the
// controller held before the first value, and the one behind the put-back of the automatic
// status lines ("!autostatus 1"), each once, as text or with a line in front of it. The store
// stores nothing, and standard error names the step that reply belonged to. Both used to be
// named as "!etsmode 4", the step that happened to run last.
TEST_F(BatchStoreFaults, ASpoiltErrorAnswerIsNamedAtItsOwnStep) {
    const std::string file = ReadStoreFile(workDir_ + "stage.ini", "workbay", {});
    // Which error query is behind the put-back, counted as the faults count them.
    std::size_t putBack = 0;
    {
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        ASSERT_EQ(Run({"127.0.0.1", file}, sim->TcpPort()).out, "0, Store INI file in MORVA = Successful\n");
        const std::vector<sim::JournalEntry> journal = sim->Control().journal();
        std::size_t queries = 0;
        for (std::size_t i = 0; i < journal.size() && putBack == 0; ++i) {
            if (journal[i].line != "?err") continue;
            ++queries;
            if (i > 0 && journal[i - 1].line == "!autostatus 1") putBack = queries;
        }
        ASSERT_NE(putBack, 0u);
    }
    const std::string behindPutBack = "?err@" + std::to_string(putBack);
    const struct {
        std::string fault;
        const char* step;
    } cases[] = {
        {"?err@1:reply=abc:once", "?err"},
        {behindPutBack + ":reply=abc:once", "!autostatus 1"},
        {behindPutBack + ":garbage:once", "!autostatus 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8).Fault(c.fault));
        ASSERT_TRUE(sim);
        const std::string before = sim->Control().control("stored");
        const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + file + ": the store ended at \"" + c.step + "\": the reply did not answer it.\n");
        EXPECT_EQ(sim->Control().control("stored"), before);
    }
}

// User data stored into a stage memory of a controller that keeps axis locks, whose put-back
// of the locks the controller never reports back (lost twice on its way, or the link lost in
// the middle of the store): the result names no step of the send that went through, standard
// error names the step and the locks the user must set again, and nothing is stored. The store
// used to end "Error while sending parameters." with nothing on standard error.
TEST_F(BatchStoreFaults, AxisLocksThatCouldNotBePutBackAreNamedWithTheirValues) {
    for (const char* profile : {"xj", "u"}) {
        SCOPED_TRACE(profile);
        const std::string file = ReadStoreFile(workDir_ + profile + ".ini", profile, {});
        const struct {
            std::vector<std::string> faults;
            const char* out;
            const char* step;
        } cases[] = {
            {{"!lockaxis@2:none", "!lockaxis@3:none"},
             "1, Store INI file in ETS0 = ERROR: Communication error.\n\n",
             "\"!lockaxis 1 0 1 0\": the controller does not report it done."},
            {{"*@200:lost"},
             "1, Store INI file in ETS0 = ERROR: Communication error, Transmission of INI file.\n\n",
             nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.faults));
            SimSetup setup = SimSetup::Tcp(profile);
            for (const std::string& fault : c.faults) setup.Fault(fault);
            const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
            ASSERT_TRUE(sim);
            Prepare(*sim, {"!simets 1000", "!lockaxis 1 0 1"});
            const std::string memory = sim->Control().control("ets stored 0");
            const RunResult run = Run({"USER0", "127.0.0.1", file}, sim->TcpPort());
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.exit, 1);
            const std::vector<std::string> errors = KelvaneLines(run.err);
            ASSERT_EQ(errors.size(), 1u) << run.err;
            const std::string named = "kelvane: " + file + ": the store ended at ";
            EXPECT_EQ(errors[0].rfind(named, 0), 0u) << errors[0];
            const std::string locks = " The axis locks 1 0 1 could not be put back.";
            if (c.step != nullptr) {
                EXPECT_EQ(errors[0], named + c.step + locks);
            } else {
                EXPECT_NE(errors[0].find(": the link to the controller was lost." + locks), std::string::npos)
                    << errors[0];
            }
            EXPECT_EQ(sim->Control().control("ets stored 0"), memory);
        }
    }
}

// "kelvane 127.0.0.1 micrometres.ini" with X in micrometres (home 7000, pre-home 5000,
// snapshot jump 1000) to a controller in millimetres, the units' line lost on its way: the
// main send asks the units and holds X's offsets back, and the snapshot group, which writes
// the units again, learns them from the controller's answer as well. No home, pre-home or
// snapshot jump goes out 1000 times too large; each row held back is named on standard error.
// The group used to take the units it wrote as the controller's and store them in millimetres.
TEST_F(BatchStoreFaults, TheSnapshotGroupSendsPositionsOnlyInTheUnitsTheControllerAnswers) {
    const std::string file = ReadStoreFile(workDir_ + "micrometres.ini", "workbay",
                                           {"!dim x 1", "!home x 7000", "!prehome x 5000", "!snsj x 1000",
                                            "!posshift x 2000"});
    // The answer to the main send's first question of the units lost as well: no error after
    // the units' line tells that the controller took them, so the units are asked again.
    for (const bool answerLost : {false, true}) {
        SCOPED_TRACE(answerLost ? "the first answer of the units lost" : "the units' line lost");
        SimSetup setup = SimSetup::Tcp().Fault("!dim:none");
        if (answerLost) setup.Fault("?dim:none:once");
        ExpectPositionsOnlyInTheControllersUnits(file, setup);
    }
}

// "kelvane 127.0.0.1 millimetres.ini" to a controller whose X axis works in micrometres
// (CAL offset 1500, RM offset 2500, target window 30), the store's first units' line refused
// or lost on its way: the rows in X's unit are held back, and no later step of the store
// changes X's unit either. The controller ends as it began, in micrometres with its own
// numbers, working and stored, and standard error names each row held back. The snapshot
// group used to write the units again, and the controller stored 1500 mm, 2500 mm and 30 mm.
TEST_F(BatchStoreFaults, AUnitChangeTheControllerDidNotTakeIsMadeByNoLaterStep) {
    const std::string micrometres = "\xc2\xb5m";
    for (const char* profile : {"workbay", "workbay-ovra", "workbay-pallora"}) {
        const std::string file = ReadStoreFile(workDir_ + profile + ".ini", profile,
                                               {"!calos x 1.5", "!rmos x 2.5", "!twi x 0.03"});
        for (const char* fault : {"!dim@1:error=5", "!dim@1:none"}) {
            SCOPED_TRACE(std::string(profile) + ", " + fault);
            const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp(profile).Faster(8));
            ASSERT_TRUE(sim);
            Prepare(*sim, {"!dim x 1", "!calos x 1500", "!rmos x 2500", "!twi x 30"});
            sim->Control().addFault(fault);
            sim->Control().clearJournal();
            const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
            EXPECT_EQ(run.out, "2, Store INI file in MORVA = Successful, some parameters not accepted\n");
            EXPECT_EQ(run.exit, 2);
            // One write of the units, the one the controller did not take.
            std::size_t units = 0;
            for (const sim::JournalEntry& e : sim->Control().journal())
                units += e.line.rfind("!dim", 0) == 0 ? 1 : 0;
            EXPECT_EQ(units, 1u);
            EXPECT_TRUE(Journaled(sim->Control(), "!save"));
            for (const char* listing : {"params", "stored"}) {
                const std::set<std::string> set = Lines(sim->Control().control(listing));
                const auto value = [&set](const std::string& key) {
                    for (const std::string& line : set)
                        if (line.rfind(key + " ", 0) == 0) return std::stod(line.substr(key.size() + 1));
                    return -1.0;
                };
                EXPECT_EQ(value("dim x"), 1.0) << listing;
                EXPECT_EQ(value("calos x"), 1500.0) << listing;
                EXPECT_EQ(value("rmos x"), 2500.0) << listing;
                EXPECT_EQ(value("twi x"), 30.0) << listing;
            }
            // Standard error names the rows held back in X's unit as the controller keeps it,
            // and the refusal of the units where there was one; nothing else.
            const std::string heldBack =
                ": not sent: X axis in \"" + micrometres + "\" on the controller, not \"mm\"";
            const std::vector<std::string> errors = KelvaneLines(run.err);
            for (const char* row : {"SetCalibOffset", "SetRMOffset", "SetTargetWindow", "Dim"}) {
                const std::string line = "kelvane: " + file + ": " + row + heldBack;
                EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.err;
            }
            for (const std::string& line : errors) {
                const bool refused =
                    line ==
                    "kelvane: " + file + ": SetDimensions: not taken: the controller refused it with error 5";
                EXPECT_TRUE(refused || line.find(heldBack) != std::string::npos) << line;
            }
        }
    }
}

// A write of the units the controller took ("!dim" answered with no error) whose answers to
// "?dim" after it are all unusable (lost, cut short, late, refused): the rows in the unit go out
// in the unit the controller took. Both ways: a file in millimetres (.ini, .vrx, user data) to a
// controller whose X works in micrometres (CAL offset 1500, RM offset 2500, shift 700, target
// window 30, precision distance 40, stored), and one in micrometres to a controller in
// millimetres. The controller ends as after the same store whose questions are answered, in
// the file's unit with the file's numbers, working and stored (a user data store: working). The
// store used to hold those rows back ("unit of the X axis on the controller not read") and save
// the new unit over the old numbers: 1500 mm, 30 mm, or 1.5 um.
TEST_F(BatchStoreFaults, AUnitTheControllerTookIsTheUnitItsRowsGoOutIn) {
    const std::vector<std::string> micrometres = {
        "!dim x 1",  "!calos x 1500",  "!rmos x 2500", "!posshift x 700",
        "!twi x 30", "!precdist x 40", "!save"};
    const std::vector<std::string> millimetres = {"!calos x 1.5", "!rmos x 2.5",      "!posshift x 0.7",
                                                  "!twi x 0.03",  "!precdist x 0.04", "!save"};
    const std::string mm = ReadStoreFile(workDir_ + "mm.ini", "workbay", millimetres);
    const std::string um = ReadStoreFile(workDir_ + "um.ini", "workbay", micrometres);
    const std::string vrx = workDir_ + "mm.vrx";
    WriteFile(vrx, Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ini/export_expected.vrx"));
    const struct {
        const char* keyword;  // in front of the address, if any
        const std::string& file;
        const std::vector<std::string>& controller;
        const char* unit;  // the file's unit of X, as the controller lists it
        std::vector<const char*> faults;
    } stores[] = {
        {nullptr, mm, micrometres, "dim x 2", {"?dim:none", "?dim:cut", "?dim:late=2000", "?dim:error=5"}},
        {nullptr, um, millimetres, "dim x 1", {"?dim:none", "?dim:cut", "?dim:late=2000", "?dim:error=5"}},
        // The other stores go the same road.
        {nullptr, vrx, micrometres, "dim x 2", {"?dim:none"}},
        {"USER0", mm, micrometres, "dim x 2", {"?dim:error=5"}},
        {"USER0", um, millimetres, "dim x 1", {"?dim:cut"}},
    };
    const auto values = [](const std::string& listing) {
        std::string kept;
        for (const std::string& line : Lines(listing)) {
            for (const char* key :
                 {"dim x ", "calos x ", "rmos x ", "posshift x ", "twi x ", "precdist x "}) {
                if (line.rfind(key, 0) == 0) kept += line + "\n";
            }
        }
        return kept;
    };
    const auto store = [&](const auto& c, const char* fault) {
        SimSetup setup = SimSetup::Tcp().Faster(8);
        if (fault != nullptr) setup.Fault(fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(std::move(setup));
        EXPECT_TRUE(sim);
        if (!sim) return std::make_pair(RunResult{}, std::string());
        Prepare(*sim, c.controller);
        std::vector<std::string> words = {"127.0.0.1", c.file};
        if (c.keyword != nullptr) words.insert(words.begin(), c.keyword);
        const RunResult run = Run(words, sim->TcpPort());
        const std::string sets =
            "working:\n" + values(sim->Control().control("params")) + "stored:\n" +
            (c.keyword != nullptr ? std::string() : values(sim->Control().control("stored")));
        return std::make_pair(run, sets);
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(std::string(c.keyword != nullptr ? c.keyword : "") + " " + c.file);
        const auto [clean, cleanSets] = store(c, nullptr);
        ASSERT_EQ(clean.exit, 0) << clean.out << clean.err;
        ASSERT_NE(cleanSets.substr(0, cleanSets.find("stored:")).find(std::string("\n") + c.unit + "\n"),
                  std::string::npos)
            << cleanSets;
        for (const char* fault : c.faults) {
            SCOPED_TRACE(fault);
            const auto [run, sets] = store(c, fault);
            EXPECT_EQ(sets, cleanSets);
            EXPECT_EQ(run.out, clean.out);
            EXPECT_EQ(run.exit, 0);
            EXPECT_EQ(run.err, "");
        }
    }
}

void BatchStoreFaults::ExpectPositionsOnlyInTheControllersUnits(const std::string& file,
                                                                const SimSetup& setup) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(setup);
    ASSERT_TRUE(sim);
    const RunResult run = Run({"127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, "2, Store INI file in MORVA = Successful, some parameters not accepted\n");
    EXPECT_EQ(run.exit, 2);
    for (const char* start : {"!snsj", "!prehome", "!home", "!posshift x"})
        EXPECT_FALSE(Journaled(sim->Control(), start)) << start;
    for (const char* kept : {"dim x 2", "home x 0", "prehome x 0", "snsj x 0", "posshift x 0"})
        EXPECT_EQ(Lines(sim->Control().control("stored")).count(kept), 1u) << kept;
    const std::vector<std::string> errors = KelvaneLines(run.err);
    for (const char* row : {"SnapShotJump", "PreHome", "Home", "PosShift X"}) {
        const std::string line = "kelvane: " + file + ": " + row +
                                 ": not sent: X axis in \"mm\" on the controller, not \"\xc2\xb5m\"";
        EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.err;
    }
    for (const std::string& line : errors)
        EXPECT_NE(line.find(": not sent: X axis in \"mm\" on the controller"), std::string::npos) << line;
}

}  // namespace
