// The encoder monitor's read-outs on the worker: the commands of a configuration request
// and of the normal rounds with their firmware gates and cadence, the parsing of each
// reply into one message per axis value, and the noise sampling.
#include "pages/axis/encoder_readout.h"

#include <algorithm>

#include "pages/axis/encoder_info_page.h"
#include "sim_worker_fixture.h"
#include "sync/parameter_read.h"

namespace {

// Runs single encoder requests on a worker connected to the simulator and returns what each one
// sent and posted. The check boxes are globals that outlive a test, so they are cleared both
// before and after it.
class EncoderReadoutTest : public SimWorkerTest {
  protected:
    void SetUp() override {
        SimWorkerTest::SetUp();
        for (auto& box : g_EncoderInfo.m_bNoiseChecked) box = 0;
        g_EncoderInfo.m_bFastOscChecked = 0;
        // With the noise off, the simulated signals are constant and the tests can compare exact
        // values.
        for (const char* axis : {"x", "y", "z", "a"})
            sim->Control().control(std::string("encoder ") + axis + " noise 0");
    }
    void TearDown() override {
        for (auto& box : g_EncoderInfo.m_bNoiseChecked) box = 0;
        g_EncoderInfo.m_bFastOscChecked = 0;
        SimWorkerTest::TearDown();
    }

    // Runs one request to its end; the lines it sent.
    std::vector<std::string> Run(unsigned id, int lParam = 0) {
        query("?err\r");  // a line of the test's own ends what went before in the journal
        sim->Control().clearJournal();
        // Cleared before the request is posted, so Values sees only the messages of this run.
        windows.log.clear();
        g_WorkerThread->PostThreadMessage(id, 0, lParam);
        EXPECT_TRUE(pumpUntilWorkerDone());
        query("?err\r");
        std::vector<std::string> lines;
        // The driver's own resynchronisation after a missed reply is no line of the task's.
        for (const sim::JournalEntry& e : sim->Control().journal())
            if (e.line != "?statusaxis") lines.push_back(e.line);
        // Removes the closing "?err", which is the last line because the worker was already done
        // when it was sent. The opening one went with clearJournal.
        lines.pop_back();
        return lines;
    }

    // The values of one message, by axis, as they arrived.
    std::vector<std::pair<int, int>> Values(unsigned id) const {
        std::vector<std::pair<int, int>> out;
        for (const Received& r : windows.ReportsTo(WorkerTarget::EncoderInfoPage))
            if (r.id == id) out.emplace_back(static_cast<int>(r.wParam), static_cast<int>(r.lParam));
        return out;
    }
    using Pairs = std::vector<std::pair<int, int>>;
};

TEST_F(EncoderReadoutTest, ConfigurationRequestReadsKindsThenOffsetsRatiosAndSignals) {
    sim->Control().addFault("?det:reply=2097225:once");  // 4 axes, 1Vpp, universal and absolute interface
    // Starting both globals at 0 shows that the values checked below were written by this request.
    g_EncoderKind = 0;
    g_EncoderConfig = 0;
    EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds),
              (std::vector<std::string>{"?configencoder", "?det", "?enctype 1", "?mro", "?mra", "mrt1"}));
    EXPECT_EQ(g_EncoderConfig, 1);
    // The reply 2097225 is 0x200049. Its second hexadecimal digit, the 4 for the axes, is not
    // kept, which leaves 0x200009.
    EXPECT_EQ(g_EncoderKind.load(), 0x200009);
    EXPECT_EQ(g_CapUniversalEncoder, 1);
    EXPECT_EQ(g_CapAbsoluteEncoder, 1);
    EXPECT_EQ(std::vector<int>(g_AxisEncoderType, g_AxisEncoderType + 4), (std::vector<int>{2, 2, 2, 2}));
    // A configuration request does not count as a round, so the first normal request after it is
    // round 0.
    EXPECT_EQ(EncoderInfoRound(), 0);
    EXPECT_EQ(Values(WM_ENC_OFFSET_SIN), (Pairs{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Values(WM_ENC_SINCOS_RATIO), (Pairs{{0, 1000}, {1, 1000}, {2, 1000}, {3, 1000}}));
    EXPECT_EQ(Values(WM_ENC_COS), (Pairs{{0, 18900}, {1, 18900}, {2, 18900}, {3, 18900}}));
}

TEST_F(EncoderReadoutTest, AFailedConfigurationQueryChangesNoGlobal) {
    // Without an answer to the first query, "?det" and "?enctype 1" are not sent, yet offsets,
    // ratios and signals are still read. The odd values 5 and 7 would reveal any write to the
    // globals.
    sim->Control().addFault("?configencoder:none:once");
    g_EncoderKind = 5;
    g_EncoderConfig = 7;
    EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds),
              (std::vector<std::string>{"?configencoder", "?mro", "?mra", "mrt1"}));
    EXPECT_EQ(g_EncoderKind.load(), 5);
    EXPECT_EQ(g_EncoderConfig, 7);
}

TEST_F(EncoderReadoutTest, RoundsReadOffsetsEveryEighthRoundAndRatiosTheRoundAfter) {
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    const std::vector<std::string> every = {"?encamp",  "mrt1",           "?encerr",
                                            "?hwcount", "?encrefstatusl", "?encnasstatus"};
    // Ten rounds cover a whole period and its repeat: offsets are due in rounds 0 and 8, ratios in
    // rounds 1 and 9.
    for (int round = 0; round < 10; ++round) {
        std::vector<std::string> expected = every;
        if (round % 8 == 0) expected.push_back("?mro");
        if (round % 8 == 1) expected.push_back("?mra");
        EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO), expected) << "round " << round;
    }
    // The counter runs on past 8; the cadence comes from its remainder.
    EXPECT_EQ(EncoderInfoRound(), 10);
}

TEST_F(EncoderReadoutTest, ARoundPostsOneMessagePerValueSineBeforeCosine) {
    // Each setting goes to a different axis, so a value posted under the wrong axis index would
    // show.
    sim->Control().control("encoder y offset 1000 -1500");
    sim->Control().control("encoder z error 1");
    sim->Control().control("encoder a nas 1");
    sim->Control().control("encoder x amp 20");
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    Run(WM_TASK_READ_ENCODER_INFO);
    EXPECT_EQ(Values(WM_ENC_AMPLITUDE), (Pairs{{0, 20}, {1, 60}, {2, 60}, {3, 60}}));
    // The error state travels as a character code, here '0' or 'e', and not as a number.
    EXPECT_EQ(Values(WM_ENC_ERROR), (Pairs{{0, '0'}, {1, '0'}, {2, 'e'}, {3, '0'}}));
    EXPECT_EQ(Values(WM_ENC_NAS_STATUS), (Pairs{{0, 0}, {1, 0}, {2, 0}, {3, 1}}));
    EXPECT_EQ(Values(WM_ENC_REF_STATUS), (Pairs{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(Values(WM_ENC_HW_COUNTER), (Pairs{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Values(WM_ENC_OFFSET_COS), (Pairs{{0, 0}, {1, -1500}, {2, 0}, {3, 0}}));
    std::vector<unsigned> order;
    // Restricted to one axis, because the order that matters is sine before cosine within the same
    // axis.
    for (const Received& r : windows.ReportsTo(WorkerTarget::EncoderInfoPage))
        if ((r.id == WM_ENC_SIN || r.id == WM_ENC_COS) && r.wParam == 1) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<unsigned>{WM_ENC_SIN, WM_ENC_COS}));
    // The offsets set above shift the signals: the sine reads 0 + 1000 and the cosine 18900 - 1500
    // = 17400.
    EXPECT_EQ(Values(WM_ENC_SIN)[1], (std::pair<int, int>{1, 1000}));
    EXPECT_EQ(Values(WM_ENC_COS)[1], (std::pair<int, int>{1, 18900 - 1500}));
}

TEST_F(EncoderReadoutTest, RatiosArePostedTimesAThousandTruncated) {
    sim->Control().control("encoder x ratio 1.002");
    sim->Control().control("encoder y ratio 0.998");
    sim->Control().control("encoder z ratio 1.001");
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    // In binary floating point 1.001 * 1000 falls just short of 1001, so truncation gives 1000 for
    // the third axis. Rounding instead would break this expectation.
    EXPECT_EQ(Values(WM_ENC_SINCOS_RATIO), (Pairs{{0, 1002}, {1, 998}, {2, 1000}, {3, 1000}}));
}

TEST_F(EncoderReadoutTest, FastOscReadsOnlyAmplitudesAndSignals) {
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    g_EncoderInfo.m_bFastOscChecked = 1;
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO), (std::vector<std::string>{"?encamp", "mrt1"}));
    // Fast rounds leave the counter alone, so the offsets due in round 0 are still due once the
    // box is cleared.
    EXPECT_EQ(EncoderInfoRound(), 0);
}

TEST_F(EncoderReadoutTest, FirmwareGatesOfTheSignalAndReferenceQueries) {
    // The gate lies directly above 1.394: this version still gets "?mrt1" and the short
    // "?encrefstatus", while 1.3941 gets the long form.
    g_FirmwareVersion = 1.394;
    EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds).back(), "?mrt1");
    const auto lines = Run(WM_TASK_READ_ENCODER_INFO);
    // The search compares whole lines, so "?encrefstatusl" does not pass for the short query.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "?encrefstatus"), lines.end());
    EXPECT_EQ(lines[1], "?mrt1");
    g_FirmwareVersion = 1.3941;
    const auto later = Run(WM_TASK_READ_ENCODER_INFO);
    EXPECT_NE(std::find(later.begin(), later.end(), "?encrefstatusl"), later.end());
}

TEST_F(EncoderReadoutTest, TheOlderFamilyReadsErrorsCountersOffsetsAndRatiosOnly) {
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    g_ControllerType = 1;
    // This is round 0, which is why "?mro" appears and "?mra" does not.
    EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO), (std::vector<std::string>{"?encerr", "?hwcount", "?mro"}));
    EXPECT_TRUE(Run(WM_TASK_READ_ENCODER_NOISE).empty());
}

TEST_F(EncoderReadoutTest, AFailedAmplitudeReadEndsTheRound) {
    Run(WM_TASK_READ_ENCODER_INFO, kEncoderInfoReadKinds);
    // The amplitudes are the first query of a round. When they fail, the rest is skipped and the
    // counter stays, so the same round is tried again next time.
    sim->Control().addFault("?encamp:none:once");
    EXPECT_EQ(Run(WM_TASK_READ_ENCODER_INFO), (std::vector<std::string>{"?encamp"}));
    EXPECT_EQ(EncoderInfoRound(), 0);
    EXPECT_TRUE(windows.ReportsTo(WorkerTarget::EncoderInfoPage).empty());
}

TEST_F(EncoderReadoutTest, NoiseIsPeakToPeakOfTheCheckedAxes) {
    sim->Control().control("encoder x noise 3");
    sim->Control().control("encoder z noise 3");
    g_EncoderInfo.m_bNoiseChecked[0] = 1;
    g_EncoderInfo.m_bNoiseChecked[2] = 1;
    const auto lines = Run(WM_TASK_READ_ENCODER_NOISE);
    ASSERT_GE(lines.size(), 50u);  // 25 rounds of two commands at least
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l == "mrt10"; }));
    const auto noise = Values(WM_ENC_NOISE);
    // Stops the test before the entries are indexed. Two boxes are checked, so two messages are
    // due; the other axes post nothing.
    ASSERT_EQ(noise.size(), 2u);
    EXPECT_EQ(noise[0].first, 0);
    EXPECT_GT(noise[0].second, 0);
    // Peak to peak spans both directions, so a noise of 3 gives at most 6.
    EXPECT_LE(noise[0].second, 6);
    EXPECT_EQ(noise[1].first, 2);
    EXPECT_EQ(g_WorkerBusy.load(), 0);
}

TEST_F(EncoderReadoutTest, NoiseTakesTheValueCountOfTheRepliesAndOldFirmwareAsksWithQuery) {
    // Three axes with two values each make six, but the replies hold eight. The result for axis
    // index 3 can only appear if the count is taken from the reply.
    g_AxisCount = 3;  // six values expected, the controller sends eight
    g_FirmwareVersion = 1.5;
    g_EncoderInfo.m_bNoiseChecked[3] = 1;
    const auto lines = Run(WM_TASK_READ_ENCODER_NOISE);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "?mrt");
    EXPECT_EQ(Values(WM_ENC_NOISE), (Pairs{{3, 0}}));
}

TEST_F(EncoderReadoutTest, NoiseEndsWithoutResultsWhenNoBoxIsChecked) {
    EXPECT_TRUE(Run(WM_TASK_READ_ENCODER_NOISE).empty());
    // The fault has no "once", so repeating the command does not help and the sampling has to end
    // without a result.
    sim->Control().addFault("mrt:none");
    g_EncoderInfo.m_bNoiseChecked[0] = 1;
    Run(WM_TASK_READ_ENCODER_NOISE);
    EXPECT_TRUE(Values(WM_ENC_NOISE).empty());
    // The busy flag has to be released on the failing path as well.
    EXPECT_EQ(g_WorkerBusy.load(), 0);
}

}  // namespace
