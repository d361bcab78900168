// Kelvane started by a script for a READ that does not get the answer to one of its
// questions: no answer, a reply cut short, a stray line in front of the reply, a reply of
// another shape, the link lost, a value the file does not take. The read ends with its
// failure line and code 1, writes no file (the stale one is gone), and standard error holds
// one line that names the question and what came instead of its answer.
#include <gtest/gtest.h>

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
    // Each row whose first question's reply is lost, cut or spoilt on the line: asked again,
    // the READ is whole and writes the file of a READ without a fault (one READ for all the
    // rows); spoilt again, the READ writes no file and names the question. A controller that
    // does not know the question (it answers nothing, and "?err" says "unknown keyword")
    // still reads whole.
    void ExpectEveryRowAskedAgain(const RowsOfAController& c) {
        const std::string file = workDir_ + "stage.ini";
        const std::string whole = "0, Read INI file from MORVA = Successful\n";
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp(c.profile).Faster(8));
        ASSERT_TRUE(sim);
        Prepare(*sim, c.settings);
        const auto read = [&](const std::vector<std::string>& faults) {
            sim->Control().clearFaults();
            for (const std::string& fault : faults) EXPECT_TRUE(sim->Control().addFault(fault)) << fault;
            WriteFile(file, "stale");
            return Run({"READ", "127.0.0.1", file}, sim->TcpPort());
        };
        RunResult run = read({});
        ASSERT_EQ(run.out, whole);
        const std::string controllerFile = Slurp(file);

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

}  // namespace
