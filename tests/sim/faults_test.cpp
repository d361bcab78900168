// Faults of the simulated controller, switched while it runs: what each kind does to
// a line and its reply, which lines a rule meets, and how often.
#include "sim/faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manual_sim.h"

namespace {

using namespace std::chrono_literals;
using simtest::Sim;

// A rule is written as [? or !]keyword[@step]:kind[=value][:times], and each case lists the fields
// it must parse into. "!save:error=72:3" gives form '!', keyword "save", step 0, kind Refuse,
// value 72 and 3 times.
TEST(SimFaultSpec, WrittenForms) {
    struct Case {
        const char* spec;
        // 0 when the rule names no form and so meets queries and settings alike.
        char form;
        // In lower case whatever the spelling; empty for "*", which stands for any keyword.
        const char* keyword;
        // The number after "@", counted from 1; 0 when none is given.
        int step;
        sim::FaultKind kind;
        int value;
        // -1 means without limit, which is also the default when the rule ends after its kind.
        int times;
    };
    using K = sim::FaultKind;
    const Case cases[] = {
        {"?vel:late=300:once", '?', "vel", 0, K::Late, 300, 1},
        {"VEL:error=4", 0, "vel", 0, K::Refuse, 4, -1},
        {"!save:error=72:3", '!', "save", 0, K::Refuse, 72, 3},
        {"*:none", 0, "", 0, K::NoReply, 0, -1},
        {"?*:garbage:always", '?', "", 0, K::Garbage, 0, -1},
        {"?mac:noise=300:once", '?', "mac", 0, K::Noise, 300, 1},
        {"*@5:lost", 0, "", 5, K::LinkLost, 0, -1},
        {"?pos@2:cut:once", '?', "pos", 2, K::Cut, 0, 1},
        {"?gear:reply=@:3", '?', "gear", 0, K::Replace, 0, 3},
        {"*@4:status:once", 0, "", 4, K::Status, 0, 1},
    };
    for (const Case& c : cases) {
        const auto rule = sim::parseFault(c.spec, nullptr);
        ASSERT_TRUE(rule.has_value()) << c.spec;
        EXPECT_EQ(rule->spec, c.spec);
        EXPECT_EQ(rule->form, c.form) << c.spec;
        EXPECT_EQ(rule->keyword, c.keyword) << c.spec;
        EXPECT_EQ(rule->step, c.step) << c.spec;
        EXPECT_EQ(rule->fault.kind, c.kind) << c.spec;
        EXPECT_EQ(rule->fault.value, c.value) << c.spec;
        EXPECT_EQ(rule->times, c.times) << c.spec;
    }
}

// Numbers are checked by kind: a delay may not be negative, while an error, a step and a count
// must be at least 1. "none" takes no value, and "reply" needs its "=" even though the text after
// it may be empty.
TEST(SimFaultSpec, MistakesAreNamed) {
    for (const char* spec : {"?vel", "?vel:late", "?vel:late=-1", "?vel:late=x", "?vel:error=0",
                             "?vel:none=3", "?vel:slow", "?vel:late=300:twice", "?vel:late=300:0", "?v1:none",
                             ":none", "*@0:lost", "?vel:none:once:more", "?vel:reply"}) {
        std::string error;
        EXPECT_FALSE(sim::parseFault(spec, &error).has_value()) << spec;
        // The message starts with the rule as written, so that it can be found among several.
        EXPECT_EQ(error.rfind(std::string(spec) + ": ", 0), 0u) << error;
    }
}

TEST(SimFaults, RefusedLineIsNotExecutedAndLeavesItsError) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("!vel:error=72"));
    // The setting is dropped and gives only its error, so "?err" reads 72 and the velocity is
    // still the initial 10.
    EXPECT_EQ(sim.send("!vel x 3\r?err\r?vel x\r"), "72\r10\r");
    // The query form of the same keyword is not met.
    ASSERT_TRUE(sim.controller().addFault("?vel:error=9:once"));
    // A refused query sends no reply. The 9 answers "?err", and the 10 answers the second query,
    // which comes after the rule is used up.
    EXPECT_EQ(sim.send("?vel x\r?err\r?vel x\r"), "9\r10\r");
    sim.controller().clearFaults();
    EXPECT_EQ(sim.send("!vel x 3\r?err\r?vel x\r"), "0\r3\r");
}

// Without "?" or "!" the rule meets both forms, so the setting and the first query use up its two
// times. Error 0 and velocity 10 then show that neither left a trace.
TEST(SimFaults, LostLineIsNeitherExecutedNorAnswered) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("vel:none:2"));
    EXPECT_EQ(sim.send("!vel x 3\r?vel x\r?err\r?vel x\r"), "0\r10\r");
}

TEST(SimFaults, ReplyShapes) {
    struct Case {
        const char* spec;
        std::string text;
        int delayMs;
    };
    const Case cases[] = {
        {"?vel:late=300", "10\r", 300},
        {"?vel:garbage", std::string(sim::kGarbageLine) + "\r10\r", 0},
        {"?vel:noise=3", "~~~10\r", 0},
        {"?vel:cut", "1", 0},
        {"?version:cut", "", 0},
    };
    for (const Case& c : cases) {
        Sim sim;
        ASSERT_TRUE(sim.controller().addFault(c.spec));
        // The replies are taken as objects here, because the text that "send" returns does not
        // carry their delay or flags.
        sim.controller().input(std::string(c.spec).find("version") != std::string::npos ? "?version\r"
                                                                                        : "?vel x\r");
        const auto replies = sim.controller().takeReplies();
        // Garbage goes out in the same reply as the true line, so one reply is expected for it
        // too.
        ASSERT_EQ(replies.size(), 1u) << c.spec;
        if (std::string(c.spec) == "?version:cut") {
            const std::string full = sim.controller().profile().versionLine + "\r";
            // A cut keeps the first half, rounded down, with the CR counted in the length: "10\r"
            // has 3 characters and leaves "1".
            EXPECT_EQ(replies[0].text, full.substr(0, full.size() / 2)) << c.spec;
        } else {
            EXPECT_EQ(replies[0].text, c.text) << c.spec;
        }
        EXPECT_EQ(replies[0].delay, std::chrono::milliseconds(c.delayMs)) << c.spec;
        EXPECT_TRUE(replies[0].answersLine);
        EXPECT_FALSE(replies[0].linkLostAfter);
    }
}

// Noise in front of a later line of a reply of several lines: "noise=N/L" puts it in front of
// line L, so that a test can spoil each line of a macro listing in turn; a reply of fewer
// lines gets none.
TEST(SimFaults, NoiseInFrontOfALineOfTheReply) {
    Sim sim;
    sim.send("mstart 3\r?pos\r!moa 1 2\rmend\r");
    const struct {
        const char* spec;
        const char* listing;
    } cases[] = {
        {"?mac:noise=4/1", "~~~~?pos\r!moa 1 2\r#\r"},
        {"?mac:noise=4/2", "?pos\r~~~~!moa 1 2\r#\r"},
        {"?mac:noise=4/3", "?pos\r!moa 1 2\r~~~~#\r"},
        {"?mac:noise=4/4", "?pos\r!moa 1 2\r#\r"},
    };
    for (const auto& c : cases) {
        // These rules have no limit and the first that applies wins, so the previous one would
        // hide the next if it stayed.
        sim.controller().clearFaults();
        ASSERT_TRUE(sim.controller().addFault(c.spec));
        EXPECT_EQ(sim.send("?mac 3\r"), c.listing) << c.spec;
    }
    const auto rule = sim::parseFault("?mac:noise=10/2:once", nullptr);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->fault.value, 10);
    EXPECT_EQ(rule->fault.line, 2);
    for (const char* spec : {"?mac:noise=10/0", "?mac:noise=0/2", "?mac:noise=/2", "?mac:noise=10/"})
        EXPECT_FALSE(sim::parseFault(spec, nullptr).has_value()) << spec;
}

TEST(SimFaults, ReplacedReplies) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?caldir:reply=1 0"));
    ASSERT_TRUE(sim.controller().addFault("?gear:reply=@:2"));
    ASSERT_TRUE(sim.controller().addFault("?pitch:reply=:once"));
    // The rule for "gear" runs out after two replies and the third shows the true 1. An empty text
    // still sends its CR, which gives the empty line before the true pitch.
    EXPECT_EQ(simtest::lines(sim.send("?caldir\r?gear x\r?gear x\r?gear x\r?pitch x\r?pitch x\r")),
              (std::vector<std::string>{"1 0", "@", "@", "1", "", "1"}));
    // The text stands for the reply alone: a setting still takes effect.
    ASSERT_TRUE(sim.controller().addFault("!vel:reply=OK:once"));
    EXPECT_EQ(sim.send("!vel x 3\r?vel x\r"), "OK\r3\r");
}

// A move that ends just as a line is answered: its status line, as the axes stand, goes
// out first; one that asks nothing gets it alone. Without automatic status lines the
// controller sends none.
TEST(SimFaults, AnEndOfMoveLineBeforeTheReply) {
    Sim sim("u2");
    ASSERT_TRUE(sim.controller().addFault("?vel:status"));
    ASSERT_TRUE(sim.controller().addFault("!vel:status"));
    // The query gives the status line and then its 10, the setting gives the status line alone,
    // and "?err", met by no rule, just its 0. There is one character for each of the three axes
    // before the closing "-.".
    EXPECT_EQ(simtest::lines(sim.send("?vel x\r!vel x 3\r?err\r")),
              (std::vector<std::string>{"@@@-.", "10", "@@@-.", "0"}));
    // Both rules are still in force, but with automatic status lines off the query gets its plain
    // reply. The 3 shows that the setting above took effect.
    EXPECT_EQ(sim.send("!autostatus 0\r?vel x\r"), "3\r");
}

TEST(SimFaults, LinkLostAfterTheLineUntilANewConnection) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?err:lost:once"));
    // All four lines arrive in one piece, and the link goes after the second. The reply to "?err"
    // still gets out, while "!vel x 3" and the query behind it are thrown away.
    sim.controller().input("!vel x 2\r?err\r!vel x 3\r?vel x\r");
    auto replies = sim.controller().takeReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].text, "0\r");
    EXPECT_TRUE(replies[0].linkLostAfter);
    EXPECT_TRUE(sim.controller().linkLost());
    // Input is ignored until a new connection is made, so this query is lost as well.
    EXPECT_EQ(sim.send("?vel x\r"), "");
    sim.controller().newConnection();
    EXPECT_FALSE(sim.controller().linkLost());
    // What followed the lost line never arrived.
    EXPECT_EQ(sim.send("?vel x\r"), "2\r");
}

TEST(SimFaults, StepsCountTheMatchingLinesOfEachConnection) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?pos@2:none"));
    // The second "?pos" goes unanswered. The "?err" behind them does not match the keyword and
    // gets its reply.
    EXPECT_EQ(simtest::lines(sim.send("?pos x\r?pos x\r?pos x\r?err\r")),
              (std::vector<std::string>{"0.0000", "0.0000", "0"}));
    // The count starts anew with the connection. The rule has no limit, so it again takes the
    // second "?pos".
    sim.controller().newConnection();
    EXPECT_EQ(simtest::lines(sim.send("?pos x\r?pos x\r")), (std::vector<std::string>{"0.0000"}));
    // Every line of a connection counts for "*".
    ASSERT_TRUE(sim.controller().addFault("*@3:error=7:once"));
    sim.controller().newConnection();
    EXPECT_EQ(sim.send("nn\r?err\r?err\r?err\r"), "0\r7\r");
}

TEST(SimFaults, TimesOnceCountAndAlways) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?vel:none:once"));
    EXPECT_EQ(sim.send("?vel x\r?vel x\r"), "10\r");
    ASSERT_TRUE(sim.controller().addFault("?vel:none:3"));
    EXPECT_EQ(sim.send("?vel x\r?vel x\r?vel x\r?vel x\r"), "10\r");
    // Rules that have used up their times leave the list; one with "always" stays in it, as the
    // check at the end shows.
    EXPECT_TRUE(sim.controller().faults().empty());
    ASSERT_TRUE(sim.controller().addFault("?vel:none:always"));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sim.send("?vel x\r"), "");
    EXPECT_EQ(sim.controller().faults(), std::vector<std::string>{"?vel:none:always"});
}

TEST(SimFaults, FirstRuleThatAppliesWins) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?vel:error=8:once"));
    ASSERT_TRUE(sim.controller().addFault("?vel:garbage:once"));
    // Only the first rule is spent on this line. The garbage rule keeps its one time for the next
    // query, and the third finds no rule left.
    EXPECT_EQ(sim.send("?vel x\r?err\r"), "8\r");
    EXPECT_EQ(sim.send("?vel x\r"), std::string(sim::kGarbageLine) + "\r10\r");
    EXPECT_EQ(sim.send("?vel x\r"), "10\r");
}

// Status lines at the end of a motion follow the rules for every line only.
TEST(SimFaults, StatusLinesFollowTheRulesForEveryLine) {
    Sim sim;
    ASSERT_TRUE(sim.controller().addFault("?pos:late=500"));
    // The move itself sends nothing back; the one reply expected is the status line at its end. A
    // rule for "?pos" does not match that line, so it comes without delay.
    sim.send("!moa x 1\r");
    sim.pass(2000ms);
    auto replies = sim.controller().takeReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].delay, 0ms);
    sim.controller().clearFaults();
    ASSERT_TRUE(sim.controller().addFault("*:late=40"));
    sim.send("!moa x 2\r");
    sim.pass(2000ms);
    replies = sim.controller().takeReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].text, "@@@@.\r");
    // The line reports the end of the motion and answers no received line, which is what this flag
    // tells apart.
    EXPECT_FALSE(replies[0].answersLine);
    EXPECT_EQ(replies[0].delay, 40ms);
    sim.controller().clearFaults();
    // The move must be received before the rule is added. The other way round "*:none" would
    // swallow the command, the axis would not move, and the check of position 3 below would fail.
    sim.controller().input("!moa x 3\r");
    ASSERT_TRUE(sim.controller().addFault("*:none"));
    sim.pass(2000ms);
    EXPECT_TRUE(sim.controller().takeReplies().empty());
    sim.controller().clearFaults();
    EXPECT_EQ(sim.send("?pos x\r"), "3.0000\r");
}

TEST(SimJournal, RecordsEveryReceivedLineWithItsTime) {
    Sim sim;
    // The empty line between the two commands is not recorded, nor is the line feed after a CR
    // further down, which leaves five entries.
    sim.send("nn\r\r?err\r");
    sim.pass(250ms);
    sim.send("!vel x 3\r\n?vel x\r");
    ASSERT_TRUE(sim.controller().addFault("?vel:none"));
    // A line is recorded even when a fault keeps it from being carried out and answered.
    sim.send("?vel x\r");
    const auto& journal = sim.controller().journal();
    ASSERT_EQ(journal.size(), 5u);
    const char* expected[] = {"nn", "?err", "!vel x 3", "?vel x", "?vel x"};
    for (std::size_t i = 0; i < journal.size(); ++i) EXPECT_EQ(journal[i].line, expected[i]);
    // The times come from the simulated clock, which stands still within one "send" and moves on
    // by the 250 ms passed before the third line.
    EXPECT_EQ(journal[1].at, journal[0].at);
    EXPECT_GE(journal[2].at - journal[1].at, 250ms);
    sim.controller().clearJournal();
    EXPECT_TRUE(sim.controller().journal().empty());
}

}  // namespace
