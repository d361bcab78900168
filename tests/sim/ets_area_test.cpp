// The stage memories of the simulated controller: which slots hold one, the bus scan,
// the working copy that writes change, and the data groups saved, loaded and erased.
#include <gtest/gtest.h>

#include "manual_sim.h"

namespace {

using namespace std::chrono_literals;
using simtest::Sim;

// Without a hook the presence comes from the simulated hardware: one digit for each of the slots 0
// to 3, "1000" for the default profile and "0000" for "3ruba". "!simets" replaces it and must give
// all four digits, so "10" is refused with error 5.
TEST(SimEtsArea, PresenceFollowsTheHardwareOrTheTestHook) {
    Sim workbay;
    EXPECT_EQ(workbay.send("?etspresent\r"), "1000\r");
    EXPECT_EQ(workbay.send("!simets 1010\r?etspresent\r"), "1010\r");
    EXPECT_EQ(workbay.send("!simets 10\r?err\r"), "5\r");
    Sim ruba("3ruba");
    EXPECT_EQ(ruba.send("?etspresent\r"), "0000\r");
    // A slot without a stage memory answers nothing and reports error 71.
    EXPECT_EQ(ruba.send("?etsfix 0\r?err\r"), "71\r");
    // Slot 4 lies past the last slot, 3, so the number itself is refused with error 5. Error 71 is
    // kept for a valid slot that holds nothing.
    EXPECT_EQ(ruba.send("?etsfix 4\r?err\r"), "5\r");
}

// The scan runs in simulated time, so its reply appears only when the test lets time pass.
TEST(SimEtsArea, AScanAnswersWithThePresenceOnceTheBusIsScanned) {
    Sim sim;
    sim.send("!simets 0110\r");
    EXPECT_EQ(sim.send("?etsscan\r?etsmode\r"), "");
    // After 100 ms the scan is still on. A further 400 ms ends it, and then both replies come in
    // the order asked: the presence, then the 4 of "?etsmode".
    EXPECT_EQ(sim.run(100ms), "");
    // The queries sent during the scan wait for its end.
    EXPECT_EQ(sim.run(400ms), "0110\r4\r");
    // The "!" form scans too but answers nothing, even once the time of a scan has passed.
    EXPECT_EQ(sim.send("!etsscan\r"), "");
    EXPECT_EQ(sim.run(400ms), "");
}

// A write takes axis, slot and value and changes the working copy alone; "!etsread" fills that
// copy from the memory again. The steps of Y therefore go 200, 400, back to 200 by the read, then
// 400 saved, and 800 lost to the second read.
TEST(SimEtsArea, WritesChangeTheWorkingCopyUntilTheyAreSaved) {
    Sim sim;
    EXPECT_EQ(sim.send("?etsmotorsteps 0\r"), "200 200 200 200\r");
    sim.send("!etsmotorsteps y 0 400\r");
    EXPECT_EQ(sim.send("?etsmotorsteps 0\r"), "200 400 200 200\r");
    sim.send("!etsread 0\r");
    EXPECT_EQ(sim.run(100ms), "");
    EXPECT_EQ(sim.send("?etsmotorsteps 0\r"), "200 200 200 200\r");
    // The "err" sent behind the save is answered while the time runs on, so its 0 shows that the
    // save has ended without an error.
    sim.send("!etsmotorsteps y 0 400\r!etssave 0 2\rerr\r");
    EXPECT_EQ(sim.run(300ms), "0\r");
    // Slot -1 names no single slot; the read still covers slot 0 and brings back the saved 400.
    sim.send("!etsmotorsteps y 0 800\r!etsread -1\r");
    sim.pass(100ms);
    EXPECT_EQ(sim.send("?etsmotorsteps 0\r"), "200 400 200 200\r");
}

TEST(SimEtsArea, AnAbsentSlotCannotBeSavedOrTested) {
    Sim sim;
    EXPECT_EQ(sim.send("!etssave 2 2\rerr\r"), "71\r");
    // Two tests are sent and one reply comes, since the empty slot 2 gives none.
    EXPECT_EQ(sim.send("!etstest 2 1\r!etstest 0 1\r"), "0\r");
}

TEST(SimEtsArea, ContentFlagsFollowTheSavedGroups) {
    Sim sim;
    // The factory memory: stage data of X and Y, a descriptor set for X.
    EXPECT_EQ(sim.send("?etsfix 0\r?etsopt 0\r?etsparstruct 0\r?etsaddstruct 0\r"),
              "1 1 0 0\r1 0 0 0\r0 0 0 0\r0 0 0 0\r");
    // The last number of a save is a sum of groups: 1042 is 1024 + 16 + 2 and 1056 is 1024 + 32.
    // The 16 shows up in "?etsopt" and the 32 in "?etsparstruct", each for Z, the axis written
    // just before.
    sim.send("!etsxjvel z 0 1 7.5\r!etssave 0 1042\r!etswtype 0 1\r!etssave 0 1056\r");
    sim.send("!etsbrakeen 0 1\r!etssave 0 384\r!etspiezodata 0 3 1a 00ff\r!etssave 0 4352\r!etssave 0 4\r");
    // Five saves are queued by now, so the time must be long enough for the last of them to end
    // before the flags are read.
    sim.pass(1000ms);
    EXPECT_EQ(sim.send("?etsopt 0\r?etsparstruct 0\r?etsaddstruct 0\r?etsextparstruct 0\r?etsparam 0\r"),
              "1 0 1 0\r0 0 1 0\r1 0 0 0\r1 0 0 0\r1 1 1 1\r");
    // Piezo data are hexadecimal and lose leading zeros, so 00ff reads back as ff. Entry 4 was
    // never written and reads as all f.
    EXPECT_EQ(sim.send("?etsxjvel z 0 1\r?etspiezodata 0 3\r?etspiezodata 0 4\r"),
              "7.5\r1a ff\rffffffff ffffffff\r");
    // "!etsclear" with an axis erases its group of that axis; a blank axis of every one.
    sim.send("!etsclear x 0 16\r!etsclear   0 4\r!etsclear z 0 32\r");
    sim.pass(500ms);
    // Each erased group clears its own flags: 16 the X flag of "?etsopt", 4 all of "?etsparam", 32
    // the Z flag of "?etsparstruct". The 7.5 of Z stays, because 32 is not part of the 1042 it was
    // saved with.
    EXPECT_EQ(sim.send("?etsopt 0\r?etsparam 0\r?etsparstruct 0\r?etsxjvel z 0 1\r"),
              "0 0 1 0\r0 0 0 0\r0 0 0 0\r7.5\r");
    // With no group given the whole slot is erased; the serial number and the name then read as
    // dashes.
    sim.send("!etsclear 0\r");
    sim.pass(200ms);
    EXPECT_EQ(sim.send("?etsfix 0\r?stagesn 0\r?etsname 0\r"), "0 0 0 0\r--------\r-\r");
}

TEST(SimEtsArea, ValuesKeepTheirFormAndNumberedEntries) {
    Sim sim;
    struct Case {
        const char* write;
        const char* query;
        const char* reply;
    } cases[] = {
        {"!etspitch z 0 2.500000000000", "?etspitch 0 16",
         "2.0000000000000000 2.0000000000000000 2.5000000000000000 1.0000000000000000"},
        {"!etsassign z 0 0011000000000000", "?etsassign z 0", "0011000000000000"},
        {"!etsswact y 0 0 1 1", "?etsswact y 0", "0 1 1"},
        {"!etsencperiod a 0 0.000020000000000", "?etsencperiod a 0 16", "0.0000200000000000"},
        {"!etscallrnpos x 0 2 120 340", "?etscallrnpos x 0", "120 340"},
        {"!etscallrnpos x 0 1 777", "?etscallrnpos x 0", "120 777"},
        {"!etspitchcomp y 0 0.5 1.0 2.25 0.00 3.00", "?etspitchcomp y 0", "0.5 1 2.25 0 3"},
        {"!etswaxis 0 z", "?etswaxis 0", "z"},
        {"!etswposcorr 0 8 0.125000", "?etswposcorr 0 8", "0.125"},
        {"!etstempadr z 0 4f", "?etstempadr z 0", "4f"},
        {"!etstempmode 0 1 0 2 0", "?etstempmode 0", "1 0 2 0"},
        {"!etsxjhwstartup y 0 0", "?etsxjhwstartup 0", "1 0 1 1"},
        {"!etsaxlen 0 0 0 0 0", "?etsaxlen x 0", "0"},
    };
    // The cases share one controller and build on each other: the entries "120 340" must be there
    // before entry 1 is set to 777, which gives "120 777" and shows that entries count from 0. A
    // 16 at the end of a query asks for 16 decimals; without it trailing zeros are dropped.
    for (const Case& c : cases) {
        EXPECT_EQ(sim.send(std::string(c.write) + "\r?err\r"), "0\r") << c.write;
        EXPECT_EQ(sim.send(std::string(c.query) + "\r"), std::string(c.reply) + "\r") << c.query;
    }
}

// Error 6 stands for a missing or surplus parameter, as in "x 0" without a value, and error 5 for
// a value that does not fit, as 2.5 motor steps. A serial number has 8 or 9 digits: 7, 10 or a
// letter among them are refused.
TEST(SimEtsArea, WritesOfTheWrongShapeAreRefused) {
    Sim sim;
    struct Case {
        const char* line;
        int error;
    } cases[] = {
        {"!configstagesn 0 1234567", 5}, {"!configstagesn 0 1234567890", 5}, {"!configstagesn 0 12345A78", 5},
        {"!etsmotorsteps x 0", 6},       {"!etsmotorsteps x 0 2.5", 5},      {"!etsassign x 0 0011", 5},
        {"!etsswact x 0 1 1", 6},        {"!etswposcorr 0 9 0.5", 5},        {"!etswaxis 0 q", 5},
        {"!etsclear q 0 16", 1},         {"!etsmotorsteps 0 1 2 3", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim.send(std::string(c.line) + "\r?err\r"), std::to_string(c.error) + "\r") << c.line;
    }
    // The refused writes have left the factory number as it was.
    EXPECT_EQ(sim.send("?stagesn 0\r"), "240312010\r");
    EXPECT_EQ(sim.send("!configstagesn 0 12345678\r!configetsname 0 XY Stage 2\r?err\r"), "0\r");
    EXPECT_EQ(sim.send("?stagesn 0\r?etsname 0\r"), "12345678\rXY Stage 2\r");
}

TEST(SimEtsArea, CompactMemoriesKeepOnlyTheirFewValues) {
    Sim xj("xj");
    xj.send("!simets 1000\r");
    EXPECT_EQ(xj.send("?etsmotorsteps 0\r?err\r"), "4\r");
    EXPECT_EQ(xj.send("?etsname 0\r?err\r"), "4\r");
    EXPECT_EQ(xj.send("?etsbacklash 0\r?etsfix 0\r"), "2.5 0 0 0\r1 1 0 0\r");
    // The flag of X in "?etsfix" follows its values here: with backlash and axis length both
    // written as zero it drops to 0, while Y keeps its own.
    EXPECT_EQ(xj.send("!etsbacklash x 0 0.0\r!etsaxlen x 0 0.0000\r?etsfix 0\r"), "0 1 0 0\r");
}

TEST(SimEtsArea, APowerCycleLosesWhatWasNotSaved) {
    Sim sim;
    sim.send("!etsgear x 0 3\r");
    sim.controller().powerCycle();
    EXPECT_EQ(sim.send("?etsgear 0\r"), "1 1 1 1\r");
}

}  // namespace
