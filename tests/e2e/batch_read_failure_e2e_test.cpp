// Kelvane started by a script for a READ that does not get the answer to one of its
// questions: no answer, a reply cut short, a stray line in front of the reply, a reply of
// another shape, the link lost, a value the file does not take. The read ends with its
// failure line and code 1, writes no file (the stale one is gone), and standard error holds
// one line that names the question and what came instead of its answer.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "common/test_sim.h"
#include "filled_stage_memory.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// Macro 3, beside the stage memory's every group.
const std::vector<std::string> kStoredMacro3 = {"mstart 3", "?pos", "!moa 1 2", "?vel x", "mend"};

enum class BatchRead { Ets0, Ets2, Cor0, Mac3, Ini };

struct ReadFault {
    BatchRead read;
    const char* fault;
    // What standard error says after the file's name.
    const char* reason;
};

// A row of the parameter read that a controller may not know (the quiet and soft rows, and
// the encoder lists): the keyword its fault matches, its first question, how that question's
// reply is spoilt, and whether a controller that does not know it still reads whole.
struct MayBeUnknown {
    const char* keyword;
    const char* question;
    const char* spoilt;
    bool tolerated;
};

// A question of a read whose every question the controller must answer (the snapshot,
// trigger and module groups at the end of the whole-image read, the loader's parameters):
// the fault's match, the step of the read's first ask of it, and how it is spoilt; "error=4"
// is a controller that does not know it. named: how standard error names it, the question
// in quotes or the driver export that asks it.
struct MustBeAnswered {
    const char* match;
    int first;
    const char* spoilt;
    const char* named;
    // A driver export named with the reply: the value it delivered that the read found
    // outside what its field holds.
    bool valueNamed = false;
};

struct GroupsOfAController {
    const char* profile;
    // Values away from the defaults, so that a value not read shows in the file.
    std::vector<std::string> settings;
    // Faults that spoil every question of the groups once, in as few READs as may be: one
    // call of a driver export that asks several questions is asked again once.
    std::vector<std::vector<std::string>> once;
    // Each question fails the read by itself, spoilt for good (asked again too) or unknown.
    std::vector<MustBeAnswered> questions;
};

struct RowsOfAController {
    const char* profile;
    // Values away from the defaults, so that a value not read shows in the file.
    std::vector<std::string> settings;
    std::vector<MayBeUnknown> rows;
};

class BatchReadFailure : public BatchE2e {
  protected:
    // Runs the read against a controller with the fault (none when empty) and checks what
    // a script gets: the read's failure line, code 1, no file, one line on standard error.
    void ExpectFailure(const ReadFault& c) {
        SCOPED_TRACE(c.fault);
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Faster(8));
        ASSERT_TRUE(sim);
        Prepare(*sim, filled_stage::kSlot0);
        Prepare(*sim, kStoredMacro3);
        if (*c.fault != '\0') {
            ASSERT_TRUE(sim->Control().addFault(c.fault));
        }
        const Target target = TargetOf(c.read);
        const std::string file = workDir_ + target.file;
        WriteFile(file, "stale");
        const RunResult run = Run(target.words, sim->TcpPort());
        EXPECT_EQ(run.out, target.line + "\n\n");
        EXPECT_EQ(run.exit, 1);
        const std::string said = c.read == BatchRead::Mac3 ? "--> Macro read error! " + file + ": " + c.reason
                                                           : file + " was not written: " + c.reason + ".";
        EXPECT_EQ(run.err, "kelvane: " + said + "\n");
        EXPECT_FALSE(Exists(file));
    }

  protected:
    static constexpr const char* kWholeIniRead = "0, Read INI file from MORVA = Successful\n";

    // A READ of the .ini into file with the faults set (none left from before).
    RunResult ReadIni(TestSim& sim, const std::string& file, const std::vector<std::string>& faults) {
        sim.Control().clearFaults();
        for (const std::string& fault : faults) EXPECT_TRUE(sim.Control().addFault(fault)) << fault;
        WriteFile(file, "stale");
        return Run({"READ", "127.0.0.1", file}, sim.TcpPort());
    }

    // A simulator of the profile with the settings made, whose READ without a fault is whole:
    // the file it writes into controllerFile; none when that READ failed.
    std::unique_ptr<TestSim> StartReadable(const char* profile, const std::vector<std::string>& settings,
                                           const std::string& file, std::string& controllerFile) {
        std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp(profile).Faster(8));
        if (!sim) return nullptr;
        Prepare(*sim, settings);
        const RunResult run = ReadIni(*sim, file, {});
        EXPECT_EQ(run.out, kWholeIniRead);
        if (run.out != kWholeIniRead) return nullptr;
        controllerFile = Slurp(file);
        return sim;
    }

    // Each row whose first question's reply is lost, cut or spoilt on the line: asked again,
    // the READ is whole and writes the file of a READ without a fault (one READ for all the
    // rows); spoilt again, the READ writes no file and names the question. A controller that
    // does not know the question (it answers nothing, and "?err" says "unknown keyword")
    // still reads whole.
    void ExpectEveryRowAskedAgain(const RowsOfAController& c) {
        const std::string file = workDir_ + "stage.ini";
        const std::string whole = kWholeIniRead;
        std::string controllerFile;
        const std::unique_ptr<TestSim> sim = StartReadable(c.profile, c.settings, file, controllerFile);
        ASSERT_TRUE(sim);
        const auto read = [&](const std::vector<std::string>& faults) { return ReadIni(*sim, file, faults); };
        RunResult run;

        // A row's first question is its first line, the question asked again its second.
        const auto line = [](const MayBeUnknown& row, int n, const std::string& kind) {
            return std::string(row.keyword) + "@" + std::to_string(n) + ":" + kind;
        };
        std::vector<std::string> once;
        std::vector<std::string> unknown;
        for (const MayBeUnknown& row : c.rows) {
            once.push_back(line(row, 1, row.spoilt));
            if (row.tolerated) unknown.push_back(line(row, 1, "error=4"));
        }
        run = read(once);
        EXPECT_EQ(run.out, whole);
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Slurp(file), controllerFile);

        for (const MayBeUnknown& row : c.rows) {
            SCOPED_TRACE(row.question);
            run = read({line(row, 1, row.spoilt), line(row, 2, row.spoilt)});
            EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: INI file could not be read.\n\n");
            EXPECT_EQ(run.exit, 1);
            const std::string spoilt = row.spoilt;
            const std::string question = std::string("\"") + row.question + "\"";
            const std::string reason =
                spoilt.rfind("reply=", 0) == 0
                    ? "the reply to " + question + " does not fit it: \"" + spoilt.substr(6) + "\""
                    : "no whole reply to " + question + " came in time";
            EXPECT_EQ(run.err, "kelvane: " + file + " was not written: " + reason + ".\n");
            EXPECT_FALSE(Exists(file));
        }

        run = read(unknown);
        EXPECT_EQ(run.out, whole);
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(Exists(file));
    }

    // The questions of a group spoilt once, together: each is asked again, and the READ is
    // whole and writes the file of a READ without a fault. Then each by itself spoilt for good,
    // or a controller that does not know it: the READ writes no file and names the question.
    void ExpectEveryGroupQuestionAskedAgain(const GroupsOfAController& c) {
        const std::string file = workDir_ + "stage.ini";
        const std::string whole = kWholeIniRead;
        std::string controllerFile;
        const std::unique_ptr<TestSim> sim = StartReadable(c.profile, c.settings, file, controllerFile);
        ASSERT_TRUE(sim);
        const auto read = [&](const std::vector<std::string>& faults) { return ReadIni(*sim, file, faults); };
        RunResult run;

        const auto ask = [](const MustBeAnswered& q, int n, const std::string& kind) {
            return std::string(q.match) + "@" + std::to_string(n) + ":" + kind;
        };
        // How often the READ asked the question of a fault's match ("?xax" asks "?xax1").
        const auto asked = [&sim](const std::string& fault) {
            const std::string match = fault.substr(0, fault.find('@'));
            int count = 0;
            for (const sim::JournalEntry& e : sim->Control().journal())
                if (e.line.rfind(match, 0) == 0 &&
                    (e.line.size() == match.size() ||
                     std::isalpha(static_cast<unsigned char>(e.line[match.size()])) == 0))
                    ++count;
            return count;
        };
        for (const std::vector<std::string>& faults : c.once) {
            SCOPED_TRACE(faults.front());
            sim->Control().clearJournal();
            run = read(faults);
            EXPECT_EQ(run.out, whole);
            EXPECT_EQ(run.exit, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(Slurp(file), controllerFile);
            // Each fault's step was reached, and its question asked after it.
            for (const std::string& fault : faults) {
                const int step = std::stoi(fault.substr(fault.find('@') + 1));
                EXPECT_GT(asked(fault), step) << fault;
            }
        }

        for (const MustBeAnswered& q : c.questions) {
            SCOPED_TRACE(std::string(q.match) + " " + q.spoilt);
            const std::string spoilt = q.spoilt;
            std::vector<std::string> faults = {ask(q, q.first, spoilt)};
            if (spoilt != "error=4") faults.push_back(ask(q, q.first + 1, spoilt));
            run = read(faults);
            EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: INI file could not be read.\n\n");
            EXPECT_EQ(run.exit, 1);
            const std::string named = q.named;
            // A driver export does not tell the reply it found no answer.
            const std::string came = named.front() != '"' && !q.valueNamed ? ""
                                     : spoilt == "garbage"                 ? ": \"#%&~garbage~&%#\""
                                     : spoilt.rfind("reply=", 0) == 0      ? ": \"" + spoilt.substr(6) + "\""
                                                                           : "";
            const std::string reason = spoilt == "garbage" || spoilt.rfind("reply=", 0) == 0
                                           ? "the reply to " + named + " does not fit it" + came
                                           : "no whole reply to " + named + " came in time";
            EXPECT_EQ(run.err, "kelvane: " + file + " was not written: " + reason + ".\n");
            EXPECT_FALSE(Exists(file));
        }
    }

  private:
    struct Target {
        std::vector<std::string> words;
        std::string file;
        std::string line;
    };

    static Target TargetOf(BatchRead read) {
        switch (read) {
            case BatchRead::Ets0:
                return {{"READ", "ETS0", "127.0.0.1", "slot"},
                        "slot.ets",
                        "1, Read ETS0 file from MORVA = ERROR: ETS error."};
            case BatchRead::Ets2:
                return {{"READ", "ETS2", "127.0.0.1", "slot"},
                        "slot.ets",
                        "1, Read ETS2 file from MORVA = ERROR: ETS error."};
            case BatchRead::Cor0:
                return {{"READ", "COR0", "127.0.0.1", "slot"},
                        "slot.cor",
                        "1, Read COR0 file from MORVA = ERROR: ETS error."};
            case BatchRead::Mac3:
                return {{"READ", "MAC3", "127.0.0.1", "m"},
                        "m.mac",
                        "1, Read macro 3 from MORVA = ERROR: Not all tasks completed (should:0x00050000:, "
                        "is:0x00030000)."};
            case BatchRead::Ini:
                return {{"READ", "127.0.0.1", "stage.ini"},
                        "stage.ini",
                        "1, Read INI file from MORVA = ERROR: INI file could not be read."};
        }
        return {};
    }
};

// Representative questions of each read: the stage memory's and the correction data's, the
// macro's listing, the parameters' (typed driver calls among them), and the batch run's own
// scan.
TEST_F(BatchReadFailure, EveryReadFaultNamesTheQuestionAndWhatCame) {
    const ReadFault cases[] = {
        {BatchRead::Ets0, "?etsname:none", "no whole reply to \"?etsname 0\" came in time"},
        {BatchRead::Ets0, "?etspartno:cut", "no whole reply to \"?etspartno 0\" came in time"},
        {BatchRead::Ets0, "?etsparam:garbage",
         "the reply to \"?etsparam 0\" does not fit it: \"#%&~garbage~&%#\""},
        {BatchRead::Ets0, "?etsmotorsteps:reply=1 2",
         "the reply to \"?etsmotorsteps 0\" does not fit it: \"1 2\""},
        {BatchRead::Ets0, "?etsfix:lost", "the link to the controller was lost at \"?etsparstruct 0\""},
        {BatchRead::Ets0, "?etsscan:garbage",
         "the reply to \"?etsscan\" does not fit it: \"#%&~garbage~&%#\""},
        {BatchRead::Ets2, "", "the reply to \"?etsscan\", \"1000\", shows no ETS in slot 2"},
        {BatchRead::Cor0, "?corrdata:none", "no whole reply to \"?corrdata x 0\" came in time"},
        {BatchRead::Cor0, "?corrscal:garbage",
         "the reply to \"?corrscal x\" does not fit it: \"#%&~garbage~&%#\""},
        {BatchRead::Cor0, "?acdata:reply=10", "the reply to \"?acdata 0 0\" does not fit it: \"10\""},
        {BatchRead::Cor0, "?etstempcomp:lost", "the link to the controller was lost at \"?etstempmode x 0\""},
        {BatchRead::Mac3, "?mac:none", "no whole reply to \"?mac 3\" came in time"},
        {BatchRead::Mac3, "?mac:cut", "the reply to \"?mac 3\" broke off after \"?pos\""},
        {BatchRead::Mac3, "?mac:garbage", "the reply to \"?mac 3\" does not fit it: \"#%&~garbage~&%#\""},
        {BatchRead::Ini, "?vel:none", "no whole reply to TVQ_GetVel came in time"},
        {BatchRead::Ini, "?trigo:reply=abc", "the reply to \"?trigo\" does not fit it: \"abc\""},
        // Control characters of a reply are shown, not sent to the terminal.
        {BatchRead::Ets0, "?etsmotorsteps:reply=00-24\x1B-579",
         "the reply to \"?etsmotorsteps 0\" does not fit it: \"00-24\\x1B-579\""},
        {BatchRead::Ini, "?trigo:reply=\a7", "the reply to \"?trigo\" does not fit it: \"\\x077\""},
        {BatchRead::Ini, "?etsmode:garbage",
         "the reply to \"?etsmode\" does not fit it: \"#%&~garbage~&%#\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// A text takes any line: a stray line in front of it shows as the line that came after the
// text was taken, and a foreign reply in its place as two asks that differ.
TEST_F(BatchReadFailure, ATextThatMayBeNoAnswerNamesTheLineThatShowsIt) {
    const ReadFault cases[] = {
        {BatchRead::Ets0, "?etsname:garbage",
         "after the reply to \"?etsname 0\" came a line no question asked for, \"SCAN 130x85\": that "
         "reply may not have been its answer"},
        {BatchRead::Ets0, "?etsname:reply=abc:once",
         "the two replies to \"?etsname 0\" differ: \"abc\" and \"SCAN 130x85\""},
        {BatchRead::Ets0, "?stagesn:garbage",
         "after the reply to \"?stagesn 0\" came a line no question asked for, \"240312010\": that reply "
         "may not have been its answer"},
        // The slot's correction table has an empty name and serial number.
        {BatchRead::Cor0, "?corrname:garbage",
         "after the reply to \"?corrname x\" came a line no question asked for, \"\": that reply may not "
         "have been its answer"},
        {BatchRead::Cor0, "?corrsn:reply=abc:once",
         "the two replies to \"?corrsn x\" differ: \"abc\" and \"\""},
        // The key functions' text is empty.
        {BatchRead::Ini, "?keyfunctext:reply=abc:once",
         "the two replies to \"?keyfunctext\" differ: \"abc\" and \"\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// "?etsmode" and "?etspresent" go out in one line. When one of their replies is lost or cut
// short, the line that came is the other's, or the two joined: no mode the parameter file
// refuses is blamed.
TEST_F(BatchReadFailure, AModeReplyLostOrCutIsNoModeTheFileRefuses) {
    const ReadFault cases[] = {
        {BatchRead::Ets0, "?etsmode:none", "no whole reply to \"?etsmode\" came in time"},
        {BatchRead::Ets0, "?etsmode:cut", "the reply to \"?etsmode\" does not fit it: \"41000\""},
        {BatchRead::Ini, "?etsmode:none", "no whole reply to \"?etsmode\" came in time"},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// A fault in the stage-memory part of a parameter READ is named by its own question, not by
// the read's last one with its right answer ("?usteps").
TEST_F(BatchReadFailure, AFaultInTheStageMemoryPartOfAParameterReadNamesItsQuestion) {
    const ReadFault cases[] = {
        {BatchRead::Ini, "?etsparam:garbage",
         "the reply to \"?etsparam 0\" does not fit it: \"#%&~garbage~&%#\""},
        {BatchRead::Ini, "?etsmotorsteps:reply=1 2",
         "the reply to \"?etsmotorsteps 0\" does not fit it: \"1 2\""},
        {BatchRead::Ini, "?etsencperiod:reply=abc",
         "the reply to \"?etsencperiod x 0 16\" does not fit it: \"abc\""},
        // The third identification of the run, the stage-memory read's own: its replies, not
        // those of the stage memory behind it, were out of step.
        {BatchRead::Ini, "?motortype@3:reply=abc",
         "the controller identified itself otherwise during the read: its replies up to \"?save\" were "
         "out of step with their questions"},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// A question sent between settings, or with another question in one command, is named by
// itself: the target window's between the resolution settings around it, and each of the
// analog outputs' two questions by the reply that answers it.
TEST_F(BatchReadFailure, AQuestionSentWithOtherLinesIsNamedByItself) {
    const ReadFault cases[] = {
        {BatchRead::Ini, "?twi@2:reply=abc", "the reply to \"?twi y\" does not fit it: \"abc\""},
        {BatchRead::Ini, "?twi@2:none", "no whole reply to \"?twi y\" came in time"},
        {BatchRead::Ini, "?anaout@1:reply=abc", "the reply to \"?anaout p 0\" does not fit it: \"abc\""},
        {BatchRead::Ini, "?anaout@2:reply=abc", "the reply to \"?anaout p 1\" does not fit it: \"abc\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// The quiet rows and the encoder lists of a controller with a network address. A READ
// whose reply to one of them was lost used to end "Successful" with the program's default in
// the file (an address of 0.0.0.0, which a store then sets).
TEST_F(BatchReadFailure, AReplyLostOnARowAControllerMayNotKnowIsAskedAgainAndNeverWrittenAsRead) {
    ExpectEveryRowAskedAgain(
        {"workbay",
         {"!resolution 3", "!baud 115200", "!ipaddr 10.1.2.3", "!netmask 255.255.0.0", "!gateway 10.1.2.254",
          "!enctype x 1", "!encdir x 1", "!encnas x 1", "!encsearchdir x 1"},
         {
             {"?resolution", "?resolution", "none", true},
             {"?baud", "?baud", "reply=abc", true},
             {"?ipaddr", "?ipaddr", "reply=abc", true},
             {"?netmask", "?netmask", "cut", true},
             {"?gateway", "?gateway", "none", true},
             // A list too short for the axes gives no value; "?enctype"
             // counts a controller that does not answer it.
             {"?enctype", "?enctype", "reply=2 2", false},
             {"?encdir", "?encdir", "none", true},
             {"?encnas", "?encnas", "reply=1", true},
             {"?encsearchdir", "?encsearchdir", "none", true},
         }});
}

// The soft rows of an absolute encoder, and the closed loop's delay, asked per axis.
TEST_F(BatchReadFailure, TheSoftRowsOfTheEncoderAreAskedAgainAsWell) {
    ExpectEveryRowAskedAgain({"workbay",
                              {"!encrefvel x 7", "!encvel x 3", "!encres x 12.5", "!encform x 13",
                               "!encfreq x 8", "!enctout x 5", "!encack x 2", "!ssishift x 3", "!ctrd x 120"},
                              {
                                  {"?encrefvel", "?encrefvel x", "none", true},
                                  {"?encvel", "?encvel x", "none", true},
                                  {"?encres", "?encres x 6", "none", true},
                                  {"?encform", "?encform x", "reply=abc", true},
                                  {"?encfreq", "?encfreq x", "none", true},
                                  {"?enctout", "?enctout x", "none", true},
                                  {"?encack", "?encack x", "none", true},
                                  {"?ssishift", "?ssishift x", "none", true},
                                  {"?ctrd", "?ctrd x", "reply=abc", true},
                              }});
}

// The soft rows of the current loop.
TEST_F(BatchReadFailure, TheCurrentLoopRowsAreAskedAgainAsWell) {
    ExpectEveryRowAskedAgain({"u2",
                              {"!kp x 3.5", "!ki x 0.7", "!kv x 0.4", "!kilim x 20000"},
                              {
                                  {"?kp", "?kp x", "none", true},
                                  {"?ki", "?ki x", "reply=abc", true},
                                  {"?kv", "?kv x", "none", true},
                                  {"?kilim", "?kilim x", "none", true},
                              }});
}

// The encoder type list of older firmware, a quiet row.
TEST_F(BatchReadFailure, TheOlderEncoderTypeListIsAskedAgainAsWell) {
    ExpectEveryRowAskedAgain({"qrn-150", {"!encttl x 1"}, {{"?encttl", "?encttl", "none", true}}});
}

// Rows of the parameter read that took what a reply began with, or any four characters: a
// reply without a number used to be written as 0, and four characters that are no outputs'
// states as outputs off.
TEST_F(BatchReadFailure, AReplyWithoutTheValueOfItsRowIsNoValue) {
    const ReadFault cases[] = {
        {BatchRead::Ini, "?joy:reply=abc", "the reply to \"?joy\" does not fit it: \"abc\""},
        {BatchRead::Ini, "?configaxsel:reply=abc", "the reply to \"?configaxsel\" does not fit it: \"abc\""},
        {BatchRead::Ini, "?adigout:reply=ab10", "the reply to \"?adigout\" does not fit it: \"ab10\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// A reply whose value has text behind it or in front of it, or more values than its row
// reads, is no reply of the row's pattern, whichever pattern reads it. A row the controller
// may not know is asked again and reads whole with the controller's own value; spoilt for
// good it fails the READ, which names it. A row every controller answers fails the READ at
// once. "7 junk" used to be written into the file as 7.
TEST_F(BatchReadFailure, AReplyWithTextBesideItsValueIsNoValue) {
    ExpectEveryRowAskedAgain({"workbay",
                              {"!enctout x 5", "!encform x 13", "!encres x 12.5"},
                              {
                                  {"?enctout", "?enctout x", "reply=7 junk", true},
                                  {"?encform", "?encform x", "reply=12 13 x", true},
                                  {"?encres", "?encres x 6", "reply=junk 12.5", true},
                              }});
    const ReadFault cases[] = {
        {BatchRead::Ini, "?hwfilter:reply=1 junk", "the reply to \"?hwfilter\" does not fit it: \"1 junk\""},
        {BatchRead::Ini, "?keyspeed:reply=1.5 2.5 x",
         "the reply to \"?keyspeed x\" does not fit it: \"1.5 2.5 x\""},
        {BatchRead::Ini, "?lockstate:reply=0000000000000000 7",
         "the reply to \"?lockstate x\" does not fit it: \"0000000000000000 7\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// A reply that is no finite number where a row reads one ("nan", "inf", "0x1F", "1e400"), a
// number beyond what its integer field holds ("1e19"), or an address with text behind it, is
// no value of the row, as text beside a value is: a row the controller may not know is asked
// again and reads whole; spoilt for good, and on a row every controller answers at once, the
// READ writes no file and names the question and the reply. "?motorsteps" answered "nan" or
// "0x1F" used to be written as MotorSteps=0 and "1e400" as 2147483647, which a store then
// sent; "0.0.0.0 junk" was written as the address; "?etsencform" answered "inf 24 24 24" as
// EncForm=2147483647, which the .ets file then stored.
TEST_F(BatchReadFailure, AReplyThatIsNoNumberOfItsFieldIsNoValue) {
    ExpectEveryRowAskedAgain({"workbay",
                              {"!ipaddr 10.1.2.3", "!enctout x 5", "!encres x 12.5", "!encform x 13"},
                              {
                                  {"?ipaddr", "?ipaddr", "reply=0.0.0.0 junk", true},
                                  {"?enctout", "?enctout x", "reply=nan", true},
                                  {"?encres", "?encres x 6", "reply=inf", true},
                                  {"?encform", "?encform x", "reply=13 nan", true},
                              }});
    const ReadFault cases[] = {
        {BatchRead::Ini, "?motorsteps:reply=nan", "the reply to \"?motorsteps x\" does not fit it: \"nan\""},
        {BatchRead::Ini, "?motorsteps:reply=0x1F",
         "the reply to \"?motorsteps x\" does not fit it: \"0x1F\""},
        {BatchRead::Ini, "?motorsteps@2:reply=1e400",
         "the reply to \"?motorsteps y\" does not fit it: \"1e400\""},
        {BatchRead::Ini, "?motortable@3:reply=1e19",
         "the reply to \"?motortable z\" does not fit it: \"1e19\""},
        {BatchRead::Ini, "?hwfilter:reply=-inf", "the reply to \"?hwfilter\" does not fit it: \"-inf\""},
        {BatchRead::Ini, "?anglecorr@2:reply=NaN", "the reply to \"?anglecorr y\" does not fit it: \"NaN\""},
        // The stage-memory read fails at once, as for text beside a value.
        {BatchRead::Ets0, "?etsencform:reply=inf 24 24 24:once",
         "the reply to \"?etsencform 0\" does not fit it: \"inf 24 24 24\""},
        {BatchRead::Ets0, "?etsencform:reply=24 24 1e19 24",
         "the reply to \"?etsencform 0\" does not fit it: \"24 24 1e19 24\""},
        {BatchRead::Ets0, "?etspitch:reply=1 nan 1 1",
         "the reply to \"?etspitch 0 16\" does not fit it: \"1 nan 1 1\""},
        {BatchRead::Cor0, "?corrscal:reply=inf", "the reply to \"?corrscal x\" does not fit it: \"inf\""},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
}

// Replies the read refuses though they hold numbers: more values than the question asks for,
// a mode beyond the range of any integer, a reference mode the wheel does not know.
TEST_F(BatchReadFailure, ARefusedReplySaysWhich) {
    const ReadFault cases[] = {
        {BatchRead::Cor0, "?etstempadr:reply=1FF 1B 1C 1D",
         "the reply to \"?etstempadr x 0\" does not fit it: \"1FF 1B 1C 1D\""},
        {BatchRead::Ets0, "?etswrefmode:reply=0",
         "the controller gave a value the file does not take. The value of [ETS_WHEEL] WheelRef, \"0\", "
         "lies outside 1 to 4"},
    };
    for (const ReadFault& c : cases) ExpectFailure(c);
    // The mode goes into the parameter file, whose range names it.
    const std::unique_ptr<TestSim> sim =
        TestSim::Start(SimSetup::Tcp().Faster(8).Fault("?etsmode:reply=99999999999"));
    ASSERT_TRUE(sim);
    const RunResult run = Run({"READ", "ETS0", "127.0.0.1", "slot"}, sim->TcpPort());
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "kelvane: " + workDir_ +
                           "slot.ets was not written: the controller gave a mode the parameter file does not "
                           "take. The value of [ETS] Mode, \"99999999999\", lies outside 0 to 10.\n");
    EXPECT_FALSE(Exists(workDir_ + "slot.ets"));
}

// The rows read through a driver export take a reply that holds its values and nothing else:
// text beside a value spoils it once, and the READ asks again and is whole with the controller's
// own values; spoilt for good, the READ fails and names the export. "7 junk" used to be written
// into the file as the row's value (SoftLimit=7, where the controller holds 0), "Successful".
TEST_F(BatchReadFailure, ARowReadThroughTheDriverTakesNoValueWithTextBesideIt) {
    ExpectEveryGroupQuestionAskedAgain(
        {"qrny-169",
         {"!limctr y 1", "!encref y 2", "!ctr y 1", "!ctrcall 7", "!lim y -50 60"},
         {{"?limctr@1:reply=7 junk", "?encref@1:reply=1 junk", "?ctr@1:reply=junk 2", "?ctrcall@1:reply=5 5x",
           "?lim@1:reply=-5 5 junk"}},
         {
             {"?limctr", 1, "reply=7 junk", "TVQ_GetLimitControl"},
             // One call asks the three axes: the question asked again is the fourth.
             {"?encref", 3, "reply=1 junk", "TVQ_GetEncoderRefSignal"},
             {"?ctr", 3, "reply=junk 2", "TVQ_GetController"},
             {"?ctrcall", 1, "reply=5 5x", "TVQ_GetControllerCall"},
             {"?lim", 1, "reply=-5 5 junk", "TVQ_GetLimit"},
         }});
}

// A typed driver read whose reply is no number ("nan", "inf", "0x1F") or a number its int does
// not hold ("2.6", "4294967296"), and one whose value lies outside what its field holds (a
// velocity or a motor current that is not above 0), is spoilt as a reply with text beside its
// value: spoilt once, the READ asks again and writes the controller's own values; spoilt for
// good, it writes no file and names the export, with the value that did not fit where the
// read judged it. "nan" used to be written as ControllerCall=0 and "2.6" as 3, "Successful";
// "-5" failed the READ naming the question asked before it ("?motortable a") and its good reply.
TEST_F(BatchReadFailure, ARowReadThroughTheDriverTakesNoValueItsFieldDoesNotHold) {
    ExpectEveryGroupQuestionAskedAgain(
        {"workbay",
         {"!ctrcall 7", "!ctrt 1500", "!joywin 20", "!calos x 2.5", "!vel y 12.5", "!cur z 1.5",
          "!red x 0.5"},
         {{"?ctrcall@1:reply=nan", "?ctrt@1:reply=inf", "?joywin@1:reply=2.6", "?calos@2:reply=-nan",
           "?vel@4:reply=-5", "?cur@2:reply=0", "?red@1:reply=1.5"}},
         {
             {"?ctrcall", 1, "reply=nan", "TVQ_GetControllerCall"},
             {"?ctrcall", 1, "reply=4294967296", "TVQ_GetControllerCall"},
             {"?ctrt", 1, "reply=inf", "TVQ_GetControllerTimeout"},
             {"?joywin", 1, "reply=2.6", "TVQ_GetJoystickWindow"},
             // One call asks the four axes: the question asked again is the fifth.
             {"?calos", 4, "reply=0x1F", "TVQ_GetCalibOffset"},
             {"?vel", 4, "reply=-5", "TVQ_GetVel", true},
             {"?cur", 4, "reply=0", "TVQ_GetMotorCurrent", true},
             // A reduction is a fraction of the current: 1.5 would be 150 %.
             {"?red", 4, "reply=1.5", "TVQ_GetReduction", true},
         }});
}

// The trigger and snapshot groups at the end of the whole-image READ. A garbled trigger axis
// used to end "Successful" with no axis in the file, which a store then sets.
TEST_F(BatchReadFailure, EveryTriggerAndSnapshotQuestionIsAskedAgainAndNeverWrittenAsRead) {
    ExpectEveryGroupQuestionAskedAgain(
        {"workbay",
         {"!triga y",        "!trigm 2",   "!trigs 30 0 0", "!trigd 5.5",       "!trigo 2",
          "!trigf 1000",     "!trigenc 1", "!trigcomp 1",   "!trigbdelay 1.5",  "!trigbwidth 20",
          "!trigbf 50",      "!trigc 7",   "!snsm 1",       "!snswm 1",         "!snspreset 1",
          "!snsl 1",         "!snsf 3",    "!snsj 1 2 3 4", "!prehome 5 6 7 8", "!home 9 10 11 12",
          "!snsaxis 1 1 0 1"},
         {{"?triga@1:reply=abc",
           "?trigo@1:reply=abc",
           "?trigf@1:cut",
           "?trigenc@1:garbage",
           "?trigcomp@1:none",
           "?trigbdelay@1:garbage",
           "?trigbwidth@1:reply=1 2",
           "?trigbf@1:none",
           "?trigc@1:reply=abc",
           "?trig@1:none",
           "?sns@1:reply=abc",
           "?snsm@1:none",
           "?snswm@1:reply=abc",
           "?snspreset@1:cut",
           "?snsl@1:garbage",
           "?snsf@1:reply=1 2",
           "?snsc@1:none",
           "?snsj@1:reply=abc",
           "?prehome@1:none",
           "?home@1:garbage",
           "?snsaxis@1:none"},
          {"?trigm@1:none"},
          {"?trigs@1:cut"},
          {"?trigd@1:garbage"}},
         {
             // The driver export asks the first four.
             {"?triga", 1, "reply=abc", "TVQ_GetTriggerPar"},
             {"?trigm", 1, "none", "TVQ_GetTriggerPar"},
             {"?trigs", 1, "error=4", "TVQ_GetTriggerPar"},
             {"?trigd", 1, "garbage", "TVQ_GetTriggerPar"},
             {"?trigo", 1, "reply=abc", "\"?trigo\""},
             {"?trigf", 1, "cut", "\"?trigf\""},
             {"?trigenc", 1, "error=4", "\"?trigenc\""},
             {"?trigcomp", 1, "none", "\"?trigcomp\""},
             {"?trigbdelay", 1, "garbage", "\"?trigbdelay\""},
             {"?trigbwidth", 1, "reply=1 2", "\"?trigbwidth\""},
             {"?trigbf", 1, "none", "\"?trigbf\""},
             {"?trigc", 1, "reply=abc", "TVQ_GetTrigCount"},
             {"?trig", 1, "error=4", "TVQ_GetTrigger"},
             {"?sns", 1, "reply=abc", "\"?sns\""},
             {"?snsm", 1, "none", "\"?snsm\""},
             {"?snswm", 1, "error=4", "\"?snswm\""},
             {"?snspreset", 1, "cut", "\"?snspreset\""},
             {"?snsl", 1, "garbage", "\"?snsl\""},
             {"?snsf", 1, "reply=1 2", "\"?snsf\""},
             {"?snsc", 1, "none", "\"?snsc\""},
             {"?snsj", 1, "reply=abc", "\"?snsj\""},
             {"?prehome", 1, "error=4", "\"?prehome\""},
             {"?home", 1, "garbage", "\"?home\""},
             {"?snsaxis", 1, "none", "\"?snsaxis\""},
         }});
}

// The module group: its version, asked once at connect and once by the READ, a row of each
// kind (an integer, a number, a pair, the reduction, a row of newer module firmware) and an
// I/O setting; once spoilt, the rows of every module axis.
TEST_F(BatchReadFailure, EveryModuleQuestionIsAskedAgainAndNeverWrittenAsRead) {
    // Every row of the first module axis and the I/O settings spoilt once, and a row of each of
    // the other two axes: axis 2 of one behind axis 1 asked again, axis 3 of another.
    std::vector<std::string> once = {"?xver@2:reply=abc",  "?xax@3:none",        "?xv@4:cut",
                                     "?xsns@1:cut",        "?xsnsm@1:reply=abc", "?xsnsl@1:none",
                                     "?xstoppol@1:garbage"};
    const char* rows[] = {"xax",     "xaxdir",    "xv",      "xacc",    "xstopacc", "xpitch",
                          "xgear",   "xmotsteps", "xcur",    "xred",    "xcurdel",  "xswtype",
                          "xlimctr", "xcalos",    "xrmos",   "xcalvel", "xrmvel",   "xcaltout",
                          "xswdir",  "xjoydir",   "xmotcpa", "xmotcpb"};
    const char* kinds[] = {"none", "reply=abc", "garbage", "cut"};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        once.push_back(std::string("?") + rows[i] + "@1:" + kinds[i % std::size(kinds)]);
    ExpectEveryGroupQuestionAskedAgain({"workbay-ovra",
                                        {"!xax2 0", "!xv1 12.5", "!xswtype3 2 0", "!xred1 0.5", "!xmotcpb2 7",
                                         "!xcaltout3 45", "!xsnsm3", "!xstoppol1"},
                                        {once},
                                        {
                                            // The READ's, behind the one at connect.
                                            {"?xver", 2, "reply=abc", "\"?xver\""},
                                            {"?xax", 1, "none", "\"?xax1\""},
                                            {"?xv", 1, "garbage", "\"?xv1\""},
                                            {"?xswtype", 1, "reply=1", "\"?xswtype1\""},
                                            {"?xred", 1, "error=4", "\"?xred1\""},
                                            {"?xmotcpb", 1, "cut", "\"?xmotcpb1\""},
                                            // Axis 3's, behind those of axes 1 and 2.
                                            {"?xcaltout", 3, "reply=abc", "\"?xcaltout3\""},
                                            {"?xstoppol", 1, "none", "\"?xstoppol\""},
                                        }});
}

// The loader's parameters: the first, a number among integers, those that older firmware
// does not have and the last.
TEST_F(BatchReadFailure, EveryLoaderParameterIsAskedAgainAndNeverWrittenAsRead) {
    // Every parameter's first ask spoilt once: the odd steps.
    std::vector<std::string> once;
    const char* kinds[] = {"none", "reply=abc", "garbage", "cut"};
    for (int n = 0; n < 29; ++n) once.push_back("?pqpar@" + std::to_string(2 * n + 1) + ":" + kinds[n % 4]);
    ExpectEveryGroupQuestionAskedAgain({"workbay-pallora",
                                        {"!pqpar 0 3", "!pqpar 5 1.25", "!pqpar 19 4", "!pqpar 28 2"},
                                        {once},
                                        {
                                            {"?pqpar", 1, "reply=abc", "\"?pqpar 0\""},
                                            {"?pqpar", 6, "none", "\"?pqpar 5\""},
                                            {"?pqpar", 20, "error=4", "\"?pqpar 19\""},
                                            {"?pqpar", 21, "garbage", "\"?pqpar 20\""},
                                            {"?pqpar", 29, "reply=1 2", "\"?pqpar 28\""},
                                        }});
}

}  // namespace
